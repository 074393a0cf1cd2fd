#!/bin/sh
# Runs a test binary with a recovery folder of its own, so the journals one run leaves behind
# (a window closed with unsaved edits) are never offered to windows of the next.
state=$(mktemp -d) || exit 1
XDG_STATE_HOME=$state "$@"
rc=$?
rm -rf "$state"
exit $rc

#!/usr/bin/env bash
# Starts kelpo on a private X server with a window manager and its own session bus, with
# accessibility on, and reads it through AT-SPI (at_spi_tree.py). Run by hand:
#   bash tests/accessibility/at_spi_check.sh build/src/app/kelpo
# Needs Xvfb, openbox, xdotool, dbus-run-session (dbus), at-spi2-core and python3-pyatspi.
set -euo pipefail
kelpo=$(realpath "${1:?usage: at_spi_check.sh PATH-TO-KELPO}")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
if [ -z "${KELPO_IN_SESSION:-}" ]; then
    for tool in Xvfb openbox xdotool dbus-run-session /usr/bin/python3; do
        command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "needs python3-pyatspi" >&2; exit 2; }
    exec env KELPO_IN_SESSION=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$kelpo"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 & pids+=($!)
read -r number <"$work/display"
export DISPLAY=":$number" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 & pids+=($!)
# The accessibility bus, and Qt talking to it whatever the desktop settings say.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 & pids+=($!)
sleep 1
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
unset QT_IM_MODULE XMODIFIERS
printf '\xbe\xb2\xd2\xb9\xcb\xbc\r\n\xb4\xb2\xc7\xb0\xc3\xf7\xd4\xc2\xb9\xe2\r\n' >"$work/poems.txt"
(cd "$work" && exec "$kelpo" poems.txt) >"$work/kelpo.log" 2>&1 & pids+=($!)
timeout 20 xdotool search --sync --name '^poems\.txt-墨舟$' >/dev/null ||
    { echo "the window did not show" >&2; cat "$work/kelpo.log" >&2; exit 1; }
sleep 1
# Debian's python3, which has pyatspi.
/usr/bin/python3 "$here/at_spi_tree.py" Kelpo

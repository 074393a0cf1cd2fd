# Sourced by the scripts that drive the real window: a private X server with a window manager,
# a fresh home, and every process they start ended by its own id on exit.
# Before sourcing: display (":N"); after it: work (the scratch folder), pids, start_x SIZE.

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
    done
}

work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    # Each writes its logs and settings as it goes: the folder goes after the last of them.
    for p in "${pids[@]}"; do
        for _ in $(seq 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" DISPLAY=$display XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Xvfb at SIZE (WIDTHxHEIGHT) and openbox on it.
start_x() {
    Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 & pids+=($!)
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >"$work/openbox.log" 2>&1 & pids+=($!)
}

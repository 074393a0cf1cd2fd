#!/usr/bin/env bash
# Takes the README's pictures from the real window under a virtual X display:
#   screenshot.png           a document
#   screenshot-vertical.png  the same after 横读变竖读
#   screenshot-mirrored.png  then after 左右置换 (vertical text read right to left)
#   screenshot-find.png      the find dialog
#   screenshot-password.png  the password dialog of 列序加密
# usage: screenshots.sh PATH-TO-KELPO OUTPUT-FOLDER [DISPLAY-NUMBER]
# Needs Xvfb, openbox, xdotool, xwininfo and ImageMagick's import (bash scripts/kelpo.sh screenshots
# installs them).
set -euo pipefail
kelpo=$(realpath "${1:?usage: screenshots.sh PATH-TO-KELPO OUTPUT-FOLDER [DISPLAY-NUMBER]}")
out=$(realpath "${2:?usage: screenshots.sh PATH-TO-KELPO OUTPUT-FOLDER [DISPLAY-NUMBER]}")
display=:${3:-71}
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-session.sh"
need_tools Xvfb openbox xdotool xwininfo import iconv

# No desktop settings (a fresh home): the same pictures on every machine.
unset QT_QPA_PLATFORM QT_IM_MODULE XMODIFIERS
start_x 1024x768
sleep 1

# 静夜思 and 春晓, one poem a paragraph, as GBK.
iconv -f UTF-8 -t GBK >"$work/poems.txt" <<'TEXT'
静夜思  李白
床前明月光，疑是地上霜。
举头望明月，低头思故乡。

春晓  孟浩然
春眠不觉晓，处处闻啼鸟。
夜来风雨声，花落知多少。
TEXT

# Opened by a relative name, so the status bar shows no temporary folder.
(cd "$work" && exec "$kelpo" poems.txt) >"$work/kelpo.log" 2>&1 & pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^poems\.txt-墨舟$' | head -1)
[ -n "$window" ] || { echo "the window did not show" >&2; cat "$work/kelpo.log" >&2; exit 1; }
xdotool windowmove "$window" 40 30
xdotool windowactivate --sync "$window"
sleep 1

shot() {  # shot NAME: the screen where the main window is, frame and dialogs included
    sleep 0.8
    local frame info x y w h
    frame=$(xwininfo -tree -id "$window" | awk '/Parent window id/ {print $4}')
    info=$(xwininfo -id "$frame")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$1"
    echo "$out/$1"
}

shot screenshot.png
xdotool key alt+x Return          # 特别处理 > 横读变竖读
shot screenshot-vertical.png
xdotool key alt+x Down Down Return  # 特别处理 > 左右置换
shot screenshot-mirrored.png
xdotool key ctrl+z ctrl+z         # both commands undone: the poems as they were
xdotool key ctrl+Home ctrl+f
sleep 0.5
xdotool type --delay 50 '明月'
shot screenshot-find.png
xdotool key Escape
xdotool windowactivate --sync "$window"
xdotool key alt+m Return          # 文本加密 > 列序加密
sleep 0.5
xdotool type --delay 50 '2718'
shot screenshot-password.png

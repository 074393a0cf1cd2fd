#!/usr/bin/env bash
# Types Chinese through fcitx5 (pinyin) into the real window under a virtual X display and
# checks what arrives:
#   the editor:          "zhongwen" and space, with the candidate window beside the caret;
#   the find dialog:     the same typed into its edit, copied, pasted into the editor;
#   the go-to-line edit: the same again;
# then saves with Ctrl+S and expects the file to hold 中文 CR LF 中文 CR LF 中文 in GBK.
# usage: ime-check.sh PATH-TO-KELPO [DISPLAY-NUMBER]
# Needs Xvfb, openbox, xdotool, xwininfo, dbus-launch, fcitx5 with its Chinese addons and Qt 6
# frontend (bash scripts/kelpo.sh ime-check installs them). Prints one verdict line a check;
# exits 0 when all pass.
set -uo pipefail
kelpo=$(realpath "${1:?usage: ime-check.sh PATH-TO-KELPO [DISPLAY-NUMBER]}")
display=:${2:-72}
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-session.sh"
need_tools Xvfb openbox xdotool xwininfo dbus-launch fcitx5 import

mkdir -p "$HOME/.config/fcitx5"
# Pinyin as the second input method of one group; one input state for every window, so the
# dialogs' edits type Chinese as the editor does.
cat >"$HOME/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$HOME/.config/fcitx5/config" <<'CONFIG'
[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ShareInputState=All
CONFIG

start_x 1280x1024
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
# The input method daemon, on this session's bus; kept in the foreground of a background
# job (not -d) so that its process id is known and only it is ended afterwards.
fcitx5 --replace >"$work/fcitx5.log" 2>&1 & pids+=($!)
sleep 3

: >"$work/t.txt"
(cd "$work" && QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx exec "$kelpo" t.txt) >"$work/kelpo.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^t\.txt-墨舟$' | head -1)
[ -n "$window" ] || { echo "ime: the window did not show"; exit 1; }
xdotool windowmove "$window" 100 100
xdotool windowactivate --sync "$window"
sleep 1

failed=0
verdict() {  # verdict OK TEXT
    if [ "$1" = 0 ]; then echo "ime: $2: passed"; else echo "ime: $2: FAILED"; failed=1; fi
}

# The candidate window shows while "zhongwen" is being typed; it should sit below the
# caret, which is at the editor's top-left corner in an empty document.
xdotool key ctrl+space
sleep 0.5
xdotool type --delay 120 zhongwen
sleep 1
import -window root "$work/preedit.png" 2>/dev/null
read -r wx wy < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
near=1
for popup in $(xdotool search --onlyvisible --class fcitx 2>/dev/null); do
    read -r px py < <(xwininfo -id "$popup" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
    echo "ime: candidate window at $px,$py; the window's client area at $wx,$wy"
    # The menu bar and the first text row are above it; a few cells to the right at most.
    if [ "$px" -ge "$wx" ] && [ "$px" -le $((wx + 80)) ] && [ "$py" -ge $((wy + 20)) ] && [ "$py" -le $((wy + 90)) ]; then
        near=0
    fi
done
verdict $near "candidate window at the caret"
xdotool key space Return
sleep 0.5

# The find dialog's edit: type, copy, close, paste into the editor.
xdotool key ctrl+f
sleep 1
xdotool type --delay 120 zhongwen
sleep 0.5
xdotool key space
sleep 0.5
xdotool key ctrl+a ctrl+c Escape
sleep 0.5
xdotool windowactivate --sync "$window"
xdotool key ctrl+v Return
sleep 0.5

# The go-to-line edit: its "1" selected and typed over, copied, then 取消 (Tab Tab Space).
xdotool key ctrl+g
sleep 1
xdotool key ctrl+a
xdotool type --delay 120 zhongwen
sleep 0.5
xdotool key space
sleep 0.5
xdotool key ctrl+a ctrl+c Tab Tab space
sleep 0.5
xdotool windowactivate --sync "$window"
xdotool key ctrl+v
sleep 0.5

xdotool key ctrl+s
sleep 1
got=$(od -An -tx1 -v "$work/t.txt" | tr -d ' \n')
want=d6d0cec40d0ad6d0cec40d0ad6d0cec4
echo "ime: saved $got, want $want"
lines=("editor" "find dialog" "go-to-line edit")
for i in 0 1 2; do
    piece=${got:$((i * 12)):8}
    [ "$piece" = d6d0cec4 ]
    verdict $? "zhongwen + space in the ${lines[$i]} gives 中文 (GBK d6d0cec4)"
done
[ "$got" = "$want" ]
verdict $? "whole file"
exit $failed

#!/usr/bin/env bash
# vandrel.exe under wine in a real terminal (tmux), started in an empty folder: the menu stands on the
# screen, keys are read without echo.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux
windows_program=$(realpath "$1")/vandrel.exe
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

work=$(mktemp -d)
socket="$work/tmux.sock"
pane=vandrel
trap 'tmux -S "$socket" kill-server 2>/dev/null; stop_wine; rm -rf "$work"' EXIT
start_wine
mkdir "$work/folder"

# C.UTF-8: wine gives the console code page 437; the Chinese shows only because the program does not rely on it.
tmux -u -S "$socket" new-session -d -x 200 -y 50 -s "$pane" \
    "cd '$work/folder' && export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all LC_ALL=C.UTF-8; wine '$windows_program'; echo \$? > '$work/status'"

rule=$(printf '%120s' '' | tr ' ' '*')
wait_for "8.退出系统" 60 || { fail "the menu did not appear:"; screen; finish "terminal session"; }
shown=$(screen)
[[ $shown == *"图 书 信 息 管 理 系 统"* ]] || fail "the title is not on the screen"
[[ $shown == *"请按键 1-7 选择实现功能"* ]] || fail "the prompt is not on the screen"
[[ $shown == *"1.录入图书信息"*"2.浏览图书信息"*"7.图书信息的修改"*"8.退出系统"* ]] || fail "the menu items are not on the screen"
[[ $shown == *"$rule"*"$rule"* ]] || fail "the rules of 120 asterisks are missing"

# A key without an action redraws the menu on a cleared screen and is never shown.
tmux -S "$socket" send-keys -t "$pane" q
sleep 1
shown=$(screen)
[[ $(grep -c '8.退出系统' <<<"$shown") == 1 ]] || fail "the menu is not drawn once on a cleared screen"
[[ $shown != *q* ]] || fail "the key pressed was echoed"

tmux -S "$socket" send-keys -t "$pane" C-c
for _ in $(seq 100); do [[ -f $work/status ]] && break; sleep 0.1; done
[[ -f $work/status ]] || fail "the program did not end"
[[ -z $(ls -A "$work/folder") ]] || fail "files were written: $(ls -A "$work/folder")"

finish "terminal session"

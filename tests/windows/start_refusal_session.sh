#!/usr/bin/env bash
# A program that refuses to start, under wine in a real terminal (tmux). Alone on its console, as after a
# double-click, it waits for a key after its line, so that the line is read before the window closes;
# started from a command interpreter it ends at once, the line staying in the interpreter's window.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux
build=$(realpath "$1")
[[ -f $build/vandrel.exe ]] || { echo "FAIL: $build/vandrel.exe was not built"; exit 1; }

begin

# Starts `wine <arguments>` in a tmux window of its own, in folder $work/<name> (made if missing); its status
# goes to $work/<name>.status.
start() { local name=$1; shift; wine_pane "refusals:$name" "$work/$name" 150x40 "$@"; }

# Each refusal: the folder's name, how its data file is made, the line the program says.
cases=(
    "folder|mkdir bookinformation|无法读取数据文件 bookinformation：不是普通文件，程序结束。"
    "too-many|head -c $((1000 * 112)) /dev/zero >bookinformation|数据文件 bookinformation 有 1000 条记录，超过上限 999 条，程序结束。"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name make line <<<"$entry"
    mkdir "$work/$name"
    (cd "$work/$name" && eval "$make")
    start "$name" "$build/vandrel.exe"
    wait_until 60 pause_shown || { fail "$name: no pause after the refusal; the screen:"; screen; continue; }
    [[ -z $line ]] || shows "$line" || fail "$name: the refusal line is not shown above the pause: $(screen)"
    sleep 2
    [[ ! -f $work/$name.status ]] || fail "$name: the program ended without a key"
    tm send-keys -t "$pane" x
    wait_until 30 test -s "$work/$name.status" || { fail "$name: a key did not end the program"; continue; }
    [[ $(cat "$work/$name.status") == 1 ]] || fail "$name: status $(cat "$work/$name.status"), not 1"
done

# Not alone: the command interpreter shares the console, and keeps the line in its own window.
mkdir "$work/shared" "$work/shared/bookinformation"
start shared cmd /c "$(winepath -w "$build/vandrel.exe" 2>/dev/null)"
wait_until 60 test -s "$work/shared.status" || fail "from a command interpreter the refusal waits for a key: $(screen)"
[[ $(cat "$work/shared.status" 2>/dev/null) == 1 ]] || fail "from a command interpreter: status $(cat "$work/shared.status" 2>/dev/null), not 1"
shows "不是普通文件" || fail "from a command interpreter: the refusal line is not shown: $(screen)"
pause_shown && fail "from a command interpreter: a pause was shown"

finish "start refusal session"

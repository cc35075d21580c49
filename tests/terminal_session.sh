#!/usr/bin/env bash
# vandrel in a real terminal (tmux): the login takes the password without echo and puts each new attempt
# at column 5 of its row, the menu stands on the screen as drawn, keys are read without echo, and
# whichever way the program ends, the terminal's modes are as they were before it started.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"

wait_for() { await_text "$@"; }

# One run: start the program in a pane under a shell that records `stty -g` before and after, then end it
# with what "$1" sends (a key to tmux, or a signal from outside).
run_case() {
    local name=$1 ending=$2
    rm -f "$work"/before "$work"/after "$work"/status
    tm new-session -d -x 200 -y 50 -s "$name" \
        "cd '$work' && export LC_ALL=C.UTF-8 && trap true INT TERM HUP; stty -g > before; '$program'; echo \$? > status; stty -g > after.part; mv after.part after; sleep 30"
    # The welcome plays, then the login asks; a wrong password first, then the default one.
    wait_for "$name" "请输入六位数密码" 100 || fail "$name: the login prompt did not come"
    tm send-keys -t "$name" 111111
    wait_for "$name" "密码错误" 50 || fail "$name: a wrong password was not refused"
    tm send-keys -t "$name" 12
    for _ in $(seq 50); do
        shown=$(tm capture-pane -p -t "$name")
        [[ $(sed -n 4p <<<"$shown") == "     **" ]] && break
        sleep 0.1
    done
    [[ $(sed -n 4p <<<"$shown") == "     **" ]] || fail "$name: row 3 is not the second attempt's stars at column 5: '$(sed -n 4p <<<"$shown")'"
    [[ $(tm display-message -p -t "$name" '#{cursor_x},#{cursor_y}') == "7,3" ]] ||
        fail "$name: the cursor does not follow the stars on row 3"
    [[ $shown != *111111* && $shown != *12* ]] || fail "$name: the password was echoed"
    tm send-keys -t "$name" 3456
    wait_for "$name" "8.退出系统" 50 || fail "$name: the menu did not come after the right password"
    [[ $shown == *"图	 书	 信	 息	 管	 理	 系	 统"* || $shown == *"图       书"* || $shown == *"图"*"书"*"信"*"息"* ]] ||
        fail "$name: the title is not on the screen"
    [[ $shown == *"1.录入图书信息"* && $shown == *"8.退出系统"* ]] || fail "$name: the menu items are not on the screen"
    [[ $shown == *"$(printf '%120s' '' | tr ' ' '*')"* ]] || fail "$name: the rule of 120 asterisks is missing"

    # A key without an action redraws the menu and is never shown.
    tm send-keys -t "$name" q
    sleep 0.3
    shown=$(tm capture-pane -p -t "$name")
    [[ $(grep -c '8.退出系统' <<<"$shown") == 1 ]] || fail "$name: the menu is not drawn once on a cleared screen"
    [[ $shown != *q* ]] || fail "$name: the key pressed was echoed"

    case $ending in
    ctrl-c) tm send-keys -t "$name" C-c ;;
    farewell) tm send-keys -t "$name" 8 ;;
    *) # only the program of this pane: other runs of it may be going on beside this one
        local shell_pid
        shell_pid=$(tm display-message -p -t "$name" '#{pane_pid}')
        kill "-$ending" $(pgrep -P "$shell_pid" -f "^$program\$") ;;
    esac
    for _ in $(seq 80); do [[ -s $work/after ]] && break; sleep 0.1; done  # -s: stty has written it
    if [[ ! -s $work/after ]]; then
        fail "$name: the program did not end"
    elif ! cmp -s "$work/before" "$work/after"; then
        fail "$name: terminal modes differ: $(cat "$work/before") / $(cat "$work/after")"
    fi
    if [[ $ending == farewell ]]; then
        [[ $(cat "$work/status") == 0 ]] || fail "$name: the farewell did not end with status 0"
        shown=$(tm capture-pane -p -t "$name")
        [[ $shown == *"感"*"谢"*"你"*"的"*"使"*"用"*"！"* ]] || fail "$name: the farewell is not on the screen"
    fi
    tm kill-session -t "$name" 2>/dev/null
}

run_case interrupt ctrl-c
run_case terminate TERM
run_case hangup HUP
run_case farewell farewell

finish "terminal session"

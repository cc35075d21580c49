#!/usr/bin/env bash
# vandrel in a real terminal (tmux): the login takes the password without echo and puts each new attempt
# at column 5 of its row, the menu stands on the screen as drawn, keys are read without echo, and
# whichever way the program ends, the terminal's modes are as they were before it started.
set -u
program=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }

work=$(mktemp -d)
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits until the pane shows "$2", at most $3 tenths of a second; the pane's text is left in $shown.
shown=""
wait_for() {
    local name=$1 text=$2 tenths=$3
    for _ in $(seq "$tenths"); do
        shown=$(tmux -S "$socket" capture-pane -p -t "$name")
        [[ $shown == *"$text"* ]] && return 0
        sleep 0.1
    done
    return 1
}

# One run: start the program in a pane under a shell that records `stty -g` before and after, then end it
# with what "$1" sends (a key to tmux, or a signal from outside).
run_case() {
    local name=$1 ending=$2
    rm -f "$work"/before "$work"/after "$work"/status
    tmux -S "$socket" new-session -d -x 200 -y 50 -s "$name" \
        "cd '$work' && export LC_ALL=C.UTF-8 && trap true INT TERM HUP; stty -g > before; '$program'; echo \$? > status; stty -g > after.part; mv after.part after; sleep 30"
    # The welcome plays, then the login asks; a wrong password first, then the default one.
    wait_for "$name" "请输入六位数密码" 100 || fail "$name: the login prompt did not come"
    tmux -S "$socket" send-keys -t "$name" 111111
    wait_for "$name" "密码错误" 50 || fail "$name: a wrong password was not refused"
    tmux -S "$socket" send-keys -t "$name" 12
    for _ in $(seq 50); do
        shown=$(tmux -S "$socket" capture-pane -p -t "$name")
        [[ $(sed -n 4p <<<"$shown") == "     **" ]] && break
        sleep 0.1
    done
    [[ $(sed -n 4p <<<"$shown") == "     **" ]] || fail "$name: row 3 is not the second attempt's stars at column 5: '$(sed -n 4p <<<"$shown")'"
    [[ $(tmux -S "$socket" display-message -p -t "$name" '#{cursor_x},#{cursor_y}') == "7,3" ]] ||
        fail "$name: the cursor does not follow the stars on row 3"
    [[ $shown != *111111* && $shown != *12* ]] || fail "$name: the password was echoed"
    tmux -S "$socket" send-keys -t "$name" 3456
    wait_for "$name" "8.退出系统" 50 || fail "$name: the menu did not come after the right password"
    [[ $shown == *"图	 书	 信	 息	 管	 理	 系	 统"* || $shown == *"图       书"* || $shown == *"图"*"书"*"信"*"息"* ]] ||
        fail "$name: the title is not on the screen"
    [[ $shown == *"1.录入图书信息"* && $shown == *"8.退出系统"* ]] || fail "$name: the menu items are not on the screen"
    [[ $shown == *"$(printf '%120s' '' | tr ' ' '*')"* ]] || fail "$name: the rule of 120 asterisks is missing"

    # A key without an action redraws the menu and is never shown.
    tmux -S "$socket" send-keys -t "$name" q
    sleep 0.3
    shown=$(tmux -S "$socket" capture-pane -p -t "$name")
    [[ $(grep -c '8.退出系统' <<<"$shown") == 1 ]] || fail "$name: the menu is not drawn once on a cleared screen"
    [[ $shown != *q* ]] || fail "$name: the key pressed was echoed"

    case $ending in
    ctrl-c) tmux -S "$socket" send-keys -t "$name" C-c ;;
    farewell) tmux -S "$socket" send-keys -t "$name" 8 ;;
    *) # only the program of this pane: other runs of it may be going on beside this one
        local shell_pid
        shell_pid=$(tmux -S "$socket" display-message -p -t "$name" '#{pane_pid}')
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
        shown=$(tmux -S "$socket" capture-pane -p -t "$name")
        [[ $shown == *"感"*"谢"*"你"*"的"*"使"*"用"*"！"* ]] || fail "$name: the farewell is not on the screen"
    fi
    tmux -S "$socket" kill-session -t "$name" 2>/dev/null
}

run_case interrupt ctrl-c
run_case terminate TERM
run_case hangup HUP
run_case farewell farewell

if ((failures > 0)); then exit 1; fi
echo "terminal session: all cases passed"

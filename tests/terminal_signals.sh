#!/usr/bin/env bash
# A program of the suite in a real terminal (tmux), interrupted, ended and stopped by signals: at the
# menu, inside a line read of a dialogue, during the welcome animation. Whichever way, the terminal's
# modes (`stty -g`) and its colours are the user's again afterwards: every colour the program set is
# followed by the reset to the terminal's own colours (OSC 110 and 111) before the shell has it back.
#
# The program runs under a job-control shell that itself leaves the terminal's modes alone (dash with
# `set -m`; bash would put back its own), so the modes after a stop or an end are what the program
# left. Everything the pane receives is recorded (tmux pipe-pane) to look for the colour sequences.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need dash

menu_item="7.图书信息的修改"  # the last item every edition's menu shows
colour_set=$'\e]10;'
colour_reset=$'\e]110\a\e]111\a'

# Waits until the pane shows the text (10 s at most).
await_screen() { await_text "$case_name" "$1" 100; }

# Byte offset of the last occurrence of a text in a file, or -1.
last_offset() {
    local found
    found=$(LC_ALL=C grep -obaF -- "$2" "$1" 2>/dev/null | tail -1 | cut -d: -f1)
    echo "${found:--1}"
}

# Every colour the program set so far has been followed by the reset.
check_colours_reset() {
    local set reset
    set=$(last_offset "$dir/screen" "$colour_set")
    reset=$(last_offset "$dir/screen" "$colour_reset")
    ((set < 0 || reset > set)) || fail "$1: the terminal keeps the program's colours (no OSC 110/111 after the last colour)"
}

# Starts the case's pane: the job-control shell runs the program in the foreground and records the modes
# before it starts, at a stop, and at its end. The program starts once the recording of the pane runs.
start_case() {
    case_name=$1
    dir="$work/$case_name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<EOF
set -m
trap true INT TERM HUP
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
while [ ! -e go ]; do sleep 0.05; done
stty -g > before
'$program' &
echo \$! > pid
fg %1 > /dev/null
status=\$?
if [ \$status = $((128 + $(kill -l TSTP))) ]; then
    stty -g > stopped.part && mv stopped.part stopped
    while [ ! -e resume ]; do sleep 0.05; done
    fg %1 > /dev/null
    status=\$?
fi
stty -g > after
echo \$status > status
sleep 60
EOF
    tm new-session -d -x 200 -y 50 -s "$case_name" "dash '$dir/run.sh'"
    tm pipe-pane -o -t "$case_name" "cat >> '$dir/screen'"
    touch "$dir/go"
    await_file "$dir/pid" || fail "the program did not start"
    pid=$(cat "$dir/pid" 2>/dev/null)
}

# Past the password gate, if there is one, to the menu.
reach_menu() {
    local shown
    for _ in $(seq 200); do
        shown=$(tm capture-pane -p -t "$case_name")
        [[ $shown == *"$menu_item"* || $shown == *"请输入六位数密码"* ]] && break
        sleep 0.05
    done
    [[ $shown == *"请输入六位数密码"* ]] && tm send-keys -t "$case_name" 1 2 3 4 5 6
    await_screen "$menu_item" || fail "the menu did not come"
}

# The menu stands on the screen in readable Chinese (the pane speaks UTF-8).
check_menu_shown() {
    local shown
    shown=$(tm capture-pane -p -t "$case_name")
    [[ $shown == *"1.录入图书信息"* && $shown == *"3.按书名查询"* && $shown == *"$menu_item"* ]] ||
        fail "the menu's Chinese is not on the screen"
    [[ $shown == *"选择实现功能"* ]] || fail "the menu's prompt line is not on the screen"
}

# The program has ended with the status; modes and colours are the user's, and no sanitizer spoke.
check_ended() {
    local expected_status=$1
    await_file "$dir/status" || { fail "the program did not end"; return; }
    kill -0 "$pid" 2>/dev/null && fail "the program goes on"
    [[ $(cat "$dir/status") == "$expected_status" ]] || fail "ended with status $(cat "$dir/status"), not $expected_status"
    cmp -s "$dir/before" "$dir/after" || fail "terminal modes differ: $(cat "$dir/before") / $(cat "$dir/after")"
    sleep 0.2  # the last bytes reach the recording
    check_colours_reset "at the end"
    check_no_sanitizer_report "$dir"
}

end_case() { tm kill-session -t "$case_name" 2>/dev/null; }

# Starts the entry dialogue, which every edition has: its first prompt waits for a line.
has_dialogues() {
    tm send-keys -t "$case_name" 1
    await_screen "请输入"
}

# --- at the menu ------------------------------------------------------------------------------------------
for ending in interrupt TERM HUP; do
    start_case "menu-$ending"
    reach_menu
    check_menu_shown
    case $ending in
    interrupt) tm send-keys -t "$case_name" C-c; check_ended 130 ;;
    TERM) kill -TERM "$pid"; check_ended 143 ;;
    HUP) kill -HUP "$pid"; check_ended 129 ;;
    esac
    end_case
done

# --- Ctrl-Z at the menu, then fg: stopped, the terminal is the user's; continued, the program's again -------
start_case stop-and-continue
reach_menu
tm send-keys -t "$case_name" C-z
if await_file "$dir/stopped"; then
    cmp -s "$dir/before" "$dir/stopped" ||
        fail "terminal modes while stopped differ: $(cat "$dir/before") / $(cat "$dir/stopped")"
    sleep 0.2
    check_colours_reset "while stopped"
    touch "$dir/resume"
    sleep 0.5
    tm send-keys -t "$case_name" q
    sleep 0.5
    shown=$(tm capture-pane -p -t "$case_name")
    [[ $(grep -c "$menu_item" <<<"$shown") == 1 ]] || fail "after fg a key does not redraw the menu"
    [[ $shown != *q* ]] || fail "after fg the key pressed was echoed"
    set_at=$(last_offset "$dir/screen" "$colour_set")
    reset_at=$(last_offset "$dir/screen" "$colour_reset")
    ((set_at < 0 || set_at > reset_at)) || fail "after fg the program's colours are not set again"
    tm send-keys -t "$case_name" C-c
    check_ended 130
else
    fail "Ctrl-Z did not stop the program"
fi
end_case

# --- a storm of stops and continues, at the menu and at a prompt, under dash and under bash ------------------
# kill -TSTP and kill -CONT in quick turns, as a script or a second shell may send them. A continue may come
# before the shell has seen the stop, or just as it takes the terminal back; either way, while the program
# is in the background (continued or stopped) the terminal keeps the shell's modes and colours, and one fg
# brings the program back to the foreground, drawn again and taking keys.

# The case's pane, under the job-control shell $2: once it has seen the program stop and taken the
# terminal back, it records the modes after the storm (the program continued in the background), again
# once the program is stopped, then puts it in the foreground with one fg.
start_storm_case() {
    case_name=$1
    local shell=$2
    dir="$work/$case_name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<EOF
set -m
trap true INT TERM HUP
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
while [ ! -e go ]; do sleep 0.05; done
stty -g > before
'$program' &
echo \$! > pid
fg %1 > /dev/null
status=\$?
if [ \$status = $((128 + $(kill -l TSTP))) ]; then
    touch first-stop
    while [ ! -e storm-over ]; do sleep 0.05; done
    stty -g > background
    while [ ! -e stopped-again ]; do sleep 0.05; done
    stty -g > stopped.part && mv stopped.part stopped
    while [ ! -e resume ]; do sleep 0.05; done
    fg %1 > /dev/null
    status=\$?
fi
stty -g > after
echo \$status > status
sleep 60
EOF
    tm new-session -d -x 200 -y 50 -s "$case_name" "$shell '$dir/run.sh'"
    tm pipe-pane -o -t "$case_name" "cat >> '$dir/screen'"
    touch "$dir/go"
    await_file "$dir/pid" || fail "the program did not start"
    pid=$(cat "$dir/pid" 2>/dev/null)
}

# Ten stops and continues, each continue at once after its stop: the program is left continued.
send_storm() {
    for _ in $(seq 10); do
        kill -TSTP "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
    done
}

# The modes the shell recorded in the file are the user's, and every colour set has been reset.
check_shell_has_terminal() {
    local file=$1 when=$2
    await_file "$dir/$file" || { fail "$when: the shell did not get the terminal back"; return; }
    cmp -s "$dir/before" "$dir/$file" ||
        fail "$when: terminal modes differ: $(cat "$dir/before") / $(cat "$dir/$file")"
    sleep 0.2
    check_colours_reset "$when"
}

for shell in dash bash; do
    for place in menu prompt; do
        [[ $shell == bash && $place == prompt ]] && continue  # bash puts its own modes back: one place is enough
        if [[ $shell == bash && $(basename "$program") != vandrel && $(basename "$program") != ostrel ]]; then
            # After a storm bash's fg gives a job that Ctrl-C ended the status of its last stop (148): only a
            # program with an exit key tells its end there.
            echo "SKIP: storm-$place-bash: the program has no exit key"
            continue
        fi
        command -v "$shell" >/dev/null || { echo "SKIP: storm-$place-$shell: $shell is missing"; continue; }
        start_storm_case "storm-$place-$shell" "$shell"
        reach_menu
        [[ $place == prompt ]] && { has_dialogues || fail "the entry dialogue did not come"; }
        kill -TSTP "$pid"
        await_file "$dir/first-stop" || fail "the shell did not see the program stop"
        send_storm
        sleep 1  # the program was continued last: it settles in the background
        touch "$dir/storm-over"
        check_shell_has_terminal background "continued in the background after the storm"
        kill -TSTP "$pid"
        sleep 0.3
        touch "$dir/stopped-again"
        check_shell_has_terminal stopped "stopped after the storm"
        touch "$dir/resume"
        if [[ $place == prompt ]]; then
            # Back at the prompt, drawn again: the count 0 ends the entry and the menu comes.
            tm send-keys -t "$case_name" 0 Enter
        fi
        sleep 0.5
        tm send-keys -t "$case_name" q  # a key that is no menu item draws the menu again
        sleep 0.5
        shown=$(tm capture-pane -p -t "$case_name")
        [[ $(grep -c "$menu_item" <<<"$shown") == 1 ]] || fail "after one fg the program does not take keys"
        [[ $shown != *q* ]] || fail "after fg the key pressed was echoed"
        case $(basename "$program") in
        vandrel | ostrel) tm send-keys -t "$case_name" 8; check_ended 0 ;;
        *) tm send-keys -t "$case_name" C-c; check_ended 130 ;;  # no exit key
        esac
        end_case
    done
done

# --- inside a line read of a dialogue: half an answer typed ----------------------------------------------
start_case line-read-C-c
reach_menu
if has_dialogues; then
    tm send-keys -t "$case_name" -l "12书"
    sleep 0.3
    tm send-keys -t "$case_name" C-c
    check_ended 130
    end_case
    start_case line-read-TERM
    reach_menu
    has_dialogues
    tm send-keys -t "$case_name" -l "abc"
    sleep 0.3
    kill -TERM "$pid"
    check_ended 143
else
    echo "SKIP: line-read: the program has no entry dialogue yet"
fi
end_case

# --- during the welcome animation ------------------------------------------------------------------------
start_case welcome-C-c
for _ in $(seq 200); do
    shown=$(tm capture-pane -p -t "$case_name")
    [[ $shown == *"欢"* || $shown == *"$menu_item"* ]] && break
    sleep 0.05
done
if [[ $shown == *"欢"* ]]; then
    if ! [[ $(tm capture-pane -p -t "$case_name") == *"统"* ]]; then
        tm send-keys -t "$case_name" C-c
        check_ended 130
    else
        fail "the welcome was over before it could be interrupted"
    fi
else
    echo "SKIP: welcome: the program shows no welcome yet"
fi
end_case

finish "terminal signals of $(basename "$program")"

#!/usr/bin/env bash
# A program of the suite sent to the background and brought back, in a real terminal (tmux), under dash
# and under bash: Ctrl-Z, bg, fg; and a storm of stops, kill -CONT, fg. bash's fg of a job that runs
# already only gives it the terminal (no continue is sent), dash's sends one: either way the program,
# at the menu or at a prompt with half a line typed, takes the terminal back, draws its screen again and
# takes keys, without echo, the half line still there.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"

menu_item="7.图书信息的修改"  # the last item every edition's menu shows
stopped_status=$((128 + $(kill -l TSTP)))

# Starts the case's pane under the job-control shell $2 (a script with `set -m`, as a user's shell has
# job control): the program runs in the foreground; once the shell has seen it stop, the shell waits
# for "continue", then continues it in the background (bg, or kill -CONT for a storm), waits for
# "resume" and puts it in the foreground with fg.
start_case() {
    case_name=$1
    local shell=$2 how=$3
    dir="$work/$case_name"
    mkdir -p "$dir"
    local continue_it='bg %1 > /dev/null'
    [[ $how == storm ]] && continue_it='kill -CONT "$(cat pid)"'
    cat >"$dir/run.sh" <<EOF
set -m
trap true INT TERM HUP
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
while [ ! -e go ]; do sleep 0.05; done
'$program' &
echo \$! > pid
fg %1 > /dev/null
status=\$?
if [ \$status = $stopped_status ]; then
    touch stopped
    while [ ! -e continue ]; do sleep 0.05; done
    $continue_it
    printf '\033[H\033[2J'  # the shell's screen: what the program shows after fg it draws again
    touch continued
    while [ ! -e resume ]; do sleep 0.05; done
    fg %1 > /dev/null
    status=\$?
fi
echo \$status > status
sleep 60
EOF
    tm new-session -d -x 200 -y 50 -s "$case_name" "$shell '$dir/run.sh'"
    touch "$dir/go"
    await_file "$dir/pid" || fail "the program did not start"
    pid=$(cat "$dir/pid" 2>/dev/null)
}

# Past the password gate, if there is one, to the menu.
reach_menu() {
    for _ in $(seq 200); do
        shown=$(tm capture-pane -p -t "$case_name")
        [[ $shown == *"$menu_item"* || $shown == *"请输入六位数密码"* ]] && break
        sleep 0.05
    done
    [[ $shown == *"请输入六位数密码"* ]] && tm send-keys -t "$case_name" 1 2 3 4 5 6
    await_text "$case_name" "$menu_item" || fail "the menu did not come"
}

# The menu is on the screen once, and nothing the program took was echoed.
check_menu_again() {
    await_text "$case_name" "$menu_item" 50 || { fail "$1: the menu is not drawn again"; return; }
    sleep 0.3
    shown=$(tm capture-pane -p -t "$case_name")
    [[ $(grep -c "$menu_item" <<<"$shown") == 1 ]] || fail "$1: the menu is not drawn once"
    [[ $shown != *q* ]] || fail "$1: the key pressed was echoed"
}

end_case() { tm kill-session -t "$case_name" 2>/dev/null; }

for shell in dash bash; do
    command -v "$shell" >/dev/null || { echo "SKIP: $shell is missing"; continue; }
    for how in bg storm; do
        for place in menu prompt; do
            start_case "$how-$place-$shell" "$shell" "$how"
            reach_menu
            if [[ $place == prompt ]]; then
                # The entry's first question, a count: a half-typed 0 waits for its Enter.
                tm send-keys -t "$case_name" 1
                await_text "$case_name" "请输入" || fail "the entry dialogue did not come"
                tm send-keys -t "$case_name" 0
                await_text "$case_name" ":0" 30 || await_text "$case_name" "：0" 10 || fail "the half line is not shown"
            fi
            # A key at the menu draws it again: the screen before the stop has the menu once.
            if [[ $how == storm ]]; then
                kill -TSTP "$pid"
                await_file "$dir/stopped" || fail "the shell did not see the program stop"
                for _ in $(seq 10); do kill -TSTP "$pid"; kill -CONT "$pid"; done
                sleep 0.5
                kill -TSTP "$pid"
                sleep 0.3
            else
                tm send-keys -t "$case_name" C-z
                await_file "$dir/stopped" || fail "Ctrl-Z did not stop the program"
            fi
            touch "$dir/continue"
            await_file "$dir/continued" || fail "the shell did not continue the program"
            sleep 0.5  # the program runs in the background, the shell has the terminal
            [[ $(ps -o stat= -p "$pid" 2>/dev/null) == [RS]* ]] ||
                fail "the program does not run in the background: $(ps -o stat= -p "$pid" 2>/dev/null)"
            touch "$dir/resume"
            if [[ $place == prompt ]]; then
                # Drawn again with the half line, which Enter ends: the entry of no book, back to the menu.
                await_text "$case_name" "请输入" 50 || fail "the prompt is not drawn again after fg"
                [[ $shown == *":0"* || $shown == *"：0"* ]] || fail "the half-typed line is not shown again after fg"
                tm send-keys -t "$case_name" Enter
                await_text "$case_name" "$menu_item" 50 || fail "after fg Enter does not end the line"
            fi
            sleep 0.5
            tm send-keys -t "$case_name" q  # a key that is no menu item draws the menu again
            check_menu_again "after $how and fg"
            case $(basename "$program") in
            vandrel | ostrel)
                tm send-keys -t "$case_name" 8
                await_file "$dir/status" || fail "the exit key does not end the program"
                [[ $(cat "$dir/status" 2>/dev/null) == 0 ]] || fail "ended with status $(cat "$dir/status" 2>/dev/null), not 0" ;;
            *)
                tm send-keys -t "$case_name" C-c  # no exit key
                await_file "$dir/status" || fail "Ctrl-C does not end the program" ;;
            esac
            kill -0 "$pid" 2>/dev/null && fail "the program goes on"
            check_no_sanitizer_report "$dir"
            end_case
        done
    done
done

finish "terminal background of $(basename "$program")"

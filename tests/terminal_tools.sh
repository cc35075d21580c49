#!/usr/bin/env bash
# vandrel-passwd in a real terminal (tmux), below lines the shell wrote before it: a change of window
# size and a stop (Ctrl-Z, then fg) leave those lines where they stand, and after fg the prompt being
# answered, with its stars, is shown again. Then in GNU screen: nothing of the terminal's answers is
# left for the shell.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need dash

prompt="请输入新的六位密码："
case_name=passwd-resize-and-stop
dir="$work/$case_name"
mkdir -p "$dir"
cat >"$dir/run.sh" <<EOF
set -m
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
echo shell-line-one
echo shell-line-two
'$program' &
fg %1 > /dev/null
touch stopped
while [ ! -e resume ]; do sleep 0.05; done
fg %1 > /dev/null
sleep 60
EOF
tm new-session -d -x 120 -y 40 -s "$case_name" "dash '$dir/run.sh'"

# The shell's lines are still on the screen.
check_shell_lines() {
    [[ $shown == *shell-line-one* && $shown == *shell-line-two* ]] || fail "$1: the shell's lines were wiped: $shown"
}

await_text "$case_name" "$prompt" || fail "the prompt did not come"
tm send-keys -t "$case_name" a b
await_text "$case_name" "$prompt**" || fail "the keys typed show no stars"

tm resize-window -t "$case_name" -x 100 -y 30
sleep 0.5  # a redraw, were there one, comes at once
tm send-keys -t "$case_name" c
await_text "$case_name" "$prompt***" || fail "after a resize the third key shows no star"
check_shell_lines "after a resize"
[[ $(grep -c "$prompt" <<<"$shown") == 1 ]] || fail "after a resize the prompt stands more than once"

tm send-keys -t "$case_name" C-z
await_file "$dir/stopped" || fail "Ctrl-Z did not stop the program"
touch "$dir/resume"
tm send-keys -t "$case_name" d
await_text "$case_name" "$prompt****" || fail "after fg the prompt and its stars are not shown again"
check_shell_lines "after fg"

check_no_sanitizer_report "$dir"
tm kill-session -t "$case_name" 2>/dev/null

# In GNU screen inside a terminal that answers the colour question, screen answers the device attributes
# itself and passes the colour question on: its answer comes late. A program that ends at once
# (--version) must leave none of it for the shell, which would take it as typed.
need screen
case_name=late-colour-answer
dir="$work/$case_name"
mkdir -p "$dir"
printf 'startup_message off\nautodetach off\n' >"$dir/screenrc"
cat >"$dir/run.sh" <<EOF
cd '$dir'
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
'$program' --version
stty -icanon -echo min 0 time 10
head -c 200 > leftover
touch done
sleep 60
EOF
tm new-session -d -x 120 -y 40 -s "$case_name" "cd '$dir' && LC_ALL=C.UTF-8 screen -c '$dir/screenrc' -U dash '$dir/run.sh'"
if await_file "$dir/done" 150; then
    [[ ! -s $dir/leftover ]] || fail "the shell is handed the terminal's answer: $(od -c "$dir/leftover" | head -3)"
else
    fail "the program did not end"
fi
check_no_sanitizer_report "$dir"
finish "vandrel-passwd in a terminal"

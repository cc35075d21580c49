#!/usr/bin/env bash
# vandrel typed at in a real terminal (tmux) while its output goes to a file: the keyboard is a terminal,
# the screen is not. The password typed during the welcome is never echoed; a line read echoes what is
# typed, as the user's terminal does; and after the program the terminal's modes are the user's again.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
command -v dash >/dev/null || { echo "dash is missing"; exit 1; }

case_name=output-to-a-file
dir="$work/$case_name"
mkdir -p "$dir"
cat >"$dir/run.sh" <<EOF
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
stty -g > modes-before
'$program' > screen-bytes
echo "status \$?" > done
stty -g > modes-after
sleep 60
EOF
tm new-session -d -x 120 -y 40 -s "$case_name" "dash '$dir/run.sh'"

# Waits until the program's output holds the text (tenths of a second, 10 s unless told).
await_output() {
    for _ in $(seq "${2:-100}"); do
        grep -q "$1" "$dir/screen-bytes" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

await_output "欢" || fail "the welcome did not start"
tm send-keys -t "$case_name" -l 123456
await_output "8.退出系统" || fail "the password typed during the welcome did not log in"
shown=$(tm capture-pane -p -t "$case_name")
[[ $shown != *[0-9]* ]] || fail "the password typed during the welcome was echoed: $(grep '[0-9]' <<<"$shown")"

tm send-keys -t "$case_name" 1
await_output "请输入录入的图书的数量:" || fail "the entry dialogue did not come"
tm send-keys -t "$case_name" -l 0
await_text "$case_name" "0" || fail "a line read does not echo what is typed"
tm send-keys -t "$case_name" Enter
sleep 0.3
tm send-keys -t "$case_name" 8
await_file "$dir/done" 150 || fail "the farewell did not end the program"
[[ $(cat "$dir/done" 2>/dev/null) == "status 0" ]] || fail "the program ended with $(cat "$dir/done" 2>/dev/null)"
shown=$(tm capture-pane -p -t "$case_name")
[[ $shown != *123456* ]] || fail "the password shows on the terminal"
await_file "$dir/modes-after" || fail "the shell did not go on"
cmp -s "$dir/modes-before" "$dir/modes-after" ||
    fail "the terminal's modes are not the user's after the program: $(cat "$dir/modes-before") / $(cat "$dir/modes-after")"
if compgen -G "$dir/sanitizer*" >/dev/null; then fail "sanitizer report: $(cat "$dir"/sanitizer*)"; fi
finish terminal_output_elsewhere

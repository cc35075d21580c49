#!/usr/bin/env bash
# vandrel typed at in a real terminal (tmux) while its output goes to a file: the keyboard is a terminal,
# the screen is not. The password typed during the welcome is never echoed; a line read echoes what is
# typed, as the user's terminal does; and after the program the terminal's modes are the user's again. A
# refusal to start shows on the terminal all the same.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need dash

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
check_no_sanitizer_report "$dir"
# A refusal to start goes to standard error, so the terminal shows it while the output goes to a file,
# readable in a UTF-8 locale and with no locale at all (a terminal of today speaks UTF-8), and the file
# stays empty. With standard error sent to a file too and no locale, the line stays GBK bytes.
# name | locale variables (- for none) | where standard error goes
refusals=(
    "utf8-locale|LC_ALL=C.UTF-8|terminal"
    "no-locale|-|terminal"
    "no-locale-to-a-file|-|file"
)
line="无法读取数据文件 bookinformation：不是普通文件，程序结束。"
for refusal in "${refusals[@]}"; do
    IFS='|' read -r case_name locale errors <<<"$refusal"
    dir="$work/$case_name"
    mkdir -p "$dir/bookinformation"
    {
        echo "cd '$dir'"
        echo "unset LANG LC_ALL LC_CTYPE LANGUAGE"
        [[ $locale == - ]] || echo "export $locale"
        if [[ $errors == file ]]; then echo "'$program' > screen-bytes 2> error-bytes"
        else echo "'$program' > screen-bytes"; fi
        echo 'echo "status $?" > done'
        echo "sleep 60"
    } >"$dir/run.sh"
    tm new-session -d -x 120 -y 10 -s "$case_name" "dash '$dir/run.sh'"
    await_file "$dir/done" 100 || { fail "the program did not end"; continue; }
    [[ $(cat "$dir/done") == "status 1" ]] || fail "the program ended with $(cat "$dir/done")"
    [[ ! -s $dir/screen-bytes ]] || fail "standard output got: $(od -c "$dir/screen-bytes" | head -3)"
    if [[ $errors == file ]]; then
        [[ $(iconv -f GBK -t UTF-8 "$dir/error-bytes") == "$line" ]] ||
            fail "standard error did not get the line in GBK: $(od -c "$dir/error-bytes" | head -3)"
    else
        await_text "$case_name" "$line" 30 || fail "the terminal does not show the line: $shown"
    fi
    tm kill-session -t "$case_name" 2>/dev/null
done
case_name=""

finish terminal_output_elsewhere

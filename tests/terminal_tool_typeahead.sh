#!/usr/bin/env bash
# The command-line tools, and the programs' answers to their arguments, in a real terminal (tmux) leave the
# terminal to the shell: a line typed ahead while one of them runs is still there for the shell afterwards,
# and nothing of the terminal's answers is left in its place.
set -u
source "$(dirname "$0")/terminal_prologue.sh"
need dash

# name | the command, run in the data folder
cases=$(cat <<'TABLE'
csv-export     | vandrel-csv export
csv-help       | vandrel-csv --help
passwd-version | vandrel-passwd --version
vandrel-help   | vandrel --help
ostrel-refused | ostrel --bogus
TABLE
)

while IFS='|' read -r name command; do
    name=$(echo $name) command=$(echo $command)
    case_name=$name
    dir="$work/$name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<EOF
cd '$dir'
export LC_ALL=C.UTF-8 PATH='$1':\$PATH
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
touch ready
while [ ! -e go ]; do sleep 0.05; done
$command > /dev/tty
IFS= read -r line
echo "got:\$line" > result
sleep 60
EOF
    tm new-session -d -x 120 -y 40 -s "$name" "dash '$dir/run.sh'"
    await_file "$dir/ready" || { fail "the shell did not start"; continue; }
    tm send-keys -t "$name" -l "typed ahead"
    tm send-keys -t "$name" Enter
    sleep 0.3
    touch "$dir/go"
    if await_file "$dir/result" 100; then
        [[ $(cat "$dir/result") == "got:typed ahead" ]] ||
            fail "the line typed ahead did not reach the shell: $(od -c "$dir/result" | head -3)"
    else
        fail "the shell never got a line after the tool"
    fi
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$name" 2>/dev/null
done <<<"$cases"
finish terminal_tool_typeahead

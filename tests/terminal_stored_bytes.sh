#!/usr/bin/env bash
# A data file that another program wrote, its texts carrying escape sequences and control bytes, listed
# in a real terminal (tmux): nothing stored drives the terminal. The window title stays, the terminal
# never goes to its alternate screen, the screen is not cleared by a stored text and no stored bell rings;
# each control byte shows as '?'. The same listing through a pipe holds the stored bytes unchanged.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"

case_name=crafted-data-file
dir="$work/$case_name"
mkdir -p "$dir"

source "$(dirname "$0")/support/escapes_record.sh"
write_escapes_record "$dir/bookinformation"
(($(wc -c <"$dir/bookinformation") == 112)) || fail "the fixture is not one record"

cat >"$dir/run.sh" <<EOF
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
'$program'
echo "status \$?" > done
sleep 60
EOF
tm new-session -d -x 120 -y 40 -s "$case_name" "dash '$dir/run.sh'"
tm select-pane -t "$case_name" -T "the user's title"
tm pipe-pane -o -t "$case_name" "cat >> '$dir/screen'"

await_text "$case_name" "8.退出系统" 150 || fail "the menu did not come"
tm send-keys -t "$case_name" 2
await_text "$case_name" "请按任意键继续" || fail "the listing did not come"
shown=$(tm capture-pane -p -t "$case_name")
for row in "书名:?]2;PWNED?" "作者:?[?1049h" "出版单位:?[2J?" "出版时间:?[31m2001?" "价格:12.000000"; do
    [[ $shown == *"$row"* ]] || fail "the listing does not show [$row]: $shown"
done
[[ $(tm display -p -t "$case_name" '#{pane_title}') == "the user's title" ]] ||
    fail "a stored text set the title: $(tm display -p -t "$case_name" '#{pane_title}')"
[[ $(tm display -p -t "$case_name" '#{alternate_on}') == 0 ]] || fail "a stored text switched to the alternate screen"
sleep 0.2
# The program's own colour sequences end with a bell; any other bell is a stored one.
LC_ALL=C sed 's/\x1b\][^\x07]*\x07//g' "$dir/screen" | LC_ALL=C grep -qF $'\a' && fail "a stored bell reached the terminal"
LC_ALL=C grep -qF $'\e]2;' "$dir/screen" && fail "a stored title sequence reached the terminal"
LC_ALL=C grep -qF $'\e[?1049h' "$dir/screen" && fail "a stored screen switch reached the terminal"
tm send-keys -t "$case_name" k
sleep 0.3
tm send-keys -t "$case_name" 8
await_file "$dir/done" 150 || fail "key 8 did not end the program"
[[ $(tm display -p -t "$case_name" '#{alternate_on}') == 0 ]] || fail "the terminal is left on its alternate screen"

# Through a pipe the listing is byte-exact: the stored bytes, converted to UTF-8 as all text is.
listing=$(cd "$dir" && printf '2k8' | LC_ALL=C.UTF-8 "$program" | od -An -tx1 | tr -d ' \n')
for stored in "${stored_escapes[@]}"; do
    hex=$(printf '%s' "$stored" | od -An -tx1 | tr -d ' \n')
    [[ $listing == *"$hex"* ]] || fail "through a pipe the listing lost the stored bytes $hex"
done
check_no_sanitizer_report "$dir"
finish terminal_stored_bytes

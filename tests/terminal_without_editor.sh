#!/usr/bin/env bash
# ostrel in a real terminal (tmux) on a system without libedit (a preloaded library makes loading it
# fail): the program still starts, a line is typed and echoed in the terminal's own modes, the book is
# stored as typed, and the terminal's modes are the user's again after it.
set -u
program=$(realpath "$1")
hide_libedit=$(realpath "$2")
source "$(dirname "$0")/terminal_prologue.sh"
need dash

case_name=without-libedit
dir="$work/$case_name"
mkdir -p "$dir"
cat >"$dir/run.sh" <<EOF
cd '$dir'
export LC_ALL=C.UTF-8
export LD_PRELOAD='$hide_libedit'
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer:verify_asan_link_order=0"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
stty -g > modes-before
echo \$\$ > shell-pid
'$program'
echo "status \$?" > done
stty -g > modes-after
sleep 60
EOF
tm new-session -d -x 120 -y 40 -s "$case_name" "dash '$dir/run.sh'"

await_text "$case_name" "8.退出系统" || fail "the menu did not come: $shown"
# The program runs without the library: it is not among what the process has mapped.
running=$(ps -o pid= --ppid "$(cat "$dir/shell-pid")" | tr -d ' ' | head -1)
if [[ -z $running ]] || ! grep -q . "/proc/$running/maps"; then
    fail "the program's process is not found"
elif grep -q 'libedit\.so' "/proc/$running/maps"; then
    fail "libedit was loaded all the same: $(grep 'libedit\.so' "/proc/$running/maps" | head -1) in $(cat /proc/$running/cmdline | tr "\0" " ")"
fi
send_keys "$case_name" 1
await_text "$case_name" "请输入录入的图书的数量:" || fail "the entry dialogue did not come: $shown"
send_keys "$case_name" t:1 Enter
await_text "$case_name" "书名" || fail "the entry did not ask for a title: $shown"
send_keys "$case_name" t:红楼梦 Enter t:曹雪芹 Enter t:5 Enter t:人民文学 Enter t:1982 Enter t:9.5 Enter
await_text "$case_name" "8.退出系统" 100 || fail "the entry did not end at the menu: $shown"
send_keys "$case_name" 2
await_text "$case_name" "价格:9.500000" || fail "the book typed is not listed: $shown"
[[ $shown == *"书名:红楼梦"* ]] || fail "the title typed is not listed as typed: $shown"
send_keys "$case_name" x 8
await_file "$dir/done" 150 || fail "the program did not end"
[[ $(cat "$dir/done" 2>/dev/null) == "status 0" ]] || fail "the program ended with $(cat "$dir/done" 2>/dev/null)"
title=$(printf '红楼梦' | iconv -f UTF-8 -t GBK)
cmp -s -n 7 <(printf '%s\0' "$title") "$dir/bookinformation" || fail "the title is not stored as GBK"
await_file "$dir/modes-after" || fail "the shell did not go on"
cmp -s "$dir/modes-before" "$dir/modes-after" || fail "the terminal's modes are not the user's after the program"
check_no_sanitizer_report "$dir"

# One book entered in a window of its own, `width` columns wide, its run script the first case's with the
# sed expression `run_edit` (or none) applied: `begin_title` brings the title's prompt, `end_book` types the
# rest of the book and checks that its title is stored as `expected` (GBK, from UTF-8) once the program ends.
begin_title() {
    case_name=$1
    dir="$work/$case_name"
    mkdir -p "$dir"
    sed -e "s|$work/without-libedit|$dir|g" ${2:+-e "$2"} "$work/without-libedit/run.sh" >"$dir/run.sh"
    tm new-session -d -x "$3" -y 24 -s "$case_name" "dash '$dir/run.sh'"
    await_text "$case_name" "8.退出" 150 || fail "the menu did not come: $shown"
    send_keys "$case_name" 1
    await_text "$case_name" "量:" || fail "the entry dialogue did not come: $shown"
    send_keys "$case_name" t:1 Enter
    await_text "$case_name" "书名" || fail "the entry did not ask for a title: $shown"
}
end_book() {
    local expected=$1 size
    send_keys "$case_name" Enter t:曹雪芹 Enter t:5 Enter t:人民 Enter t:1982 Enter t:9.5 Enter
    await_text "$case_name" "8.退出" 100 || fail "the entry did not end at the menu: $shown"
    send_keys "$case_name" 8
    await_file "$dir/done" 150 || fail "the program did not end"
    size=$(($(gbk "$expected" | wc -c) + 1))
    cmp -s -n "$size" <(gbk "$expected"; printf '\0') "$dir/bookinformation" ||
        fail "the title is not stored as typed: $(od -An -tx1 -N 22 "$dir/bookinformation")"
    check_no_sanitizer_report "$dir"
}

# In a window narrower than the prompt and the line typed, the terminal wraps the echo of the line, and the
# book keeps the line as typed, less the character taken back by Backspace (the terminal's UTF-8 erase).
begin_title narrow-window "" 20
send_keys "$case_name" t:一二三四五六七八九十
await_text "$case_name" $'请输入书名:一二三四\n五六七八九十' || fail "the line typed is not echoed wrapped: $shown"
send_keys "$case_name" BSpace
end_book 一二三四五六七八九

# A UTF-8 terminal whose modes do not say UTF-8 (`stty -iutf8`): Backspace still takes back the whole
# character typed last, never one byte of it, and the user's modes are as they were after the program.
begin_title without-iutf8 's|^stty -g > modes-before$|stty -iutf8; stty -g > modes-before|' 120
send_keys "$case_name" t:一二三 BSpace t:X
end_book 一二X
await_file "$dir/modes-after" || fail "the shell did not go on"
cmp -s "$dir/modes-before" "$dir/modes-after" || fail "the terminal's modes are not the user's after the program"
finish terminal_without_editor

#!/usr/bin/env bash
# Esc at vandrel.exe's prompts under wine in a real terminal (tmux): amid an entry of two books it leads
# back to the menu with the first, typed whole, saved and the half-typed second dropped; at a search it
# leads back to the menu at once. The data file holds byte for byte the book the Linux vandrel stores.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
windows_program=$(realpath "$1")/vandrel.exe
linux_program=$(realpath "$2")
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

begin
mkdir "$work/windows" "$work/linux"

wine_pane back "$work/windows" 200x50 "$windows_program"

expect "请输入六位数密码：" 60 "the login did not appear"
keys 1 2 3 4 5 6
expect "8.退出系统" 30 "the menu did not appear"
keys 1
expect "请输入录入的图书的数量:" 30 "the entry did not start"
text 2
keys Enter
prompts=(请输入书名: 请输入作者: 请输入分类号: 请输入出版单位: 请输入出版时间: 请输入价格:)
answers=(三体 刘慈欣 42 重庆出版社 2008 23.5)
for k in "${!answers[@]}"; do
    expect "${prompts[k]}" 30 "no prompt ${prompts[k]}"
    text "${answers[k]}"
    keys Enter
done
# The second book: its title typed, then Esc at its author.
wait_until 30 shown_times 请输入书名: 2 || fail "no second title prompt"
text 半本
keys Enter
wait_until 30 shown_times 请输入作者: 2 || fail "no second author prompt"
text 某
keys Escape
expect "8.退出系统" 30 "Esc amid the entry did not lead back to the menu"
[[ $(stat -c %s "$work/windows/bookinformation" 2>/dev/null) == 112 ]] ||
    fail "the entry left by Esc did not save the one whole book: $(stat -c %s "$work/windows/bookinformation" 2>&1)"
keys 4
expect "请输入作者名:" 30 "the author search did not start"
keys Escape
menu_again() { [[ $(screen) == *8.退出系统* && $(screen) != *请输入作者名:* ]]; }
wait_until 30 menu_again || fail "Esc at the author search did not lead back to the menu: $(screen | head -3)"
keys 8
wait_until 30 test -f "$work/$pane.status" || fail "the program did not end"

input="1234561"$(gbk "1$(printf '\n%s' "${answers[@]}")")$'\n8'
(cd "$work/linux" && printf '%s' "$input" | LC_ALL=C "$linux_program" >/dev/null)
cmp "$work/windows/bookinformation" "$work/linux/bookinformation" ||
    fail "the data file does not hold the whole book alone: $(od -c "$work/windows/bookinformation" | head -4)"

finish "back to the menu session"

#!/usr/bin/env bash
# Keys that the catalogue cannot hold, typed at vandrel.exe's entry prompts under wine in a real terminal
# (tmux): a character outside GBK is refused with the bell, Ctrl-W and Ctrl-U are dropped, Backspace takes
# a whole Chinese character, a blank in a text and Enter on a number with text behind it ring the bell; then
# a second book typed with the editing keys (the arrows, Ctrl with them, Home, End, Delete) and lines brought
# back with Up and Down. The books stored are byte for byte the ones the Linux vandrel stores for the text
# that stayed.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
windows_program=$(realpath "$1")/vandrel.exe
linux_program=$(realpath "$2")
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

begin
mkdir "$work/windows" "$work/linux"


wine_pane keys "$work/windows" 200x50 "$windows_program"
# Everything the program sends to the terminal, the bells among it.
record_pane

expect "请输入六位数密码：" 60 "the login did not appear"
keys 1 2 3 4 5 6
expect "8.退出系统" 30 "the menu did not appear"
keys 1
expect "请输入录入的图书的数量:" 30 "the entry did not start"
text 1
keys Enter

expect "请输入书名:" 30 "no title prompt"
before=$(bells)
text ab
keys C-w
text 😀
text 한
keys C-u
text cd
wait_for "abcd" 10 || fail "the title row does not show abcd alone: $(screen | grep 请输入书名)"
wait_until 10 bells_at_least "$((before + 2))" || fail "no bell for the two characters outside GBK: $(($(bells) - before))"
[[ $(screen) != *"^W"* && $(screen) != *"^U"* ]] || fail "a control key was shown"
keys Enter

expect "请输入作者:" 30 "no author prompt"
text 刘慈欣
keys BSpace
text 心
# wine's console counts a Chinese character one cell wide, the terminal two: a blank may stand where 欣 was.
author_row() { screen | grep -o '请输入作者:.*'; }
author_shown() { [[ $(author_row) =~ ^请输入作者:刘慈\ ?心\ ?$ ]]; }
wait_until 10 author_shown || fail "Backspace did not take the whole of 欣 from the screen: '$(author_row)'"
keys Enter
# A number with more text behind it: Enter rings the bell and the line stays for editing.
expect "请输入分类号:" 30 "no class number prompt"
text 42x
before=$(bells)
keys Enter
wait_until 10 bells_at_least "$((before + 1))" || fail "no bell for Enter on 42x"
sleep 1
[[ $(screen) != *"请输入出版单位:"* ]] || fail "Enter on 42x went on to the next prompt"
keys BSpace Enter
# A blank in a text field is refused with the bell; the line shows what is kept.
expect "请输入出版单位:" 30 "no publisher prompt"
publisher_row() { screen | grep -o '请输入出版单位:.*'; }
before=$(bells)
text "重庆 出版社"
wait_until 10 bells_at_least "$((before + 1))" || fail "no bell for the blank in the publisher ($before, $(bells)): $(publisher_row)"
publisher_shown() { [[ $(publisher_row) =~ ^请输入出版单位:重\ ?庆\ ?出\ ?版\ ?社\ ?$ ]]; }
wait_until 10 publisher_shown ||
    fail "the publisher row does not show 重庆出版社 alone: '$(publisher_row)'"
keys Enter
answers=(2008 23.5)
prompts=(请输入出版时间: 请输入价格:)
for k in "${!answers[@]}"; do
    expect "${prompts[k]}" 30 "no prompt ${prompts[k]}"
    text "${answers[k]}"
    keys Enter
done
expect "8.退出系统" 30 "the menu did not come back after the entry"

# A second book, each line edited in its middle or brought back with Up from the first book's.
# Wine's console takes Home and End only as xterm sends them (tmux sends "Esc [ 1 ~" and "Esc [ 4 ~").
home() { text $'\e[H'; }
end() { text $'\e[F'; }
keys 1
expect "请输入录入的图书的数量:" 30 "the second entry did not start"
text 1
keys Enter
expect "请输入书名:" 30 "no title prompt in the second entry"
title_row() { screen | grep -o '请输入书名:.*' | tail -1; }
shown_title() { [[ $(title_row) == "请输入书名:$1" || $(title_row) == "请输入书名:$1 " ]]; }
text book
home
text a
keys C-Right
text .two
wait_until 10 shown_title abook.two || fail "Home, then Ctrl+Right to the end: '$(title_row)'"
keys C-Left DC Left
text x
keys Right Right BSpace
end
wait_until 10 shown_title abookx.o || fail "Ctrl+Left, Delete, Left, Right and Backspace in the middle: '$(title_row)'"
before=$(bells)
end
keys Right
wait_until 10 bells_at_least "$((before + 1))" || fail "no bell for Right at the line's end"
keys Enter
expect "请输入作者:" 30 "no author prompt in the second entry"
keys Up
# The first book's author back, then edited in its middle: 刘慈心, Backspace before 心 takes 慈.
author_row() { screen | grep -o '请输入作者:.*' | tail -1; }
author_back() { [[ $(author_row) == 请输入作者:刘* ]]; }
wait_until 10 author_back ||
    fail "Up did not bring back the first book's author: $(screen | grep -o '请输入作者:.*' | tail -1)"
keys Left BSpace
text 欣
home
keys DC Enter
expect "请输入分类号:" 30 "no class number prompt in the second entry"
class_row() { screen | grep -o '请输入分类号:.*' | tail -1; }
keys Up
class_shows() { [[ $(class_row) == "请输入分类号:$1" || $(class_row) == "请输入分类号:$1 " ]]; }
wait_until 10 class_shows 1 ||
    fail "Up at the class number did not bring back the count typed last: '$(class_row)'"
keys Up Left
text 1
wait_until 10 class_shows 412 ||
    fail "Up twice, then a digit in the middle: '$(class_row)'"
keys Enter
expect "请输入出版单位:" 30 "no publisher prompt in the second entry"
text 新
keys Up Down
end
text 华
keys Enter
expect "请输入出版时间:" 30 "no time prompt in the second entry"
text 1999
keys Enter
expect "请输入价格:" 30 "no price prompt in the second entry"
keys Up C-Left
text 7
keys Enter
expect "8.退出系统" 30 "the menu did not come back after the second entry"
keys 8
wait_until 30 test -f "$work/$pane.status" || fail "the program did not end"

input="1234561"$(gbk "1$(printf '\n%s' abcd 刘慈心 42 重庆出版社 2008 23.5)")$'\n1'$(gbk "1$(printf '\n%s' abookx.o 欣心 412 新华 1999 23.75)")$'\n8'
(cd "$work/linux" && printf '%s' "$input" | LC_ALL=C "$linux_program" >/dev/null)
[[ $(stat -c %s "$work/linux/bookinformation" 2>/dev/null) == 224 ]] || fail "the Linux vandrel did not store the books"
cmp "$work/windows/bookinformation" "$work/linux/bookinformation" ||
    fail "the stored books are not the ones typed without the refused and dropped keys, with the edits made: $(od -c "$work/windows/bookinformation" | head -12)"

finish "typed keys session"

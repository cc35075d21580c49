#!/usr/bin/env bash
# vandrel.exe under wine in a real terminal (tmux), started in an empty folder: the welcome, a wrong and
# then the default password, two books entered with key 1 (Chinese typed at the keyboard), key 2 lists
# them, key 8 ends the program with status 0. The data file it writes is byte for byte the one the Linux
# vandrel writes for the same keys.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
windows_program=$(realpath "$1")/vandrel.exe
linux_program=$(realpath "$2")
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

begin
mkdir "$work/windows" "$work/linux"

# The two books, field by field, after the prompt each answers.
prompts=(请输入书名: 请输入作者: 请输入分类号: 请输入出版单位: 请输入出版时间: 请输入价格:)
first_book=(三体 刘慈欣 42 重庆出版社 2008 23.5)
second_book=(活着 余华 7 作家出版社 1993.6 12)


# C.UTF-8: wine gives the console code page 437, so the Chinese shows, and is stored as GBK, only because
# the program does not rely on the console's code page.
wine_pane vandrel "$work/windows" 200x50 "$windows_program"

expect "欢 迎 来 到 图 书 信 息 管 理 系 统" 60 "the welcome did not appear"
expect "请输入六位数密码：" 30 "the login did not appear"
keys 0 0 0 0 0 0
expect "密码错误，请重新输入:" 30 "a wrong password was not refused"
# The next attempt's stars stand under the message text: from column 5 of row 3.
keys 1 2 3 4 5
row_3() { tm capture-pane -p -t "$pane" | sed -n 4p; }
stars_in_row_3() { [[ $(row_3) == "     *****" ]]; }
wait_until 30 stars_in_row_3 || fail "the second attempt's stars are not at column 5 of row 3: '$(row_3)'"
raw=$(tm capture-pane -p -t "$pane")
[[ $raw != *12345* && $raw != *000000* ]] || fail "the password keys were shown"
keys 6
expect "登录成功" 30 "the default password was not accepted"

rule=$(printf '%120s' '' | tr ' ' '*')
menu_shown() {
    [[ $(screen) == *"$rule"*"图 书 信 息 管 理 系 统"*"请按键 1-7 选择实现功能"*"1.录入图书信息"*"8.退出系统"*"$rule"* ]]
}
wait_until 30 menu_shown || { fail "the menu did not appear as drawn; the screen:"; screen; finish "terminal session"; }
[[ $(screen) != *"请登录"* ]] || fail "the login screen was not cleared"

keys 1
expect "请输入录入的图书的数量:" 30 "the entry did not start"
typed 2
# Each answer is typed once its prompt stands on the screen: the first book's prompts once, the second's twice.
number=0
for book in first_book second_book; do
    declare -n fields=$book
    number=$((number + 1))
    for k in "${!prompts[@]}"; do
        wait_until 30 shown_times "${prompts[k]}" "$number" ||
            { fail "no prompt ${prompts[k]} for book $number; the screen:"; screen; finish "terminal session"; }
        typed "${fields[k]}"
    done
done
expect "8.退出系统" 30 "the menu did not come back after the entry"

keys 2
wait_until 30 pause_shown || fail "the listing does not wait for a key"
shown=$(screen)
for field in 书名:三体 作者:刘慈欣 分类号:42 出版单位:重庆出版社 出版时间:2008 价格:23.500000 \
             书名:活着 作者:余华 分类号:7 出版单位:作家出版社 出版时间:1993.6 价格:12.000000; do
    [[ $shown == *"$field"* ]] || fail "the listing lacks $field"
done
keys x
expect "8.退出系统" 30 "the menu did not come back after the listing"

keys 8
expect "感 谢 你 的 使 用 ！" 30 "the farewell did not appear"
wait_until 30 test -f "$work/$pane.status" || fail "the program did not end after the farewell"
[[ $(cat "$work/$pane.status" 2>/dev/null) == 0 ]] || fail "exit status $(cat "$work/$pane.status" 2>/dev/null), not 0"

# The same keys for the Linux program, piped.
input="0000001234561"
input+=$(gbk "2$(printf '\n%s' "${first_book[@]}" "${second_book[@]}")")
input+=$'\n2x8'
(cd "$work/linux" && printf '%s' "$input" | LC_ALL=C "$linux_program" >/dev/null)
[[ -f $work/windows/bookinformation ]] || fail "vandrel.exe wrote no bookinformation"
[[ $(stat -c %s "$work/linux/bookinformation" 2>/dev/null) == 224 ]] || fail "the Linux vandrel did not store two books"
cmp "$work/windows/bookinformation" "$work/linux/bookinformation" ||
    fail "bookinformation differs from the one the Linux vandrel writes for the same keys"
[[ $(cd "$work/windows" && ls -A | tr '\n' ' ') == "bookinformation bookinformation.lock " ]] ||
    fail "other files were written: $(cd "$work/windows" && ls -A)"

finish "terminal session"

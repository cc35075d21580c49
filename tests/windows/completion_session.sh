#!/usr/bin/env bash
# Tab at vandrel.exe's searches under wine in a real terminal (tmux), over a catalogue the Linux
# vandrel-csv made (the data file is the same bytes on both systems): one candidate completes the title
# and the search finds it; at the author search a Tab on an empty line rings the bell (the authors share
# nothing), a second lists each author once, then the prompt stands again and completion goes on there;
# a deleted book's title is no candidate.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
windows_program=$(realpath "$1")/vandrel.exe
csv_tool=$(realpath "$2")/vandrel-csv
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

begin
mkdir "$work/windows"
printf '%s\n' 书名,作者,分类号,出版单位,出版时间,价格 红楼梦,曹雪芹,1,人民文学,1982,30 西游记,吴承恩,4,人民文学,1980,25 \
    西游记,吴承恩,5,中华书局,1990,28 红岩,罗广斌,3,中国青年,1961,15 水浒传,施耐庵,8,人民文学,1975,30 >"$work/books.csv"
(cd "$work/windows" && "$csv_tool" import "$work/books.csv" >/dev/null) || fail "the catalogue could not be made"
printf '\0' | dd of="$work/windows/bookinformation" bs=1 seek=$((112 * 4 + 104)) conv=notrunc status=none  # 水浒传 deleted

# A key at a time, as typed: the console takes each before the next comes.
after_keys=0.3
wine_pane completion "$work/windows" 200x50 "$windows_program"
record_pane

expect "请输入六位数密码：" 60 "the login did not appear"
keys 1 2 3 4 5 6
expect "8.退出系统" 30 "the menu did not appear"

# One candidate: the line becomes it, and the search finds the book.
keys 3
expect "请输入书名:" 30 "the title search did not ask"
text 西
before=$(bells)
keys Tab
wait_for "请输入书名:西游记" 10 || fail "Tab did not complete 西 to 西游记: $(screen | grep 请输入书名)"
keys Enter
expect "书名:西游记" 30 "the completed title found no book"
[[ $(screen) == *"分类号:0004"* ]] || fail "the search did not find the first 西游记"
(($(bells) == before)) || fail "the completion rang the bell"
keys x
expect "8.退出系统" 30 "the menu did not come back"

# A deleted book is no candidate: the bell, and the line stays.
keys 3
expect "请输入书名:" 30 "the title search did not ask again"
text 水
before=$(bells)
keys Tab
wait_until 10 bells_at_least "$((before + 1))" || fail "no bell for a title no live book has"
[[ $(screen) != *"水浒传"* ]] || fail "a deleted book's title was completed"
keys Enter
expect "没有找到该书籍" 30 "the search of 水 did not answer"
keys x
expect "8.退出系统" 30 "the menu did not come back"

# The list on a second Tab, each author once, then the prompt again; typing and Tab go on there.
keys 4
expect "请输入作者名:" 30 "the author search did not ask"
before=$(bells)
keys Tab
wait_until 10 bells_at_least "$((before + 1))" || fail "no bell for a Tab that adds nothing"
keys Tab
wait_for "曹雪芹 罗广斌 吴承恩" 10 || fail "the second Tab did not list the authors: $(screen)"
(($(screen | grep -o 吴承恩 | wc -l) == 1)) || fail "吴承恩 is not listed exactly once"
[[ $(screen) != *"施耐庵"* ]] || fail "a deleted book's author is listed"
(($(screen | grep -o '请输入作者名:' | wc -l) == 2)) || fail "the prompt does not stand again under the list: $(screen)"
text 罗
keys Tab
wait_for "请输入作者名:罗广斌" 10 || fail "Tab under the list did not complete 罗: $(screen | grep 请输入作者名)"
keys Enter
expect "书名:红岩" 30 "the completed author found no book"
keys x
expect "8.退出系统" 30 "the menu did not come back"

# No title begins so: a part of one, and the initials of one, become the title, and the search finds it.
for typed in 楼梦 hlm; do
    keys 3
    expect "请输入书名:" 30 "the title search did not ask"
    for ((k = 0; k < ${#typed}; ++k)); do text "${typed:k:1}"; done  # a key at a time, as typed
    wait_for "请输入书名:$typed" 10 || fail "the line does not show $typed: $(screen | grep 请输入书名)"
    before=$(bells)
    keys Tab
    # wine's console counts a Chinese character one cell wide, the terminal two: what stood of the line
    # erased may stay on the terminal before the title. The search shows what the line holds.
    title_shown() { [[ $(screen | grep -o '请输入书名:.*') =~ ^请输入书名:.{0,2}红楼梦\ ?$ ]]; }
    wait_until 10 title_shown || fail "Tab did not make $typed 红楼梦: $(screen | grep 请输入书名)"
    keys Enter
    expect "分类号:0001" 30 "the title completed from $typed found no book"
    (($(bells) == before)) || fail "the completion of $typed rang the bell"
    keys x
    expect "8.退出系统" 30 "the menu did not come back"
done
keys 8
wait_until 30 test -f "$work/$pane.status" || fail "the program did not end"
finish "completion session"

#!/usr/bin/env bash
# The Windows programs under wine with their input and output piped give byte for byte what the Linux
# programs give for the same input: the same screen bytes, the same exit status, the same files written.
# Lines ending in "\r\n" pass unchanged on both systems. brinnet keeps its file in the root of drive D: on
# Windows (in its folder elsewhere); without a drive D: each save says it failed and the program goes on.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine iconv
windows_build=$(realpath "$1")
linux_build=$(realpath "$2")
for program in vandrel ostrel pellory brinnet; do
    [[ -f $windows_build/$program.exe ]] || { echo "FAIL: $windows_build/$program.exe was not built"; exit 1; }
done

begin

# Drive D: of the wine prefix: a folder of the case, or none.
drive_d() {
    rm -f "$WINEPREFIX/dosdevices/d:"
    [[ -n $1 ]] && mkdir -p "$1" && ln -s "$1" "$WINEPREFIX/dosdevices/d:"
    return 0
}

# Runs `program` of both systems side by side with `input`, each in an empty folder of its own under
# $work/<name>.
run_both() {
    local program=$1 name=$2 input=$3
    local case="$work/$name"
    mkdir -p "$case/windows" "$case/linux"
    (cd "$case/linux" && printf '%s' "$input" | LC_ALL=C "$linux_build/$program" >../linux.out 2>/dev/null
     echo $? >../linux.status) &
    (cd "$case/windows" && printf '%s' "$input" | wine "$windows_build/$program.exe" >../windows.out 2>../windows.err
     echo $? >../windows.status)
    wait
}

compare() {
    local program=$1 name=$2 input=$3
    local case="$work/$name"
    drive_d "$case/d"
    run_both "$program" "$name" "$input"
    cmp -s "$case/linux.status" "$case/windows.status" ||
        fail "$name: exit status $(cat "$case/windows.status") on Windows, $(cat "$case/linux.status") on Linux;" \
             "wine said: $(head -c 2000 "$case/windows.err")"
    cmp "$case/linux.out" "$case/windows.out" || fail "$name: the screen bytes differ"
    [[ $(files_in "$case/windows" "$case/d") == "$(files_in "$case/linux")" ]] ||
        fail "$name: files written on Windows: $(files_in "$case/windows" "$case/d"); on Linux: $(files_in "$case/linux")"
}

# A book's six fields, a line each (the last line end added outside: $(...) drops it).
book() { gbk "$(printf '%s\n' "$@")"; }
first_book=$(book 三体 刘慈欣 42 重庆出版社 2008 23.5)$'\n'
second_book=$(book 活着 余华 7 作家出版社 1993.6 12)$'\n'

# A wrong password, then the right one; two books, lines ended by "\r\n" and by "\n", two words on one
# line for the second title and its author; the listing and its pause (an arrow key as two codes); the end.
session="000000123456"
session+="1$(gbk $'2\r\n三体\r\n刘慈欣\r\n42\r\n重庆出版社\r\n2008\r\n23.5\r\n活着 余华\n7\n作家出版社\n1993.6\n12')"
session+=$'\n2x\xe0H8'
compare vandrel "two books entered and listed" "$session"
books="$work/two books entered and listed"
[[ $(stat -c %s "$books/windows/bookinformation" 2>/dev/null) == 224 ]] || fail "the session did not store two books"
listing=$(gbk $'书名:三体\n作者:刘慈欣\n分类号:42\n出版单位:重庆出版社\n出版时间:2008\n价格:23.500000\n\n书名:活着\n作者:余华\n分类号:7\n')
shown=$(<"$books/windows.out")
[[ $shown == *"$listing"* ]] || fail "the listing is not in the screen bytes"
[[ $shown == *"$(gbk 感)"* ]] || fail "the farewell is not in the screen bytes"

compare vandrel "menu keys" $'123456a09\r\n\x1b\xe0H'
compare vandrel "no input" ''

compare ostrel "ostrel: two books, a sort, the farewell" "1"$'2\n'"$first_book$second_book"$'5k2k8'
[[ $(stat -c %s "$work/ostrel: two books, a sort, the farewell/windows/bookinformation" 2>/dev/null) == 224 ]] ||
    fail "ostrel did not store its two books"
compare pellory "pellory: two books in memory" "1"$'2\n'"$first_book$second_book"$'2k'
compare brinnet "brinnet: two books on drive D:" "1"$'2\n'"$first_book$second_book"$'2k'
[[ $(stat -c %s "$work/brinnet: two books on drive D:/d/图书信息管理系统.txt" 2>/dev/null) == 208 ]] ||
    fail "brinnet did not write its two books to D:\\图书信息管理系统.txt"

# No drive D:: every save says so in one line that names the file and waits for a key, and the program goes
# on to list the books typed.
drive_d ""
run_both brinnet "brinnet: no drive D:" "1"$'2\n'"${first_book}x${second_book}x"$'2k'
case="$work/brinnet: no drive D:"
failed=$(gbk "保存数据文件 D:\\图书信息管理系统.txt 失败：找不到所在的驱动器，图书信息仍在内存中。")
shown=$(<"$case/windows.out")
rest=${shown//"$failed"/}
(((${#shown} - ${#rest}) / ${#failed} == 2)) || fail "brinnet without D: did not report each of its two saves"
[[ $shown == *"$(gbk $'书名:活着\n作者:余华')"* ]] || fail "brinnet without D: did not go on to list the books"
[[ $(cat "$case/windows.status") == 0 ]] || fail "brinnet without D: ended with status $(cat "$case/windows.status")"
[[ -z $(ls -A "$case/windows") ]] || fail "brinnet without D: wrote into its folder: $(ls -A "$case/windows")"

finish "piped session"

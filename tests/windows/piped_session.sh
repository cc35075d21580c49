#!/usr/bin/env bash
# vandrel.exe under wine with its input and output piped gives byte for byte what the Linux vandrel gives
# for the same input: the same screen bytes, the same exit status, the same files in its folder.
# Lines ending in "\r\n" pass unchanged on both systems.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine iconv
windows_program=$(realpath "$1")/vandrel.exe
linux_program=$(realpath "$2")
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

work=$(mktemp -d)
trap 'stop_wine; rm -rf "$work"' EXIT
start_wine

# Typed text in GBK, as the programs read it.
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

compare() {
    local name=$1 input=$2
    local win="$work/$name/windows" linux="$work/$name/linux"
    mkdir -p "$win" "$linux"
    (cd "$linux" && printf '%s' "$input" | LC_ALL=C "$linux_program" >../linux.out 2>/dev/null; echo $? >../linux.status)
    (cd "$win" && printf '%s' "$input" | wine "$windows_program" >../windows.out 2>../windows.err; echo $? >../windows.status)
    cmp -s "$work/$name/linux.status" "$work/$name/windows.status" ||
        fail "$name: exit status $(cat "$work/$name/windows.status") on Windows, $(cat "$work/$name/linux.status") on Linux"
    cmp "$work/$name/linux.out" "$work/$name/windows.out" || fail "$name: the screen bytes differ"
    [[ $(cd "$linux" && ls -A) == $(cd "$win" && ls -A) ]] ||
        fail "$name: files written: '$(cd "$win" && ls -A)' on Windows, '$(cd "$linux" && ls -A)' on Linux"
    local file
    for file in "$linux"/*; do
        [[ -e $file ]] || continue
        cmp "$file" "$win/${file##*/}" || fail "$name: ${file##*/} differs"
    done
}

# A wrong password, then the right one; two books, lines ended by "\r\n" and by "\n", two words on one
# line for the second title and its author; the listing and its pause (an arrow key as two codes); the end.
session="000000123456"
session+="1$(gbk $'2\r\n三体\r\n刘慈欣\r\n42\r\n重庆出版社\r\n2008\r\n23.5\r\n活着 余华\n7\n作家出版社\n1993.6\n12')"
session+=$'\n2x\xe0H8'
compare "two books entered and listed" "$session"
books="$work/two books entered and listed"
[[ $(stat -c %s "$books/windows/bookinformation" 2>/dev/null) == 224 ]] || fail "the session did not store two books"
listing=$(gbk $'书名:三体\n作者:刘慈欣\n分类号:42\n出版单位:重庆出版社\n出版时间:2008\n价格:23.500000\n\n书名:活着\n作者:余华\n分类号:7\n')
shown=$(<"$books/windows.out")
[[ $shown == *"$listing"* ]] || fail "the listing is not in the screen bytes"
[[ $shown == *"$(gbk 感)"* ]] || fail "the farewell is not in the screen bytes"

compare "menu keys" $'123456a09\r\n\x1b\xe0H'
compare "no input" ''

finish "piped session"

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

compare "menu keys" $'a09\r\n\x1b\xe0H'
compare "no input" ''

finish "piped session"

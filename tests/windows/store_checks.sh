#!/usr/bin/env bash
# The store's file layer on Windows, under wine: whole_file_check.exe in a scratch folder, a file named on
# the command line in scripts beyond the system's code page, then the data file in the root of drive D:,
# first with no drive D:, then with one.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine
check=$(realpath "$1")/tests/windows/whole_file_check.exe
[[ -f $check ]] || { echo "FAIL: $check was not built"; exit 1; }

begin

wine "$check" || fail "whole-file cases"

# Names as a tool takes them from the command line: whole, whatever their script.
mkdir "$work/named"
for name in "图书.csv" "한글 목록.csv" "café😀.csv"; do
    wine "$check" write "$(winepath -w "$work/named" 2>/dev/null)\\$name" || fail "$name: the file named on the command line was not written"
    [[ $(cat "$work/named/$name" 2>/dev/null) == written ]] || fail "$name: not the file named: $(ls "$work/named")"
done
[[ $(ls "$work/named" | wc -l) == 3 ]] || fail "other files were written: $(ls "$work/named")"

rm -f "$WINEPREFIX/dosdevices/d:"
wine "$check" missing-d || fail "no drive D:"

mkdir "$work/d"
ln -s "$work/d" "$WINEPREFIX/dosdevices/d:"
wine "$check" present-d || fail "drive D: present"
written="$work/d/图书信息管理系统.txt"
[[ -f $written && $(stat -c %s "$written") == 312 ]] || fail "D:\\图书信息管理系统.txt is not the file written: $(ls -la "$work/d")"
leftovers=("$written".save-*)
[[ ! -e ${leftovers[0]} ]] || fail "a temporary file is left on D:: ${leftovers[*]}"

finish "store checks"

#!/usr/bin/env bash
# The Windows build's text converter against the POSIX build's: charset_table.exe under wine and the
# native charset_table must write the same table, case for case.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine
windows_table=$(realpath "$1")/tests/windows/charset_table.exe
posix_table=$2
[[ -f $windows_table ]] || { echo "FAIL: $windows_table was not built"; exit 1; }

begin

"$posix_table" "$work/posix.txt" || fail "the POSIX table: status $?"
(cd "$work" && wine "$windows_table" windows.txt) || fail "the Windows table: status $?"
# A table that is short or empty would agree with nothing; both hold every case.
[[ $(wc -l <"$work/posix.txt") -gt 100000 ]] || fail "the POSIX table is short: $(wc -l <"$work/posix.txt") lines"
if ! cmp -s "$work/posix.txt" "$work/windows.txt"; then
    fail "the two builds convert differently (POSIX <, Windows >):"
    diff "$work/posix.txt" "$work/windows.txt" | head -40
    echo "... $(diff "$work/posix.txt" "$work/windows.txt" | grep -c '^<') cases differ"
fi
finish "charset agreement"

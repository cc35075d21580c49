#!/usr/bin/env bash
# Every program of the Windows build carries an icon, a manifest and the project's version information,
# read under wine as Explorer reads them (resource_check.exe).
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine
windows_build=$(realpath "$1")
version=$2
check=$windows_build/tests/windows/resource_check.exe
[[ -f $check ]] || { echo "FAIL: $check was not built"; exit 1; }

begin

programs=()
for program in vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv; do
    [[ -f $windows_build/$program.exe ]] || { fail "$program.exe was not built"; continue; }
    programs+=("$(winepath -w "$windows_build/$program.exe" 2>/dev/null)")
done
wine "$check" "$version" "${programs[@]}" || fail "resource checks"
finish "resources"

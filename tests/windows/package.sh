#!/usr/bin/env bash
# The Windows package: CPack makes, from the windows preset's build, one .zip holding at its top every
# .exe of the build, the licence and a Chinese read-me that Windows editors show (UTF-8 with its
# byte-order mark, CRLF line ends), that names each program and says how to start vandrel beside its
# catalogue, from cmd, PowerShell and Windows Terminal. The vandrel.exe of the package, unpacked into a catalogue's folder and run there under wine
# through a pipe, keeps a book typed.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine iconv cpack
windows_build=$(realpath "$1")
source_tree=$(realpath "$2")
version=$3
[[ -f $windows_build/CPackConfig.cmake ]] || { echo "FAIL: $windows_build is not configured"; exit 1; }

begin

cpack --config "$windows_build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the zip"; finish "windows package"; }
zip="$work/out/vandrel-$version-win64.zip"
[[ -f $zip ]] || { ls "$work/out"; fail "no vandrel-$version-win64.zip"; finish "windows package"; }
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "the zip cannot be unpacked"
top="$work/unpacked"
# Unpacked into a folder, the programs stand in it: no folder of their own, no bin\.
folders=$(find "$top" -mindepth 1 -type d)
[[ -z $folders ]] || fail "the zip holds folders: $folders"

readme="$top/README.txt"
[[ $(head -c 3 "$readme" | od -A n -t x1 | tr -d ' ') == efbbbf ]] || fail "README.txt does not begin with the UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "README.txt is not UTF-8"
for text in "$readme" "$top/LICENSE.txt"; do
    # Every line ends in CRLF: as many lines end in CR as there are line ends.
    [[ $(tr -cd '\n' <"$text" | wc -c) == $(grep -c $'\r$' "$text") && $(tr -cd '\n' <"$text" | wc -c) -gt 0 ]] ||
        fail "${text##*/}: not every line ends in CRLF"
done
cmp -s <(tr -d '\r' <"$top/LICENSE.txt") "$source_tree/LICENSE" || fail "LICENSE.txt is not the licence"
[[ $(tr -d '\r' <"$readme") == *"$version"* ]] || fail "README.txt does not give the version"
# What the read-me must tell: three steps to start vandrel beside bookinformation, the console's width,
# the password, the spreadsheet.
said=$(tr -d '\r' <"$readme")
for words in $'\n1. ' $'\n2. ' $'\n3. ' "双击这个文件夹中的 vandrel.exe" "bookinformation" "120 列" \
             "vandrel-passwd.exe" "默认密码 123456" "电子表格" "vandrel-csv"; do
    [[ $said == *"$words"* ]] || fail "README.txt does not say \"${words//$'\n'/}\""
done
# Today's Windows: cmd and PowerShell (which runs a program of the current folder only as .\name, and whose
# > writes UTF-16), Windows Terminal's width, a downloaded zip, the lock files, a desktop shortcut.
for words in "cd /d " "PowerShell" $'\n  .\\vandrel\n' ".\\vandrel-csv --encoding gbk export 图书.csv" "不要用 >" "UTF-16" \
             "Windows 终端" "启动大小" "Windows 控制台主机" "SmartScreen" "解除锁定" "bookinformation.lock" \
             "vandrel.passwd.lock" "桌面快捷方式" "起始位置"; do
    [[ $said == *"$words"* ]] || fail "README.txt does not say \"${words//$'\n'/}\""
done
[[ -f $top/vandrel-csv.exe ]] || fail "vandrel-csv.exe is missing from the top of the zip"
[[ $said == *"vandrel-csv --encoding gbk export"* ]] || fail "README.txt does not say how to export for a spreadsheet"

built=()
for program in "$windows_build"/*.exe; do built+=("$(basename "$program")"); done
((${#built[@]} >= 5)) || fail "the build holds only ${built[*]}"
for program in "${built[@]}"; do
    [[ -f $top/$program ]] || fail "$program is missing from the top of the zip"
    grep -q "^  ${program//./\\.} " "$readme" || fail "README.txt does not name $program"
done
packed=("$top"/*.exe)
((${#packed[@]} == ${#built[@]})) || fail "the zip holds ${#packed[@]} programs, the build ${#built[@]}"
[[ $(ls -A "$top" | wc -l) == $((${#built[@]} + 2)) ]] || fail "the zip holds more than the programs, README.txt and LICENSE.txt: $(ls -A "$top")"

# The packaged (stripped) program still runs in the folder it was unpacked into: a book typed through a
# pipe is saved beside it.
folder="$top"
input=$(printf '123456' && printf '11\n红楼梦 曹雪芹 5 人民文学 1982 9.5\n2k' | iconv -f UTF-8 -t GBK)
(cd "$folder" && printf '%s' "$input" | timeout 120 wine "$top/vandrel.exe" >"$work/vandrel.out" 2>/dev/null)
status=$?
[[ $status == 0 ]] || fail "the packaged vandrel.exe ended with status $status"
[[ $(stat -c %s "$folder/bookinformation" 2>/dev/null) == 112 ]] || fail "the packaged vandrel.exe did not save the book"

finish "windows package"

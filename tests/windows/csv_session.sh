#!/usr/bin/env bash
# vandrel-csv.exe under wine gives what the Linux vandrel-csv gives for the same files and arguments: the
# same data file and CSV bytes, the same lines on standard output and standard error, the same exit
# status. A catalogue goes out and comes back in byte for byte; each bad row is refused with the same line
# and nothing is imported; a catalogue held by a running vandrel.exe is refused.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
windows_build=$(realpath "$1")
linux_build=$(realpath "$2")
for program in vandrel-csv.exe vandrel.exe; do
    [[ -f $windows_build/$program ]] || { echo "FAIL: $windows_build/$program was not built"; exit 1; }
done

begin

# Runs the tool of both systems with the same arguments, each in its own copy of the folder `from` (or an
# empty one), and compares all they leave: statuses, both output streams and the files.
compare() {
    local name=$1 from=$2
    shift 2
    local case="$work/$name"
    mkdir -p "$case"
    for system in windows linux; do
        if [[ -n $from ]]; then cp -r "$from" "$case/$system"; else mkdir "$case/$system"; fi
    done
    (cd "$case/linux" && LC_ALL=C "$linux_build/vandrel-csv" "$@" >../linux.out 2>../linux.err </dev/null
     echo $? >../linux.status)
    (cd "$case/windows" && wine "$windows_build/vandrel-csv.exe" "$@" >../windows.out 2>../windows.err </dev/null
     echo $? >../windows.status)
    cmp -s "$case/linux.status" "$case/windows.status" ||
        fail "$name: exit status $(cat "$case/windows.status") on Windows, $(cat "$case/linux.status") on Linux"
    cmp -s "$case/linux.out" "$case/windows.out" ||
        fail "$name: standard output differs: '$(iconv -f GBK -t UTF-8 "$case/windows.out")' on Windows," \
             "'$(iconv -f GBK -t UTF-8 "$case/linux.out")' on Linux"
    cmp -s "$case/linux.err" "$case/windows.err" ||
        fail "$name: standard error differs: '$(iconv -f GBK -t UTF-8 "$case/windows.err")' on Windows," \
             "'$(iconv -f GBK -t UTF-8 "$case/linux.err")' on Linux"
    [[ $(files_in "$case/windows") == "$(files_in "$case/linux")" ]] ||
        fail "$name: files on Windows: $(files_in "$case/windows"); on Linux: $(files_in "$case/linux")"
}

status_of() { cat "$work/$1/windows.status"; }

# --- the round trip ------------------------------------------------------------------------------------------
# A list as a spreadsheet writes it: a byte-order mark, CRLF, quoted fields with commas and quotes, Chinese
# at the edge of a field's 21 bytes, prices of every form.
start="$work/start"
mkdir -p "$start"
printf '\xef\xbb\xbf书名,作者,分类号,出版单位,出版时间,价格\r\n' >"$start/books.csv"
printf '红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n' >>"$start/books.csv"
printf '"Tea,""Rice""","A,B",-42,十个汉字十个汉字十个,2001-05,3.55e1\r\n' >>"$start/books.csv"
printf 'x,y,2147483647,p,t,.25\r\n' >>"$start/books.csv"

compare "import into an empty folder" "$start" import books.csv
[[ $(status_of "import into an empty folder") == 0 ]] || fail "the import was refused"
[[ $(stat -c %s "$work/import into an empty folder/windows/bookinformation" 2>/dev/null) == 336 ]] ||
    fail "the import did not store three books"

imported="$work/import into an empty folder/windows"
compare "export to a file" "$imported" export out.csv
compare "export as GBK" "$imported" export --encoding gbk out.csv
compare "export with a byte-order mark" "$imported" export --bom out.csv
compare "export to standard output" "$imported" export
# What was exported comes back as the same data file.
cp "$work/export to a file/windows/out.csv" "$imported/again.csv"
compare "import --replace of the export" "$imported" import --replace again.csv
cmp -s "$imported/bookinformation" "$work/import --replace of the export/windows/bookinformation" ||
    fail "the catalogue exported and imported again is not the same data file"
compare "import after the books there" "$imported" import books.csv
compare "import of books already there, on purpose" "$imported" import --allow-duplicates books.csv
[[ $(status_of "import of books already there, on purpose") == 0 ]] || fail "--allow-duplicates was refused"

# --- find -------------------------------------------------------------------------------------------------------
compare "find by initials" "$imported" find hlm
[[ $(status_of "find by initials") == 0 ]] || fail "find hlm found nothing"
compare "find by a publisher's initials, as GBK" "$imported" find --encoding gbk sghz
compare "find a book that is not there" "$imported" find xyz
[[ $(status_of "find a book that is not there") == 1 ]] || fail "find xyz did not end with status 1"

# --- bad rows -------------------------------------------------------------------------------------------------
# name, then the file's rows after the header. Each is refused whole with the same lines on both systems.
bad_cases=(
    "too few fields"              'a,b,1,p,t'
    "price not a number"          'a,b,1,p,t,ten'
    "class number not a number"   'a,b,1x,p,t,1'
    "class number out of range"   'a,b,2147483648,p,t,1'
    "title too long"              '十一个汉字十一个汉字十一,b,1,p,t,1'
    "a character GBK lacks"       'a😀,b,1,p,t,1'
    "a private-use character"     $'a\xee\x93\x86,b,1,p,t,1'
    "a quote out of place"        'a"b,b,1,p,t,1'
    "a quote never closed"        '"a,b,1,p,t,1'
    "a control character"         $'a\x01,b,1,p,t,1'
)
for ((k = 0; k < ${#bad_cases[@]}; k += 2)); do
    name=${bad_cases[k]}
    folder="$work/bad/$name"
    mkdir -p "$folder"
    cp "$imported/bookinformation" "$folder/"
    printf '书名,作者,分类号,出版单位,出版时间,价格\r\ngood,row,1,p,t,1\r\n%s\r\n' "${bad_cases[k + 1]}" >"$folder/bad.csv"
    compare "bad row: $name" "$folder" import bad.csv
    [[ $(status_of "bad row: $name") == 1 ]] || fail "bad row: $name: status $(status_of "bad row: $name"), not 1"
    cmp -s "$folder/bookinformation" "$work/bad row: $name/windows/bookinformation" ||
        fail "bad row: $name: the catalogue changed"
    [[ -s "$work/bad row: $name/windows.err" ]] || fail "bad row: $name: nothing said why"
done
compare "a file that is not there" "$imported" import missing.csv
compare "an unknown option" "$imported" export --frobnicate

# --- the lock against a running vandrel.exe -------------------------------------------------------------------
held="$work/held"
cp -r "$imported" "$held"
wine_pane vandrel "$held" 200x50 "$windows_build/vandrel.exe"
wait_for "请输入六位数密码：" 60 || fail "vandrel.exe did not reach its login; the screen: $(screen)"
before=$(sha256sum <"$held/bookinformation")
(cd "$held" && wine "$windows_build/vandrel-csv.exe" import books.csv >"$work/held.out" 2>"$work/held.err" </dev/null)
status=$?
[[ $status == 1 ]] || fail "an import beside a running vandrel.exe ended with status $status"
said=$(iconv -f GBK -t UTF-8 "$work/held.err")
[[ $said == *"已在另一个程序中打开；没有导入任何图书。"* ]] || fail "an import beside a running vandrel.exe said: '$said'"
[[ $(sha256sum <"$held/bookinformation") == "$before" ]] || fail "an import beside a running vandrel.exe changed the catalogue"

finish "vandrel-csv.exe"

#!/usr/bin/env bash
# Chinese file and folder names at the Windows tools under wine, in code page 936 as on a Chinese system:
# vandrel-csv.exe imports from, exports to and keeps its catalogue (--data) under Chinese names, in a
# folder with a Chinese name, as the Linux vandrel-csv does for the same files; every message shows a name
# as it was typed; an unknown option in Chinese is named as typed by the tools and the programs alike.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine iconv localedef
windows_build=$(realpath "$1")
linux_build=$(realpath "$2")
for program in vandrel-csv.exe vandrel-passwd.exe vandrel.exe; do
    [[ -f $windows_build/$program ]] || { echo "FAIL: $windows_build/$program was not built"; exit 1; }
done

begin

# A Chinese UTF-8 locale of the test's own: wine then gives the code page 936 and makes the Unix names of
# Chinese file names in UTF-8. Without one, C.UTF-8 (code page 1252) still makes the names.
wine_locale=(LC_ALL=C.UTF-8)
if own_locale zh_CN UTF-8; then
    wine_locale=(LOCPATH="$locale_path" LC_ALL=zh_CN.UTF-8)
else
    echo "note: no zh_CN.UTF-8 locale could be made; the names are tried in code page 1252"
fi

# run <folder> <program> [arguments...]: the tool under wine in that folder; its output streams and status in
# $work/run.out, run.err (as UTF-8) and run.status.
run() {
    local folder=$1 program=$2
    shift 2
    (cd "$folder" && env "${wine_locale[@]}" wine "$windows_build/$program" "$@" </dev/null >"$work/run.gbk" 2>"$work/run.errgbk"
     echo $? >"$work/run.status")
    iconv -f GBK -t UTF-8 "$work/run.gbk" >"$work/run.out" 2>/dev/null || echo "(no GBK)" >"$work/run.out"
    iconv -f GBK -t UTF-8 "$work/run.errgbk" >"$work/run.err" 2>/dev/null || echo "(no GBK)" >"$work/run.err"
}
# expect <what> <status> <standard output> <standard error>
expect() {
    local what=$1 status=$2 out=$3 err=$4
    [[ $(cat "$work/run.status") == "$status" ]] || fail "$what: status $(cat "$work/run.status"), not $status"
    [[ $(cat "$work/run.out") == "$out" ]] || fail "$what: said \"$(cat "$work/run.out")\", not \"$out\""
    [[ $(cat "$work/run.err") == "$err" ]] || fail "$what: said \"$(cat "$work/run.err")\" on standard error, not \"$err\""
}

folder="$work/张三的文件夹/图书"
mkdir -p "$folder" "$work/linux"
printf '\xef\xbb\xbf书名,作者,分类号,出版单位,出版时间,价格\r\n红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n活着,余华,7,作家出版社,1993,12\r\n' >"$folder/导入.csv"
cp "$folder/导入.csv" "$work/linux/in.csv"
(cd "$work/linux" && LC_ALL=C "$linux_build/vandrel-csv" import in.csv >/dev/null &&
    LC_ALL=C "$linux_build/vandrel-csv" export --encoding gbk >gbk.csv && LC_ALL=C "$linux_build/vandrel-csv" export >utf8.csv) ||
    fail "the Linux tool could not make the files to compare with"

# --- in and out under Chinese names, in a Chinese folder ---------------------------------------------------------
run "$folder" vandrel-csv.exe import 导入.csv
expect "import 导入.csv" 0 "已导入2本图书，目录中现有2本。" ""
cmp -s "$folder/bookinformation" "$work/linux/bookinformation" || fail "import 导入.csv: the catalogue is not the books of the file"

run "$folder" vandrel-csv.exe --encoding gbk export 图书.csv
expect "export 图书.csv" 0 "已把2本图书写入 图书.csv。" ""
cmp -s "$folder/图书.csv" "$work/linux/gbk.csv" || fail "export 图书.csv: not the CSV the Linux tool writes"

run "$folder" vandrel-csv.exe export 图.csv
expect "export 图.csv" 0 "已把2本图书写入 图.csv。" ""
cmp -s "$folder/图.csv" "$work/linux/utf8.csv" || fail "export 图.csv: not the CSV the Linux tool writes"

listing=$(cd "$folder" && LC_ALL=C.UTF-8 ls | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' bookinformation bookinformation.lock 图.csv 图书.csv 导入.csv | LC_ALL=C sort | tr '\n' ' ')
[[ $listing == "$expected" ]] || fail "the folder holds \"$listing\", not \"$expected\""

# --- the catalogue under a Chinese name in a Chinese folder (--data), relative and as a whole Windows path ---------
mkdir -p "$folder/目录"
run "$folder" vandrel-csv.exe import --data 目录/书库 导入.csv
expect "import --data 目录/书库" 0 "已导入2本图书，目录中现有2本。" ""
cmp -s "$folder/目录/书库" "$work/linux/bookinformation" || fail "import --data 目录/书库: the catalogue is not there"
[[ -e $folder/目录/书库.lock ]] || fail "import --data 目录/书库: no lock beside the catalogue"

whole=$(winepath -w "$folder/目录/书库" 2>/dev/null)
run "$work" vandrel-csv.exe export "--data=$whole" --encoding gbk -
expect "export --data=<the whole path>" 0 "$(iconv -f GBK -t UTF-8 "$work/linux/gbk.csv")" ""

run "$folder" vandrel-csv.exe export --data 目录/没有这个 出.csv
expect "export --data 目录/没有这个" 1 "" "vandrel-csv：找不到数据文件 目录/没有这个；没有导出任何图书。"

# --- names in messages -----------------------------------------------------------------------------------------
run "$folder" vandrel-csv.exe import 缺少.csv
expect "import 缺少.csv" 2 "" "vandrel-csv：找不到文件 缺少.csv"
run "$folder" vandrel-csv.exe --选项 export
expect "vandrel-csv --选项" 2 "" "vandrel-csv：不认识的选项 --选项（vandrel-csv --help 显示用法）"
run "$folder" vandrel-csv.exe export 图书.csv 多余
expect "vandrel-csv export 图书.csv 多余" 2 "" "vandrel-csv：多余的参数 多余（vandrel-csv --help 显示用法）"
run "$folder" vandrel-passwd.exe --选项
expect "vandrel-passwd --选项" 2 "" "vandrel-passwd：不认识的选项 --选项（vandrel-passwd --help 显示用法）"
run "$folder" vandrel.exe --选项
expect "vandrel --选项" 2 "" "vandrel：不认识的选项 --选项（用法：vandrel [--help] [--version]）"

# A name with a character GBK lacks: the file is made under its own name; the message shows '?' for it.
run "$folder" vandrel-csv.exe export 书目😀.csv
[[ $(cat "$work/run.status") == 0 ]] || fail "export 书目😀.csv: status $(cat "$work/run.status")"
cmp -s "$folder/书目😀.csv" "$work/linux/utf8.csv" || fail "export 书目😀.csv: the file was not made under its name"
[[ $(cat "$work/run.out") == "已把2本图书写入 书目"*".csv。" ]] || fail "export 书目😀.csv: said \"$(cat "$work/run.out")\""

# --- the programs' answers under wine -----------------------------------------------------------------------------
for program in vandrel ostrel pellory brinnet; do
    run "$folder" "$program.exe" --help
    [[ $(cat "$work/run.status") == 0 && $(head -1 "$work/run.out") == "用法：$program [--help] [--version]" ]] ||
        fail "$program.exe --help: status $(cat "$work/run.status"), \"$(head -1 "$work/run.out")\""
done

finish "names session"

#!/usr/bin/env bash
# vandrel-csv find at a real terminal (tmux): an aligned table of the six fields that fits the window,
# texts cut with '~' where a narrow window has no room for them; the CSV when an encoding is asked for;
# one line on standard error and status 1 when nothing is found. In a UTF-8 locale, with no locale set,
# and in a GBK terminal (GNU screen in tmux, the tool in a GBK locale, the text typed in GBK).
set -u
csv_tool=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need screen
have_gbk_locale || { echo "the locale $gbk_locale cannot be made"; exit 1; }

catalogue=$(cat <<'CSV'
书名,作者,分类号,出版单位,出版时间,价格
红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7
十个汉字的书名正好满,某某某某某某某某某某,-2147483648,中华人民共和国出版社,二〇〇一年五月一日,123456.25
西游记,吴承恩,4,人民文学出版社,1980年,25
Dream,Cao,6,Penguin,2012,9
CSV
)

# name | columns | locale | arguments after "find" | the pane's rows to the status line ('/' between rows)
cases=$(cat <<'TABLE'
cut-to-80-columns | 80 | C.UTF-8 | 出版社 | 书名          作者               分类号  出版单位      出版时间            价格/红楼梦        曹雪芹                  1  人民文学出~   1982年              59.7/十个汉字的~   某某某某某~   -2147483648  中华人民共~   二〇〇一年五~  123456.25/西游记        吴承恩                  4  人民文学出~   1980年                25/找到3本图书。/status=0
whole-at-120      | 120 | C      | rm     | 书名                  作者                       分类号  出版单位              出版时间                 价格/红楼梦                曹雪芹                          1  人民文学出版社        1982年                   59.7/十个汉字的书名正好满  某某某某某某某某某某  -2147483648  中华人民共和国出版社  二〇〇一年五月一日  123456.25/西游记                吴承恩                          4  人民文学出版社        1980年                     25/找到3本图书。/status=0
gbk-terminal      | 80 | gbk     | 楼梦   | 书名    作者    分类号  出版单位        出版时间  价格/红楼梦  曹雪芹       1  人民文学出版社  1982年    59.7/找到1本图书。/status=0
letters-and-initials | 80 | C.UTF-8 | dream | 书名   作者  分类号  出版单位  出版时间  价格/Dream  Cao        6  Penguin   2012         9/找到1本图书。/status=0
csv-when-asked    | 80 | C.UTF-8 | --encoding utf-8 xyj | 书名,作者,分类号,出版单位,出版时间,价格/西游记,吴承恩,4,人民文学出版社,1980年,25/status=0
nothing-found     | 80 | C.UTF-8 | zzz    | vandrel-csv：没有找到与“zzz”相符的图书。/status=1
TABLE
)

dir="$work/books"
mkdir -p "$dir"
printf '%s\n' "$catalogue" >"$dir/books.csv"
(cd "$dir" && "$csv_tool" import books.csv >/dev/null) || { echo "the catalogue could not be made"; exit 1; }

while IFS='|' read -r name columns locale arguments rows; do
    name=$(xargs <<<"$name") columns=$(xargs <<<"$columns") locale=$(xargs <<<"$locale")
    arguments=$(sed 's/^ //; s/ *$//' <<<"$arguments") rows=$(sed 's/^ //; s/ *$//' <<<"$rows")
    case_name=$name
    environment="LC_ALL=$locale"
    [[ $locale == gbk ]] && environment=$gbk_environment
    cat >"$work/$name.sh" <<SCRIPT
cd '$dir'
export $environment 2>/dev/null  # bash's own word on a locale it takes before LOCPATH is exported
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$work/$name.sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$work/$name.sanitizer"
'$csv_tool' find $arguments
echo status=\$?
sleep 60
SCRIPT
    if [[ $locale == gbk ]]; then
        # The text as a GBK shell hands it on: screen turns what the script holds in UTF-8 to GBK only when
        # it is typed, so the script is GBK itself.
        iconv -f UTF-8 -t GBK "$work/$name.sh" >"$work/$name.gbk.sh"
        mv "$work/$name.gbk.sh" "$work/$name.sh"
        printf 'startup_message off\nautodetach off\ndefencoding GBK\nvbell off\n' >"$work/$name.screenrc"
        tm new-session -d -x "$columns" -y 24 -s "$name" \
            "bash -c \"LC_ALL=C.UTF-8 screen -c '$work/$name.screenrc' -U bash '$work/$name.sh'\""
    else
        tm new-session -d -x "$columns" -y 24 -s "$name" "bash '$work/$name.sh'"
    fi
    await_text "$name" "status=" || { fail "the tool did not end: $shown"; continue; }
    now=$(tm capture-pane -p -t "$name" | sed 's/ *$//' | sed '/^$/d' | paste -sd/)
    [[ $now == "$rows" ]] || fail "the pane shows [$now], not [$rows]"
    if compgen -G "$work/$name.sanitizer*" >/dev/null; then fail "sanitizer report: $(cat "$work/$name".sanitizer*)"; fi
    tm kill-session -t "$name" 2>/dev/null
done <<<"$cases"
finish terminal_csv_find

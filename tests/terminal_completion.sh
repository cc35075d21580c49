#!/usr/bin/env bash
# Tab at a real terminal completes what is typed from the catalogue's live books, in a UTF-8 terminal
# (tmux) and in a GBK one (GNU screen in tmux, the program in a GBK locale). A table of cases at the
# searches: the keys typed at the prompt, the rows shown from the prompt down before Enter, the book the
# search then finds, and the bells rung. Then the entry and the change dialogue with Tab: what is stored.
set -u
program=$(realpath "$1")
csv_tool=$(realpath "$2")
source "$(dirname "$0")/terminal_prologue.sh"
need screen dash iconv od
have_gbk_locale || { echo "the locale $gbk_locale cannot be made"; exit 1; }

menu_item="8.退出系统"

# The catalogue of every run; the last book is deleted after the import.
catalogue=$(cat <<'CSV'
书名,作者,分类号,出版单位,出版时间,价格
红楼梦,曹雪芹,1,人民文学,1982,30
红楼梦魇,张爱玲,2,皇冠,1977,20
红岩,罗广斌,3,中国青年,1961,15
西游记,吴承恩,4,人民文学,1980,25
西游记,吴承恩,5,中华书局,1990,28
Dream,Cao,6,Penguin,2012,9
Dreams,Freud,7,Penguin,2010,8
水浒传,施耐庵,8,人民文学,1975,30
CSV
)

# name | locales | menu key | keys | rows from the prompt down before Enter ('/' between rows) | the title
# of the book found, or "-" for none | bells
# Keys: t:TEXT types the text, anything else is a tmux key name.
cases=$(cat <<'TABLE'
one-candidate            | utf8 gbk | 3 | t:西 Tab             | 请输入书名:西游记 | 西游记 | 0
several-common-prefix    | utf8 gbk | 3 | t:红楼 Tab           | 请输入书名:红楼梦 | 红楼梦 | 0
list-on-the-second-tab   | utf8 gbk | 3 | t:红 Tab Tab t:岩    | 请输入书名:红/红楼梦    红楼梦魇  红岩/请输入书名:红岩 | 红岩 | 1
grown-then-listed        | utf8     | 3 | t:D Tab Tab t:s Tab  | 请输入书名:Dream/Dream   Dreams/请输入书名:Dreams | Dreams | 1
no-candidate             | utf8 gbk | 3 | t:三 Tab             | 请输入书名:三 | - | 1
deleted-book-no-candidate | utf8 gbk | 3 | t:水 Tab            | 请输入书名:水 | - | 1
an-author                | utf8 gbk | 4 | t:吴 Tab             | 请输入作者名:吴承恩 | 西游记 | 0
empty-line-lists-each-once | utf8 gbk | 4 | Tab Tab t:C Tab    | 请输入作者名:/Cao     Freud   曹雪芹  罗广斌  吴承恩  张爱玲/请输入作者名:Cao | Dream | 1
whole-line-wherever-the-cursor | utf8 | 3 | t:红楼 Home Tab t:X | 请输入书名:红楼梦X | - | 0
a-part-of-the-title      | utf8 gbk | 3 | t:楼梦 Tab           | 请输入书名:红楼梦 | 红楼梦 | 0
initials-of-the-title    | utf8 gbk | 3 | t:hlm Tab            | 请输入书名:红楼梦 | 红楼梦 | 0
initials-of-one-title-twice | utf8 gbk | 3 | t:xyj Tab          | 请输入书名:西游记 | 西游记 | 0
initials-of-an-author    | utf8 gbk | 4 | t:cxq Tab            | 请输入作者名:曹雪芹 | 红楼梦 | 0
initials-listed-on-the-second-tab | utf8 gbk | 3 | t:y Tab Tab BSpace t:红岩 | 请输入书名:y/红楼梦魇  红岩      西游记/请输入书名:红岩 | 红岩 | 1
TABLE
)

# A key at a time, as typed: a Tab never arrives glued to the text before it.
key_gap=0.15

# The pane's rows from the first that begins with $2 on, trailing blanks cut, '/' between them.
rows_from() { tm capture-pane -p -t "$1" | sed 's/ *$//' | sed -n "/^$2/,\$p" | sed '/^$/d' | paste -sd/; }

bells_in() { tr -cd '\a' <"$1" | wc -c; }

# The field of record `slot` (1-based) as stored, in hex up to its zero byte; and what a text gives.
field_offsets=(0 0 22 44 48 70 96)
stored_text() {
    od -An -tx1 -j $((112 * ($2 - 1) + ${field_offsets[$3]})) -N 22 "$1" | tr -s ' \n' ' ' | sed 's/ 00.*//; s/^ //'
}
gbk_hex() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# vandrel in a pane, on a fresh copy of the catalogue, in a UTF-8 (utf8) or a GBK (gbk) terminal, logged in.
open_catalogue() {
    local name=$1 dir="$work/$1"
    mkdir -p "$dir"
    printf '%s\n' "$catalogue" >"$dir/books.csv"
    (cd "$dir" && "$csv_tool" import books.csv >/dev/null) || fail "the catalogue could not be made"
    printf '\0' | dd of="$dir/bookinformation" bs=1 seek=$((112 * 7 + 104)) conv=notrunc status=none
    start_program "$name" "$2" 120x50
    tm pipe-pane -t "$name" "cat > '$dir/screen.bytes'"
    await_text "$name" "请输入六位数密码" 100 || { fail "the login did not come"; return 1; }
    send_keys "$name" t:123456
    await_text "$name" "$menu_item" 100 || { fail "the menu did not come"; return 1; }
}

run_searches() {
    local run=$1 dir="$work/$1"
    local name locales key keys rows found bells prompt before now
    while IFS='|' read -r name locales key keys rows found bells; do
        name=$(xargs <<<"$name")
        [[ " $(xargs <<<"$locales") " == *" ${run%%-*} "* ]] || continue
        case_name="$run: $name"
        key=$(xargs <<<"$key") rows=$(sed 's/^ //; s/ *$//' <<<"$rows") found=$(xargs <<<"$found") bells=$(xargs <<<"$bells")
        if [[ $key == 3 ]]; then prompt="请输入书名:"; else prompt="请输入作者名:"; fi
        send_keys "$run" "$key"
        await_text "$run" "$prompt" || { fail "the search did not ask"; return; }
        before=$(bells_in "$dir/screen.bytes")
        # shellcheck disable=SC2086
        send_keys "$run" $keys
        sleep 0.4
        now=$(rows_from "$run" "$prompt")
        [[ $now == "$rows" ]] || fail "the screen shows [$now], not [$rows]"
        (($(bells_in "$dir/screen.bytes") - before == bells)) ||
            fail "$(($(bells_in "$dir/screen.bytes") - before)) bells rang, not $bells"
        send_keys "$run" Enter
        await_text "$run" "请按任意键继续" || { fail "the search did not answer"; return; }
        if [[ $found == - ]]; then
            [[ $shown == *"没有找到该书籍"* ]] || fail "a book was found: $(grep '^书名' <<<"$shown")"
        else
            [[ $(grep '^书名:' <<<"$shown") == "书名:$found" ]] || fail "found [$(grep '^书名:' <<<"$shown")], not [书名:$found]"
        fi
        send_keys "$run" x
        await_text "$run" "$menu_item" 100 || { fail "the menu did not come back"; return; }
    done <<<"$cases"
}

# A book entered with Tab at each text prompt, and Tab refused at a number; then the change dialogue
# finds a book by a completed title and completes its new publisher. What the data file holds after.
entry_and_change() {
    local run=$1 dir="$work/$1" before
    case_name="$run: entry"
    send_keys "$run" 1
    await_text "$run" "请输入录入的图书的数量:" || { fail "the entry did not ask"; return; }
    send_keys "$run" t:1 Enter
    before=$(bells_in "$dir/screen.bytes")
    send_keys "$run" t:红楼 Tab Enter t:曹 Tab Enter t:9 Tab Enter t:人 Tab Enter t:19 Tab Tab
    await_text "$run" "1961  1977  1980  1982  1990" || fail "the second Tab did not list the times (a deleted book's 1975 not among them): $shown"
    send_keys "$run" t:82 Enter t:5 Enter
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come back after the entry"; return; }
    # The class number's Tab and the time's first Tab ring; the list does not.
    (($(bells_in "$dir/screen.bytes") - before == 2)) || fail "$(($(bells_in "$dir/screen.bytes") - before)) bells rang, not 2"

    case_name="$run: change"
    send_keys "$run" 7
    await_text "$run" "请输入要更改的书名:" || { fail "the change dialogue did not ask"; return; }
    send_keys "$run" t:西 Tab Enter
    await_text "$run" "请选择需要修改的信息编号:" || { fail "the completed title found no book: $shown"; return; }
    send_keys "$run" t:4 Enter t:中 Tab t:华 Tab
    sleep 0.3
    [[ $(tm capture-pane -p -t "$run" | grep '^请输入现出版单位:' | sed 's/ *$//') == "请输入现出版单位:中华书局" ]] ||
        fail "the new publisher shows [$(tm capture-pane -p -t "$run" | grep '^请输入现出版单位:')]"
    send_keys "$run" Enter
    await_text "$run" "是否继续" || { fail "the change was not taken"; return; }
    send_keys "$run" t:0 Enter
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come back after the change"; return; }
    send_keys "$run" 8
    await_file "$dir/status" 100 || { fail "the farewell did not end the program"; return; }
    [[ $(cat "$dir/status") == 0 ]] || fail "the program ended with status $(cat "$dir/status")"

    local f want
    local -a entered=("" 红楼梦 曹雪芹 "" 人民文学 1982)
    for f in 1 2 4 5; do
        want=$(gbk_hex "${entered[f]}")
        [[ $(stored_text "$dir/bookinformation" 9 "$f") == "$want" ]] ||
            fail "entry: field $f stored as [$(stored_text "$dir/bookinformation" 9 "$f")], not ${entered[f]}"
    done
    [[ $(od -An -td4 -j $((112 * 8 + 44)) -N 4 "$dir/bookinformation" | tr -d ' ') == 9 ]] || fail "entry: the class number is not 9"
    [[ $(stored_text "$dir/bookinformation" 4 4) == "$(gbk_hex 中华书局)" ]] || fail "change: the first 西游记 has not the new publisher"
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$run" 2>/dev/null
}

for run in utf8-completion gbk-completion; do
    case_name=$run
    open_catalogue "$run" "${run%%-*}" || continue
    run_searches "$run"
    entry_and_change "$run"
done
finish terminal_completion

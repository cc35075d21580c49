#!/usr/bin/env bash
# vandrel as a person meets it in an ordinary window, in a UTF-8 terminal (tmux) and a GBK one (GNU screen
# in tmux, the program in a GBK locale), at 80x24 and 120x40: the welcome and the menu stand whole with no
# row wrapped, a listing of 30 and of 999 books pages a window-full at a time without leaving out or
# repeating a line, Esc (and Ctrl-D on an empty line) leads back to the menu from every dialogue with the
# books accepted kept, the password takes Backspace and the Enter after its sixth key, the up key walks
# the texts of the same kind of prompt, and a dumb terminal gets no escape byte at all, while one described
# only in the last folder of TERMINFO_DIRS gets its colours.
set -u
program=$(realpath "$1")
csv_tool=$(realpath "$2")
source "$(dirname "$0")/terminal_prologue.sh"
need screen dash iconv
have_gbk_locale || { echo "the locale $gbk_locale cannot be made:"; cat "$work/localedef.log"; exit 1; }

menu_item="8.退出系统"
page_prompt="空格键：下一屏"

# A catalogue of $2 books in folder $1: book k is titled 书k, by 作者k, class number k.
make_catalogue() {
    local dir=$1 books=$2
    mkdir -p "$dir"
    { echo '书名,作者,分类号,出版单位,出版时间,价格'
      for ((k = 1; k <= books; k++)); do echo "书$k,作者$k,$k,出版$k,2001,$k.5"; done
    } >"$dir/books.csv"
    (cd "$dir" && LC_ALL=C.UTF-8 "$csv_tool" import --replace books.csv >/dev/null) || fail "the catalogue of $books books was not made"
}

# The listing's lines of that catalogue, as key 2 shows them: seven for each book.
listing_lines() {
    local books=$1 k
    for ((k = 1; k <= books; k++)); do
        printf '书名:书%d\n作者:作者%d\n分类号:%d\n出版单位:出版%d\n出版时间:2001\n价格:%d.500000\n\n' $k $k $k $k $k
    done
}

log_in() {
    await_text "$1" "请输入六位数密码" 100 || { fail "the login did not come"; return 1; }
    send_keys "$1" t:123456
    await_text "$1" "$menu_item" 100 || { fail "the menu did not come"; return 1; }
}

# The pane's rows, trailing blanks cut.
rows_of() { tm capture-pane -p -t "$1" | sed 's/ *$//'; }

# The books the catalogue of folder $1 holds now, one "title,author,class,press,time,price" line each.
catalogue_of() { (cd "$work/$1" && rm -f out.csv && LC_ALL=C.UTF-8 "$csv_tool" export out.csv >/dev/null && tail -n +2 out.csv); }

# The welcome and the menu stand whole: each row of the greeting and of the menu within the window (the
# greeting on one row, every item on a row of its own, the rule as wide as the window or 120), and at
# 120 columns the layout of old.
check_layout() {
    local name=$1 columns=$2 rows=$3
    await_text "$name" "统" 100 || { fail "the greeting did not come"; return; }
    local greeting
    greeting=$(grep '欢' <<<"$shown")
    [[ $greeting == *统* ]] || fail "the greeting wraps: [$greeting]"
    log_in "$name" || return
    shown=$(rows_of "$name")
    local rule_width=$((columns < 120 ? columns - 1 : 120))
    [[ $(sed -n 1p <<<"$shown") == "$(printf "%${rule_width}s" '' | tr ' ' '*')" ]] ||
        fail "the menu's top row is not a rule of $rule_width: [$(sed -n 1p <<<"$shown")]"
    [[ $(sed -n 2p <<<"$shown") == *图*书*信*息*管*理*系*统* ]] || fail "the title does not stand on one row"
    local item
    for item in 1.录入图书信息 2.浏览图书信息 3.按书名查询 4.按作者名查询 5.按编号排序 6.图书信息的删除 7.图书信息的修改 8.退出系统; do
        grep -q "^ *$item\$" <<<"$shown" || fail "the item $item is not whole on a row"
    done
    (($(grep -c '^\*\*\*' <<<"$shown") == 2)) || fail "the menu has not both rules on the screen"
    if ((columns >= 120)); then
        [[ $(sed -n 4p <<<"$shown") == "$(printf '%48s' '') 请按键 1-7 选择实现功能" ]] ||
            fail "at 120 columns the prompt is not where it always was"
    fi
}

# The rows 1 to rows-1 of the pane are the listing's lines from line $2 on (1-based), the last row the
# pager's prompt.
check_page() {
    local name=$1 from=$2 rows=$3 lines=$4 what=$5
    local want got
    want=$(sed -n "${from},$((from + rows - 2))p" "$lines")
    for _ in $(seq 50); do
        got=$(rows_of "$name" | head -n $((rows - 1)))
        [[ $got == "$want" && $(rows_of "$name" | sed -n "${rows}p") == *"$page_prompt"* ]] && return 0
        sleep 0.1
    done
    fail "$what: the window shows [$(head -3 <<<"$got")...], not the lines from $from on [$(head -3 <<<"$want")...]"
}

# Key 2 with $3 books: the first window-full, then Space, Enter and Down one at a time, then q straight to
# the end and the pause.
check_listing() {
    local name=$1 rows=$2 books=$3
    local lines="$work/$name/lines"
    listing_lines "$books" >"$lines"
    send_keys "$name" 2
    local top=1 page=$((rows - 1))
    check_page "$name" $top "$rows" "$lines" "the first window-full"
    send_keys "$name" Space
    top=$((top + page))
    check_page "$name" $top "$rows" "$lines" "after Space"
    send_keys "$name" Enter
    top=$((top + 1))
    check_page "$name" $top "$rows" "$lines" "after Enter"
    send_keys "$name" Down
    top=$((top + 1))
    check_page "$name" $top "$rows" "$lines" "after Down"
    send_keys "$name" Space
    top=$((top + page))
    check_page "$name" $top "$rows" "$lines" "after a second Space"
    send_keys "$name" q
    await_text "$name" "请按任意键继续" 100 || fail "q did not lead to the pause"
    local last
    last=$(rows_of "$name" | grep -v '^$' | tail -2 | head -1)
    [[ $last == "价格:$books.500000" ]] || fail "the listing does not end with the last book: [$last]"
    [[ $(rows_of "$name") != *"$page_prompt"* ]] || fail "a pager prompt stays on the screen"
    send_keys "$name" k
    await_text "$name" "$menu_item" 50 || fail "the pause did not lead back to the menu"
}

end_program() {
    send_keys "$1" 8
    await_file "$work/$1/status" 100 || fail "the farewell did not end the program"
    [[ $(cat "$work/$1/status" 2>/dev/null) == 0 ]] || fail "the program did not end with status 0"
    check_no_sanitizer_report "$work/$1"
    tm kill-session -t "$1" 2>/dev/null
}

# --- the window's size: welcome, menu, listing -----------------------------------------------------------------

for locale in utf8 gbk; do
    for size in 80x24 120x40; do
        columns=${size%x*} rows=${size#*x}
        case_name="layout-$locale-$size"
        make_catalogue "$work/$case_name" 30
        start_program "$case_name" $locale "$size"
        check_layout "$case_name" "$columns" "$rows"
        check_listing "$case_name" "$rows" 30
        end_program "$case_name"
    done
done

# A resize at the menu lays the menu out for the new size.
case_name=layout-resize
make_catalogue "$work/$case_name" 0
start_program "$case_name" utf8 120x40
log_in "$case_name"
tm resize-window -t "$case_name" -x 80 -y 24
for _ in $(seq 50); do [[ $(rows_of "$case_name" | sed -n 1p) == "$(printf '%79s' '' | tr ' ' '*')" ]] && break; sleep 0.1; done
[[ $(rows_of "$case_name" | sed -n 1p) == "$(printf '%79s' '' | tr ' ' '*')" ]] || fail "the menu was not drawn for 80 columns"
[[ $(rows_of "$case_name") == *"$menu_item"* ]] || fail "the menu is not on the screen after the resize"
end_program "$case_name"

# --- 999 books ------------------------------------------------------------------------------------------------------

for locale in utf8 gbk; do
    case_name="listing-999-$locale"
    make_catalogue "$work/$case_name" 999
    start_program "$case_name" $locale 80x24
    log_in "$case_name" && check_listing "$case_name" 24 999
    end_program "$case_name"
done

# --- Esc and Ctrl-D back to the menu -------------------------------------------------------------------------------

# Sends the keys, then waits for the menu: the dialogue is left.
back_with() {
    local name=$1 what=$2
    shift 2
    send_keys "$name" "$@"
    sleep 0.3
    await_text "$name" "$menu_item" 50 || fail "$what did not lead back to the menu"
}

for locale in utf8 gbk; do
    case_name="back-$locale"
    make_catalogue "$work/$case_name" 2
    start_program "$case_name" $locale 80x24
    log_in "$case_name" || continue
    key_gap=0.05
    # Entry: of three books, one whole, one half-typed: the whole one is kept and saved.
    back_with "$case_name" "Esc amid an entry" 1 t:3 Enter t:新书 Enter t:某人 Enter t:5 Enter t:某社 Enter t:2020 Enter \
        t:3.5 Enter t:半本 Enter t:谁 Escape
    [[ $(catalogue_of "$case_name") == *"新书,某人,5,某社,2020,3.5"* ]] || fail "the whole book of the entry was not saved"
    [[ $(catalogue_of "$case_name") != *半本* ]] || fail "the half-typed book was saved"
    (($(catalogue_of "$case_name" | wc -l) == 3)) || fail "the catalogue does not hold three books after the entry"
    # The searches, at their prompt, and Ctrl-D on an empty line; Ctrl-D amid a text deletes under the cursor.
    back_with "$case_name" "Esc at the title search" 3 t:书 Escape
    back_with "$case_name" "Ctrl-D at the author search" 4 t:作 BSpace C-d
    # Sort's pause.
    send_keys "$case_name" 5
    await_text "$case_name" "请按任意键继续" 50 || fail "the sort did not pause"
    back_with "$case_name" "Esc at the sort's pause" Escape
    # Deletion: one book confirmed, then Esc at the next question.
    back_with "$case_name" "Esc amid the deletion" 6 t:1 t:书1 Enter t:1 Enter hex:1b
    [[ $(catalogue_of "$case_name") != *"书1,作者1"* ]] || fail "the confirmed deletion was not saved"
    (($(catalogue_of "$case_name" | wc -l) == 2)) || fail "the deletion took more than the book confirmed"
    # Modification: the price changed, then Esc amid the next change.
    back_with "$case_name" "Esc amid the modification" 7 t:书2 Enter t:6 Enter t:9.5 Enter t:1 Enter t:2 Enter t:换人 Escape
    [[ $(catalogue_of "$case_name") == *"书2,作者2,2,出版2,2001,9.5"* ]] || fail "the change made before Esc was not saved"
    [[ $(catalogue_of "$case_name") != *换人* ]] || fail "the half-typed change was saved"
    key_gap=0
    end_program "$case_name"
done

# --- the password at a terminal ----------------------------------------------------------------------------------------

for locale in utf8 gbk; do
    case_name="password-$locale"
    make_catalogue "$work/$case_name" 0
    start_program "$case_name" $locale 80x24
    await_text "$case_name" "请输入六位数密码" 100 || { fail "the login did not come"; continue; }
    key_gap=0.05
    send_keys "$case_name" t:111111 Enter
    await_text "$case_name" "密码错误" 50 || fail "the wrong password was not refused"
    sleep 0.5
    (($(rows_of "$case_name" | grep -c "密码错误") == 1)) || fail "the Enter after six keys was a second attempt"
    send_keys "$case_name" t:1239 BSpace
    await_text "$case_name" "     ***" 30
    [[ $(rows_of "$case_name" | sed -n 4p) == "     ***" ]] || fail "Backspace did not take back its star: [$(rows_of "$case_name" | sed -n 4p)]"
    send_keys "$case_name" t:456
    await_text "$case_name" "$menu_item" 50 || fail "the password mended with Backspace was not taken"
    key_gap=0
    end_program "$case_name"
done

# --- the up key walks the texts of its own kind of prompt ---------------------------------------------------------------

for locale in utf8 gbk; do
    case_name="history-$locale"
    make_catalogue "$work/$case_name" 0
    start_program "$case_name" $locale 80x24
    log_in "$case_name" || continue
    key_gap=0.05
    send_keys "$case_name" 1 t:1 Enter t:红楼梦 Enter t:曹雪芹 Enter t:5 Enter t:某社 Enter t:1982 Enter t:59.5 Enter
    await_text "$case_name" "$menu_item" 50 || fail "the entry did not end"
    send_keys "$case_name" 3 Up
    await_text "$case_name" "请输入书名:红楼梦" 30 || fail "Up at the title search did not bring back the title: $(rows_of "$case_name" | head -1)"
    back_with "$case_name" "Esc at the title search" Escape
    send_keys "$case_name" 4 Up
    await_text "$case_name" "请输入作者名:曹雪芹" 30 || fail "Up at the author search did not bring back the author: $(rows_of "$case_name" | head -1)"
    back_with "$case_name" "Esc at the author search" Escape
    send_keys "$case_name" 7 t:红楼梦 Enter t:6 Enter Up
    await_text "$case_name" "请输入现价格:59.5" 30 || fail "Up at a price did not bring back the price: $(rows_of "$case_name" | tail -3)"
    back_with "$case_name" "Esc at the price" Escape
    key_gap=0
    end_program "$case_name"
done

# --- a dumb terminal --------------------------------------------------------------------------------------------------

# Logs in, lists the books and leaves, the pane's bytes recorded in the case's folder. $1 the case, $2 what
# fails when the listing does not come, then the settings the program runs with.
list_recorded() {
    local name=$1 missing=$2
    shift 2
    make_catalogue "$work/$name" 3
    start_program "$name" utf8 80x24 "$@"
    tm pipe-pane -o -t "$name" "cat > '$work/$name/bytes'"
    log_in "$name"
    send_keys "$name" 2
    await_text "$name" "请按任意键继续" 50 || fail "$missing"
    send_keys "$name" k
    sleep 0.5
    end_program "$name"
    sleep 0.5
}

case_name=dumb
list_recorded "$case_name" "the dumb terminal's listing did not come" TERM=dumb
[[ -s $work/$case_name/bytes ]] || fail "nothing was recorded of the dumb terminal"
if grep -q $'\x1b' "$work/$case_name/bytes"; then
    fail "escape bytes went to a dumb terminal: $(grep -ao $'\x1b.\{0,6\}' "$work/$case_name/bytes" | head -5 | od -c | head -5)"
fi

# A terminal whose description is only in the last folder TERMINFO_DIRS names is no dumb one: it gets its
# colours.
case_name=described_last
entry=$(ls /etc/terminfo/s/screen /lib/terminfo/s/screen /usr/share/terminfo/s/screen /usr/lib/terminfo/s/screen 2>/dev/null | head -1)
if [[ -n $entry ]]; then
    mkdir -p "$work/described/v"
    cp "$entry" "$work/described/v/vandrel-pane"
    list_recorded "$case_name" "the listing of a terminal described in the last folder did not come" \
        TERM=vandrel-pane "TERMINFO_DIRS=$work/nowhere:$work/described"
    grep -q $'\x1b\[' "$work/$case_name/bytes" ||
        fail "a terminal described in the last folder of TERMINFO_DIRS was taken as a dumb one"
else
    echo "no terminfo entry of screen: a terminal described in the last folder of TERMINFO_DIRS is not checked"
fi

finish "terminal first minute"

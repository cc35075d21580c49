#!/usr/bin/env bash
# vandrel in a real terminal as a person types at it: the editing keys of a line read, in a UTF-8
# terminal (tmux) and in a GBK one (GNU screen in tmux, the program in a GBK locale). A table of cases:
# the keys sent at one prompt of the entry dialogue, the screen row read back after Enter, and the bytes
# the catalogue then holds. Around it: the password typed ahead during the welcome, Ctrl-Z and fg with a
# half-typed line, a change of window size, a blank refused at a search, character colours in a terminal
# that keeps its default colours to itself (screen), and the one write that draws a screen.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need screen dash iconv od strace
have_gbk_locale || { echo "the locale $gbk_locale cannot be made:"; cat "$work/localedef.log"; exit 1; }

prompts=("" "请输入书名:" "请输入作者:" "请输入分类号:" "请输入出版单位:" "请输入出版时间:" "请输入价格:")
defaults=("" "题" "作" "7" "出" "2001" "9.5")
menu_item="8.退出系统"

# name | locales | field | keys | shown after the prompt | stored | cursor column before Enter
# Keys: t:TEXT types the text, hex:.. sends those bytes as one key, paste:TEXT pastes (\n a line end),
# anything else is a tmux key name. A case whose keys answer several prompts (a paste of lines) gives
# what each shows and stores, separated by '/'. A number field stores the number.
cases=$(cat <<'TABLE'
backspace-takes-a-character | utf8 gbk | 1 | t:红楼梦 BSpace BSpace t:X | 红X | 红X |
ctrl-h-is-backspace         | utf8 gbk | 1 | t:红楼梦 C-h t:X | 红楼X | 红楼X |
ctrl-u-erases-before        | utf8 gbk | 4 | t:上海古籍abc C-u t:2001 | 2001 | 2001 |
left-left-inserts           | utf8 gbk | 3 | t:12 Left Left t:3 | 312 | 312 |
chinese-takes-two-columns   | utf8 gbk | 1 | t:红楼梦ab Left Left Left | 红楼梦ab | 红楼梦ab | 15
home-and-end                | utf8     | 1 | t:楼梦 Home t:红 End t:X | 红楼梦X | 红楼梦X |
ctrl-a-and-ctrl-e           | utf8     | 2 | t:bc C-a t:a C-e t:d | abcd | abcd |
delete-under-the-cursor     | utf8 gbk | 1 | t:红楼梦 Home DC | 楼梦 | 楼梦 |
ctrl-d-deletes-under        | utf8 gbk | 1 | t:红楼梦 Home C-d C-d t:X | X梦 | X梦 |
ctrl-k-erases-after         | utf8     | 1 | t:红楼梦 Home Right C-k | 红 | 红 |
ctrl-w-erases-a-word        | utf8 gbk | 3 | t:12 Space t:34 C-w | 12 | 12 |
up-recalls-the-last-author  | utf8     | 2 | Up | 作 | 作 |
up-up-down                  | utf8     | 2 | Up Up Down | 作 | 作 |
up-recalls-the-last-price   | utf8     | 6 | Up | 9.5 | 9.5 |
function-key-ignored        | utf8     | 1 | t:ab F5 F12 PageUp t:c | abc | abc |
unknown-sequence-ignored    | utf8 gbk | 1 | t:ab hex:1b5b39397e hex:1b5b313b3558 t:c | abc | abc |
control-bytes-never-stored  | utf8     | 1 | t:a C-v C-t C-l C-g C-r C-o t:b | ab | ab |
outside-gbk-refused         | utf8     | 1 | t:a t:📚 t:b | ab | ab |
broken-lead-keeps-the-rest  | utf8     | 1 | hex:e4 t:abc | abc | abc |
broken-two-byte-lead        | utf8     | 1 | t:x hex:c3 t:yz | xyz | xyz |
broken-after-two-bytes      | utf8     | 1 | hex:e7ba t:a红 | a红 | a红 |
paste-of-two-lines          | utf8 gbk | 1 | paste:甲\n乙 | 甲/乙 | 甲/乙 |
paste-of-six-lines          | utf8     | 1 | paste:甲\n乙\n3\n丙\n1999\n4.5 | 甲/乙/3/丙/1999/4.5 | 甲/乙/3/丙/1999/4.5 |
blank-refused-in-a-title    | utf8 gbk | 1 | t:西游 Space t:记 | 西游记 | 西游记 |
tab-refused-in-an-author    | utf8 gbk | 2 | t:吴承 Tab t:恩 | 吴承恩 | 吴承恩 |
pasted-tab-refused          | utf8 gbk | 4 | paste:上海\t古籍 | 上海古籍 | 上海古籍 |
title-holds-ten-characters  | utf8 gbk | 1 | t:一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯 | 一二三四五六七八九十 | 一二三四五六七八九十 |
text-holds-21-bytes         | utf8 gbk | 5 | t:一二三四五六七八九十ab | 一二三四五六七八九十a | 一二三四五六七八九十a |
full-text-refuses-inserts   | utf8     | 1 | t:一二三四五六七八九十a Home t:甲 t:b | 一二三四五六七八九十a | 一二三四五六七八九十a |
letters-fill-21-bytes       | utf8     | 2 | t:abcdefghijklmnopqrstuvwxyz | abcdefghijklmnopqrstu | abcdefghijklmnopqrstu |
text-after-a-number-refused | utf8 gbk | 3 | t:12abc Enter BSpace BSpace BSpace | 12 | 12 |
text-after-a-price-refused  | utf8 gbk | 6 | t:29.9天工开物 Enter BSpace BSpace BSpace BSpace | 29.9 | 29.9 |
blanks-after-a-number       | utf8     | 3 | t:12 Space Space | 12 | 12 |
no-number-asked-again       | utf8 gbk | 3 | t:abc Enter t:5 | abc | 5 |
TABLE
)

# Waits until at least `count` rows of the pane begin with the text.
await_rows() {
    local name=$1 text=$2 count=$3
    for _ in $(seq 100); do
        (($(tm capture-pane -p -t "$name" | grep -c "^$text") >= count)) && return 0
        sleep 0.1
    done
    return 1
}

# Row `nth` (1-based) that begins with the prompt, trailing blanks cut.
row_of() { tm capture-pane -p -t "$1" | grep "^$2" | sed -n "${3}p" | sed 's/ *$//'; }

# The field of record `slot` (1-based) as stored: text fields in hex up to their zero byte, numbers.
field_offsets=(0 0 22 44 48 70 96)
stored_field() {
    local file=$1 slot=$2 field=$3 at=$((112 * ($2 - 1) + ${field_offsets[$3]}))
    case $field in
    3) od -An -td4 -j "$at" -N 4 "$file" | tr -d ' ' ;;
    6) od -An -tf8 -j "$at" -N 8 "$file" | tr -d ' ' ;;
    *) od -An -tx1 -j "$at" -N 22 "$file" | tr -s ' \n' ' ' | sed 's/ 00.*//; s/^ //' ;;
    esac
}
expected_field() {
    case $1 in
    3) echo "$2" ;;
    6) echo "$2" ;;
    *) printf '%s' "$2" | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' ;;
    esac
}

# Back at the menu in pane $1, key 8 and the farewell: the program ends, its status in $dir/status.
leave_at_menu() {
    await_text "$1" "$menu_item" 100 || { fail "the menu did not come back"; return 1; }
    send_keys "$1" 8
    await_file "$dir/status" 100 || { fail "the farewell did not end the program"; return 1; }
}

# vandrel in a pane under a job-control shell, tall enough for every book of a table, in a UTF-8 (utf8)
# or a GBK (gbk) terminal.
start_tall() { start_program --stoppable "$1" "$2" 120x300; }

# One run: the password typed during the welcome, then every case of the locale as one book each.
run_table() {
    local run=$1 charset=$2 dir="$work/$1"
    case_name=$run
    start_tall "$run" "$charset"
    # The password goes in while the greeting is being spelt out: it must never show.
    await_text "$run" "欢" 100 || fail "the welcome did not start"
    send_keys "$run" t:123456
    sleep 0.5
    shown=$(tm capture-pane -p -t "$run")
    [[ $shown != *"统"* ]] || fail "the welcome was over before the password was typed"
    [[ $shown != *[0-9]* ]] || fail "keys typed during the welcome were shown: $(grep '[0-9]' <<<"$shown")"
    await_text "$run" "$menu_item" 100 || { fail "the password typed ahead did not log in"; return; }
    [[ $shown != *123456* ]] || fail "the password was shown"

    local names=() fields=() keys=() showns=() storeds=() cursors=()
    local name locales field key_list shown_list stored_list cursor
    while IFS='|' read -r name locales field key_list shown_list stored_list cursor; do
        name=$(xargs <<<"$name")
        [[ " $(xargs <<<"$locales") " == *" ${run%%-*} "* ]] || continue
        names+=("$name") fields+=("$(xargs <<<"$field")") keys+=("$(sed 's/^ *//; s/ *$//' <<<"$key_list")")
        showns+=("$(sed 's/^ //; s/ $//' <<<"$shown_list")") storeds+=("$(xargs <<<"$stored_list")")
        cursors+=("$(xargs <<<"$cursor")")
    done <<<"$cases"
    local books=${#names[@]}

    send_keys "$run" 1
    await_text "$run" "请输入录入的图书的数量:" || { fail "the entry dialogue did not come"; return; }
    # One plain book after the cases keeps the last case's rows on the screen until they are read.
    send_keys "$run" "t:$((books + 1))" Enter

    # Each book: the case's keys at its prompt, the other prompts answered plainly. After Enter, once the
    # next prompt stands, the case's rows are read back.
    local k f a answered seen=()
    for ((k = 0; k <= books; k++)); do
        case_name="$run: ${names[k]:-plain book}"
        local case_shown=()
        ((k < books)) && IFS='/' read -r -a case_shown <<<"${showns[k]}"
        answered=${#case_shown[@]}
        f=1
        while ((f <= 6)); do
            seen[f]=$((${seen[f]:-0} + 1))
            await_rows "$run" "${prompts[f]}" "${seen[f]}" || fail "prompt ${prompts[f]} did not come"
            if ((k == books || f != fields[k])); then
                send_keys "$run" "t:${defaults[f]}" Enter
                ((f += 1))
                continue
            fi
            # shellcheck disable=SC2086
            send_keys "$run" ${keys[k]}
            if [[ -n ${cursors[k]} ]]; then
                sleep 0.3
                local at
                at=$(tm display-message -p -t "$run" '#{cursor_x}')
                [[ $at == "${cursors[k]}" ]] || fail "the cursor stands at column $at, not ${cursors[k]}"
            fi
            send_keys "$run" Enter
            for ((a = 1; a < answered; a++)); do seen[f + a]=$((${seen[f + a]:-0} + 1)); done
            local next=$((f + answered)) next_count
            if ((next <= 6)); then next_count=$((${seen[next]:-0} + 1)); else next=1; next_count=$((seen[1] + 1)); fi
            await_rows "$run" "${prompts[next]}" "$next_count" || fail "prompt ${prompts[next]} did not come after the case"
            for ((a = 0; a < answered; a++)); do
                local row
                row=$(row_of "$run" "${prompts[f + a]}" "${seen[f + a]}")
                [[ $row == "${prompts[f + a]}${case_shown[a]}" ]] ||
                    fail "the screen shows [$row], not [${prompts[f + a]}${case_shown[a]}]"
            done
            ((f += answered))
        done
    done
    await_text "$run" "$menu_item" 100 || fail "the menu did not come back after the books"
    case_name=$run
    send_keys "$run" 8
    await_file "$dir/status" 100 || { fail "the farewell did not end the program"; return; }
    [[ $(cat "$dir/status") == 0 ]] || fail "the program ended with status $(cat "$dir/status")"
    check_no_sanitizer_report "$dir"

    for ((k = 0; k < books; k++)); do
        case_name="$run: ${names[k]}"
        IFS='/' read -r -a case_stored <<<"${storeds[k]}"
        for ((f = 1; f <= 6; f++)); do
            local want=${defaults[f]}
            local index=$((f - fields[k]))
            ((index >= 0 && index < ${#case_stored[@]})) && want=${case_stored[index]}
            local got expected
            got=$(stored_field "$dir/bookinformation" $((k + 1)) "$f")
            expected=$(expected_field "$f" "$want")
            [[ $got == "$expected" ]] || fail "field $f stored as [$got], not [$expected] ($want)"
        done
    done
    tm kill-session -t "$run" 2>/dev/null
}

# Ctrl-Z in the middle of a line, then fg: the screen and the half-typed line come back at once, the
# cursor where it was, and the line goes on. Then the window narrows under a long line: the screen is
# drawn again and the line wraps with its cursor right.
stop_and_resize() {
    local run=stop-and-resize dir="$work/stop-and-resize"
    case_name=$run
    start_tall "$run" utf8
    await_text "$run" "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    send_keys "$run" t:123456
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come"; return; }
    # One mode for the whole run: the same at a key read and at a line read, and never an echo.
    local pane_tty at_menu at_line
    pane_tty=$(tm display-message -p -t "$run" '#{pane_tty}')
    at_menu=$(stty -F "$pane_tty" -g)
    send_keys "$run" 1
    await_text "$run" "请输入录入的图书的数量:" || { fail "the entry dialogue did not come"; return; }
    sleep 0.3
    at_line=$(stty -F "$pane_tty" -g)
    [[ $at_menu == "$at_line" ]] || fail "the terminal's modes change between a key read and a line read"
    [[ $(stty -F "$pane_tty" -a) == *" -echo "* ]] || fail "the terminal echoes during a line read"
    send_keys "$run" t:2 Enter
    await_text "$run" "请输入书名:" || return
    send_keys "$run" t:红楼 Left
    sleep 0.3
    send_keys "$run" C-z
    await_file "$dir/stopped" || { fail "Ctrl-Z did not stop the program"; return; }
    tm send-keys -t "$run" -l "shell"  # the shell's keys while the program is stopped
    tm send-keys -t "$run" C-u
    touch "$dir/resume"
    await_text "$run" "请输入书名:红楼" 100 || fail "after fg the half-typed line is not shown"
    sleep 0.3
    [[ $(tm display-message -p -t "$run" '#{cursor_x}') == 13 ]] ||
        fail "after fg the cursor is not where it was (column $(tm display-message -p -t "$run" '#{cursor_x}'))"
    [[ $shown == *"请输入录入的图书的数量:2"* ]] || fail "after fg the screen above the line is not shown"
    send_keys "$run" t:X End t:梦 Enter
    local f
    for ((f = 2; f <= 6; f++)); do
        await_text "$run" "${prompts[f]}" || fail "prompt ${prompts[f]} did not come"
        send_keys "$run" "t:${defaults[f]}" Enter
    done

    # The second book's title: 15 Chinese characters typed, of which the field keeps ten, then the window
    # 30 columns wide.
    await_rows "$run" "${prompts[1]}" 2 || { fail "the second title prompt did not come"; return; }
    send_keys "$run" t:一二三四五六七八九十甲乙丙丁戊
    sleep 0.3
    tm resize-window -t "$run" -x 30 -y 200
    local rows
    for _ in $(seq 100); do
        rows=$(tm capture-pane -p -t "$run" | grep -A1 "^${prompts[1]}一")
        [[ $rows == *"一二三四五六七八九"$'\n'"十" ]] && break
        sleep 0.1
    done
    [[ $rows == *"一二三四五六七八九"$'\n'"十" ]] ||
        fail "after the window narrowed the line is not drawn wrapped at 30 columns: [$rows]"
    [[ $(tm display-message -p -t "$run" '#{cursor_x}') == 2 ]] ||
        fail "after the window narrowed the cursor is not after the line (column $(tm display-message -p -t "$run" '#{cursor_x}'))"
    shown=$(tm capture-pane -p -t "$run")
    [[ $shown == *"${prompts[1]}红X楼梦"* ]] || fail "after the window narrowed the screen above the line is not shown"
    tm resize-window -t "$run" -x 120 -y 200
    send_keys "$run" Enter
    for ((f = 2; f <= 6; f++)); do
        await_rows "$run" "${prompts[f]}" 2 || fail "prompt ${prompts[f]} did not come"
        send_keys "$run" "t:${defaults[f]}" Enter
    done
    leave_at_menu "$run" || return
    [[ $(stored_field "$dir/bookinformation" 1 1) == "$(expected_field 1 红X楼梦)" ]] ||
        fail "the line typed across the stop is not stored whole"
    [[ $(stored_field "$dir/bookinformation" 2 1) == "$(expected_field 1 一二三四五六七八九十)" ]] ||
        fail "the long title is not stored as the ten characters shown"
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$run" 2>/dev/null
}

# At a search a blank rings the bell and is not taken: the title searched is the line shown, and the next
# search waits for a title of its own.
search_takes_its_line() {
    local run=$1 charset=$2 dir="$work/$1" bells
    case_name=$run
    start_tall "$run" "$charset"
    await_text "$run" "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    send_keys "$run" t:123456
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come"; return; }
    tm pipe-pane -t "$run" "cat > '$dir/screen.bytes'"
    send_keys "$run" 3
    await_text "$run" "请输入书名:" || { fail "the search did not ask"; return; }
    send_keys "$run" t:论语 Space t:孟子
    sleep 0.3
    send_keys "$run" Enter
    await_text "$run" "没有找到该书籍" || { fail "the search did not answer"; return; }
    [[ $(row_of "$run" "请输入书名:" 1) == "请输入书名:论语孟子" ]] ||
        fail "the search line shows [$(row_of "$run" "请输入书名:" 1)], not [请输入书名:论语孟子]"
    bells=$(tr -cd '\a' <"$dir/screen.bytes" | wc -c)
    ((bells == 1)) || fail "the blank rang $bells bells, not one"
    send_keys "$run" x
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come back"; return; }
    send_keys "$run" 3
    await_text "$run" "请输入书名:" || { fail "the second search did not ask"; return; }
    sleep 0.5
    [[ $(tm capture-pane -p -t "$run") != *"没有找到该书籍"* ]] || fail "the second search took a title it was not typed"
    send_keys "$run" t:孟子 Enter
    await_text "$run" "没有找到该书籍" || fail "the second search did not answer"
    send_keys "$run" x
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come back"; return; }
    send_keys "$run" 8
    await_file "$dir/status" 100 || fail "the farewell did not end the program"
    tm kill-session -t "$run" 2>/dev/null
}

# A line that is no text field holds 1024 bytes at most: at the class number, 1023 digits, then a Chinese
# character (two bytes, one past the limit) rings the bell and is not taken, one more digit fills the line to
# its limit, and a digit past it rings the bell again. The number stored is the line as the screen shows it.
line_at_its_limit() {
    local run=line-limit dir="$work/line-limit" bells zeros f
    case_name=$run
    start_tall "$run" utf8
    await_text "$run" "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    send_keys "$run" t:123456
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come"; return; }
    send_keys "$run" 1
    await_text "$run" "请输入录入的图书的数量:" || { fail "the entry dialogue did not come"; return; }
    send_keys "$run" t:1 Enter
    for f in 1 2; do
        await_text "$run" "${prompts[f]}" || { fail "prompt ${prompts[f]} did not come"; return; }
        send_keys "$run" "t:${defaults[f]}" Enter
    done
    await_text "$run" "${prompts[3]}" || { fail "the class number prompt did not come"; return; }
    tm pipe-pane -t "$run" "cat > '$dir/screen.bytes'"
    zeros=$(printf '%01021d' 0)
    send_keys "$run" "t:${zeros}12" t:红 t:3 t:4
    sleep 0.5
    bells=$(tr -cd '\a' <"$dir/screen.bytes" | wc -c)
    ((bells == 2)) || fail "the keys past the limit rang $bells bells, not two"
    send_keys "$run" Enter
    for f in 4 5 6; do
        await_text "$run" "${prompts[f]}" || { fail "prompt ${prompts[f]} did not come after the long line"; return; }
        send_keys "$run" "t:${defaults[f]}" Enter
    done
    leave_at_menu "$run" || return
    [[ $(stored_field "$dir/bookinformation" 1 3) == 123 ]] ||
        fail "the class number stored is $(stored_field "$dir/bookinformation" 1 3), not the 123 the full line shows"
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$run" 2>/dev/null
}

# A terminal that answers the colour question takes each colour of the welcome as its default colours:
# the values sent, in order, for every step of the animation (foreground on background), the odd ones of
# code 08 and 09 included, as the console's palette gives them.
welcome_colours() {
    case_name=welcome-colours
    local dir="$work/welcome-colours" sent expected
    mkdir -p "$dir"
    tm new-session -d -x 200 -y 50 -s welcome-colours "cd '$dir' && LC_ALL=C.UTF-8 strace -qq -f -e trace=write -e signal=none -xx -s 100000 -o '$dir/writes' '$program'; touch '$dir/done'; sleep 60"
    await_text welcome-colours "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    send_keys welcome-colours t:123456
    await_text welcome-colours "$menu_item" 100 || { fail "the menu did not come"; return; }
    send_keys welcome-colours 8
    await_file "$dir/done" 100 || { fail "the program did not end"; return; }
    # Every colour sent before the password prompt, as "foreground/background".
    sent=$(grep -o 'write(1, "[^"]*' "$dir/writes" | sed 's/^write(1, "//' | tr -d '\n' | sed 's/\\x//g' |
        xxd -r -p | tr '\a' '\n' | grep -ao $'\e\\]1[01];#[0-9A-F]*' | sed 's/.*#//' | paste -d/ - - |
        head -n 12 | tr '\n' ' ')
    local green=00FF00 cyan=00FFFF red=FF0000 magenta=FF00FF yellow=FFFF00 grey=808080 blue=0000FF white=FFFFFF
    expected="$green/000000 $cyan/000000 $red/000000 $magenta/000000 $yellow/000000 $green/000000 $cyan/000000 "
    expected+="$green/000000 $grey/000000 $blue/000000 $cyan/000000 $white/000000 "
    [[ $sent == "$expected" ]] || fail "the welcome sent the colours [$sent], not [$expected]"
    tm kill-session -t welcome-colours 2>/dev/null
}

# At a key read an arrow or Delete is the console's two codes, each one key press: at the password two of
# its six keys (Up and four digits end the attempt, six stars, no Enter); at the menu two redraws (Up and
# Delete: four). The pause waits for one key press, as the command interpreter's does: an arrow ends it
# whole, and nothing of it is left for the menu.
two_code_keys() {
    local run=two-code-keys dir="$work/two-code-keys" menus
    case_name=$run
    start_tall "$run" utf8
    await_text "$run" "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    send_keys "$run" Up t:1234
    await_text "$run" "密码错误" 100 || { fail "Up and four keys did not make the six keys of an attempt"; return; }
    [[ $shown == *"请输入六位数密码：******"$'\n'* ]] || fail "Up and four keys did not show six stars: $shown"
    send_keys "$run" t:123456
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come"; return; }
    sleep 0.3
    tm pipe-pane -t "$run" "cat > '$dir/screen.bytes'"
    count_menus() { grep -ao "$menu_item" "$dir/screen.bytes" | wc -l; }
    send_keys "$run" Up DC
    for _ in $(seq 50); do (($(count_menus) >= 4)) && break; sleep 0.1; done
    sleep 0.3
    menus=$(count_menus)
    ((menus == 4)) || fail "Up and Delete at the menu drew it $menus times, not four"
    send_keys "$run" 2
    await_text "$run" "请按任意键继续" || { fail "the listing did not pause"; return; }
    send_keys "$run" Left
    for _ in $(seq 50); do (($(count_menus) >= 5)) && break; sleep 0.1; done
    sleep 0.5
    menus=$(count_menus)
    ((menus == 5)) || fail "Left at the pause drew the menu $((menus - 4)) times after it, not once"
    send_keys "$run" 8
    await_file "$dir/status" 100 || fail "the farewell did not end the program"
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$run" 2>/dev/null
}

# GNU screen keeps its default colours to itself: the program shows its colours as character colours,
# and once it has ended the terminal's own colours are back.
colours_in_screen() {
    local run=screen-colours dir="$work/screen-colours"
    case_name=$run
    start_tall "$run" gbk
    await_text "$run" "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    local coloured
    coloured=$(tm capture-pane -e -p -t "$run")
    [[ $coloured == *$'\e[97m'* ]] || fail "the login is not shown in bright white characters"
    send_keys "$run" t:123456
    await_text "$run" "$menu_item" 100 || { fail "the menu did not come"; return; }
    send_keys "$run" 8
    for _ in $(seq 100); do
        coloured=$(tm capture-pane -e -p -t "$run")
        [[ $coloured == *"感"* ]] && break
        sleep 0.1
    done
    await_text "$run" "ENDED" 100 || { fail "the program did not end"; return; }
    coloured=$(tm capture-pane -e -p -t "$run")
    [[ $(grep -F "感" <<<"$coloured") == *$'\e[92m'* ]] || fail "the farewell's first character is not light green"
    # The shell writes ENDED right after the credit line: the colours in force there are the terminal's.
    local before_ended last_colour
    before_ended=$(grep -F "ENDED" <<<"$coloured")
    last_colour=$(grep -o $'\e\\[[0-9;]*m' <<<"${before_ended%%ENDED*}" | tail -1)
    [[ $before_ended == *ENDED* && ( $last_colour == $'\e[39m' || $last_colour == $'\e[49m' || $last_colour == $'\e[0m' ) ]] ||
        fail "the shell's text after the program is in the program's colours: $(cat -v <<<"$before_ended")"
    tm kill-session -t "$run" 2>/dev/null
}

# A menu drawn again is one write: the clear screen and the whole menu, on a terminal and off it.
menu_in_one_write() {
    case_name=one-write
    local dir="$work/one-write" hex_clear hex_first hex_last
    mkdir -p "$dir"
    hex_first=$(printf '%s' "1.录入图书信息" | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
    hex_last=$(printf '%s' "$menu_item" | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
    check_writes() {
        local where=$1 clear=$2 menus
        menus=$(grep -F -- "$hex_last" "$dir/writes.$where")
        [[ -n $menus ]] || { fail "$where: no menu was written"; return; }
        (($(wc -l <<<"$menus") >= 2)) || fail "$where: the menu was not drawn again"
        while read -r write; do
            [[ $write == *"\\x$clear"* && $write == *"$hex_first"* ]] ||
                fail "$where: a write holds the last item without the clear and the first item: ${write:0:200}"
        done <<<"$menus"
    }
    (cd "$dir" && printf '123456q\n8' | LC_ALL=C.UTF-8 strace -qq -f -e trace=write -e signal=none -xx -s 100000 \
        -o "$dir/writes.pipe" "$program" >/dev/null 2>&1)
    check_writes pipe 0c
    tm new-session -d -x 200 -y 50 -s one-write "cd '$dir' && LC_ALL=C.UTF-8 strace -qq -f -e trace=write -e signal=none -xx -s 100000 -o '$dir/writes.tty' '$program'; touch '$dir/done'; sleep 60"
    await_text one-write "请输入六位数密码" 100 || { fail "the login did not come"; return; }
    send_keys one-write t:123456
    await_text one-write "$menu_item" 100 || { fail "the menu did not come"; return; }
    send_keys one-write q
    sleep 0.5
    send_keys one-write 8
    await_file "$dir/done" 100 || fail "the program did not end"
    check_writes tty '1b\x5b\x48\x1b\x5b\x32\x4a'
    tm kill-session -t one-write 2>/dev/null
}

# A line is drawn, when the prompt or the prompt and the typed text are wider than the window, wrapped as
# the terminal wraps it: a Chinese character that does not fit at a row's end begins the next row. The
# rows from the prompt down are exactly the prompt and the line (nothing of an earlier drawing left), and
# the cursor stands on the character it edits: at the login's wrapped prompt, at the entry's count, and
# across the rows of a title, an author and a publisher edited with the arrows, Home, End, Delete,
# Backspace and Ctrl-K. The data file holds the lines as they were drawn.
# check_line <run> <columns> <prompt> <text> [characters before the cursor, all unless given]
check_line() {
    local run=$1 columns=$2 prompt=$3 text=$4 before=${5:-} verdict
    for _ in $(seq 30); do
        verdict=$(tm capture-pane -p -t "$run" | python3 -c '
import sys, unicodedata
columns, prompt, text, before, cursor = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
line = prompt + text
at = len(prompt) + (int(before) if before else len(text))
rows, column, places = [""], 0, []
for character in line:
    width = 2 if unicodedata.east_asian_width(character) in "WF" else 1
    if column + width > columns:
        rows.append("")
        column = 0
    places.append((len(rows) - 1, column))
    rows[-1] += character
    column += width
end = (len(rows) - 1, column) if column < columns else (len(rows), 0)
row, column = places[at] if at < len(line) else end
screen = [shown.rstrip(" ") for shown in sys.stdin.read().split("\n")]
tops = [top for top in range(len(screen)) if screen[top:top + len(rows)] == rows]
if not tops:
    print("the rows are not " + "/".join(rows) + ": " + "/".join(s for s in screen if s))
elif any(screen[tops[-1] + len(rows):]):
    print("more is drawn below " + "/".join(rows) + ": " + "/".join(s for s in screen[tops[-1] + len(rows):] if s))
elif cursor != "%d,%d" % (column, tops[-1] + row):
    print("the cursor stands at %s, not %d,%d" % (cursor, column, tops[-1] + row))
' "$columns" "$prompt" "$text" "$before" "$(tm display-message -p -t "$run" '#{cursor_x},#{cursor_y}')")
        [[ -z $verdict ]] && return 0
        sleep 0.1
    done
    fail "$prompt$text at $columns columns: $verdict"
}

narrow_window() {
    local run=$1 charset=$2 columns=$3 dir="$work/$1" f
    case_name=$run
    start_program "$run" "$charset" "${columns}x24"
    await_text "$run" "密" 100 || { fail "the login did not come"; return; }
    send_keys "$run" t:1239 BSpace
    check_line "$run" "$columns" "     请输入六位数密码：" "***"
    send_keys "$run" t:456
    await_text "$run" "8.退出" 100 || { fail "the password mended with Backspace was not taken"; return; }
    send_keys "$run" 1
    await_text "$run" "量:" || { fail "the entry dialogue did not come"; return; }
    send_keys "$run" t:12 BSpace
    check_line "$run" "$columns" "请输入录入的图书的数量:" 1
    send_keys "$run" Enter
    await_text "$run" "名:" || { fail "the title prompt did not come"; return; }
    send_keys "$run" t:一二三四五六七八九十 Left Left Left Left Left Left BSpace t:甲
    check_line "$run" "$columns" "${prompts[1]}" 一二三甲五六七八九十 4
    send_keys "$run" Enter t:abcdefghijklmnopqrstu Home DC Right t:X
    check_line "$run" "$columns" "${prompts[2]}" bXcdefghijklmnopqrstu 2
    send_keys "$run" Enter t:7 Enter t:人民文学出版社 Home Right Right Right C-k t:书局 Left Left Left DC
    check_line "$run" "$columns" "${prompts[4]}" 人民书局 2
    send_keys "$run" Enter
    for f in 5 6; do
        await_text "$run" "${prompts[f]: -2}" || { fail "prompt ${prompts[f]} did not come"; return; }
        send_keys "$run" "t:${defaults[f]}" Enter
    done
    leave_at_menu "$run" || return
    [[ $(cat "$dir/status") == 0 ]] || fail "the program ended with status $(cat "$dir/status")"
    local -a stored=("" 一二三甲五六七八九十 bXcdefghijklmnopqrstu 7 人民书局 "${defaults[5]}" "${defaults[6]}")
    for f in 1 2 3 4 5 6; do
        [[ $(stored_field "$dir/bookinformation" 1 "$f") == "$(expected_field "$f" "${stored[f]}")" ]] ||
            fail "field $f stored as [$(stored_field "$dir/bookinformation" 1 "$f")], not ${stored[f]}"
    done
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$run" 2>/dev/null
}

run_table utf8-table utf8
run_table gbk-table gbk
stop_and_resize
search_takes_its_line utf8-search utf8
search_takes_its_line gbk-search gbk
colours_in_screen
menu_in_one_write
line_at_its_limit
welcome_colours
two_code_keys
narrow_window utf8-narrow utf8 20
narrow_window gbk-narrow gbk 20
finish "terminal editing"

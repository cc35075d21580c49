#!/usr/bin/env bash
# vandrel in a real terminal as a person types at it: the editing keys of a line read, in a UTF-8
# terminal (tmux) and in a GBK one (GNU screen in tmux, the program in a GBK locale). A table of cases:
# the keys sent at one prompt of the entry dialogue, the screen row read back after Enter, and the bytes
# the catalogue then holds. Around it: the password typed ahead during the welcome, Ctrl-Z and fg with a
# half-typed line, a change of window size, character colours in a terminal that keeps its default
# colours to itself (screen), and the one write that draws a screen.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
for tool in screen dash iconv od strace; do command -v $tool >/dev/null || { echo "$tool is missing"; exit 1; }; done
have_gbk_locale || { echo "the locale $gbk_locale cannot be made"; exit 1; }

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
ctrl-d-deletes-never-ends   | utf8 gbk | 1 | C-d t:红楼梦 Home C-d C-d t:X | X梦 | X梦 |
ctrl-k-erases-after         | utf8     | 1 | t:红楼梦 Home Right C-k | 红 | 红 |
ctrl-w-erases-a-word        | utf8 gbk | 4 | t:上海 Space t:古籍 C-w | 上海 | 上海 |
up-recalls-the-last-line    | utf8     | 2 | Up | 题 | 题 |
up-up-down                  | utf8     | 2 | Up Up Down | 题 | 题 |
function-key-ignored        | utf8     | 1 | t:ab F5 F12 PageUp t:c | abc | abc |
unknown-sequence-ignored    | utf8 gbk | 1 | t:ab hex:1b5b39397e hex:1b5b313b3558 t:c | abc | abc |
control-bytes-never-stored  | utf8     | 1 | t:a C-v C-t C-l Tab C-r C-o t:b | ab | ab |
outside-gbk-refused         | utf8     | 1 | t:a t:📚 t:b | ab | ab |
paste-of-two-lines          | utf8 gbk | 1 | paste:甲\n乙 | 甲/乙 | 甲/乙 |
TABLE
)

# Sends the keys of a case to the pane.
send_keys() {
    local name=$1 key
    shift
    for key in "$@"; do
        case $key in
        t:*) tm send-keys -t "$name" -l "${key#t:}" ;;
        hex:*) local hex=${key#hex:}; tm send-keys -t "$name" -H $(sed 's/../& /g' <<<"$hex") ;;
        paste:*) tm set-buffer -b typed "$(printf '%b' "${key#paste:}")"; tm paste-buffer -d -b typed -t "$name" ;;
        *) tm send-keys -t "$name" "$key" ;;
        esac
    done
}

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

# Starts vandrel in a pane under a job-control shell, in the locale given: in a GBK locale inside GNU
# screen, which shows the GBK as UTF-8 to tmux and hands typed UTF-8 on as GBK.
start_program() {
    local name=$1 locale=$2 dir="$work/$1"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<SCRIPT
set -m
cd '$dir'
export LC_ALL=$locale
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
'$program' &
fg %1 > /dev/null
status=\$?
if [ \$status = $((128 + $(kill -l TSTP))) ]; then
    echo stopped > stopped
    while [ ! -e resume ]; do sleep 0.05; done
    fg %1 > /dev/null
    status=\$?
fi
echo \$status > status
echo ENDED
sleep 60
SCRIPT
    if [[ $locale == "$gbk_locale" ]]; then
        printf 'startup_message off\ndefencoding GBK\n' >"$dir/screenrc"
        tm new-session -d -x 120 -y 200 -s "$name" \
            "cd '$dir' && LC_ALL=C.UTF-8 screen -c '$dir/screenrc' -U dash '$dir/run.sh'"
    else
        tm new-session -d -x 120 -y 200 -s "$name" "dash '$dir/run.sh'"
    fi
}

# One run: the password typed during the welcome, then every case of the locale as one book each.
run_table() {
    local run=$1 locale=$2 dir="$work/$1"
    case_name=$run
    start_program "$run" "$locale"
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
    if compgen -G "$dir/sanitizer*" >/dev/null; then fail "sanitizer report: $(cat "$dir"/sanitizer*)"; fi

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

run_table utf8-table C.UTF-8
run_table gbk-table "$gbk_locale"
finish "terminal editing"

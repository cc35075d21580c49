#!/usr/bin/env bash
# vandrel or ostrel in a real terminal (tmux), ended amid an entry of three books: two typed whole, the
# third half-typed. Whether by Ctrl-C, SIGTERM, SIGHUP or the terminal's window closing, the data file
# holds the two accepted books afterwards, never the half-typed one; the screen says how many books the
# file holds in one line, and the terminal's modes are the user's again. In a folder the program may not
# write, that one line says why nothing was kept.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need dash iconv

# The start of a stored record: its title and author, each a 22-byte field of GBK bytes and zeros.
record_start() {
    local field
    for field in "$@"; do
        gbk "$field"
        head -c $((22 - $(gbk "$field" | wc -c))) /dev/zero
    done
}

# Starts the case's pane; the program runs in the folder $2 (the case's own unless given), under `$runner`
# (nothing unless set).
runner=""
start_case() {
    case_name=$1
    dir="$work/$case_name"
    mkdir -p "$dir"
    local data=${2:-$dir}
    cat >"$dir/run.sh" <<EOF
set -m
trap true INT TERM HUP
cd '$data'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
while [ ! -e '$dir/go' ]; do sleep 0.05; done
stty -g > '$dir/before'
$runner '$program' &
echo \$! > '$dir/pid'
fg %1 > /dev/null
status=\$?
stty -g > '$dir/after'
echo \$status > '$dir/status'
sleep 60
EOF
    tm new-session -d -x 160 -y 50 -s "$case_name" "dash '$dir/run.sh'"
    touch "$dir/go"
    await_file "$dir/pid" || fail "the program did not start"
    pid=$(cat "$dir/pid" 2>/dev/null)
}

# To the menu, then key 1: three books, two of them typed whole, and the third's title half-typed.
enter_two_and_a_half() {
    await_text "$case_name" "请输入六位数密码" 100 || [[ $shown == *"8.退出系统"* ]] || fail "no menu or password"
    [[ $shown == *"请输入六位数密码"* ]] && tm send-keys -t "$case_name" 1 2 3 4 5 6
    await_text "$case_name" "8.退出系统" || fail "the menu did not come"
    tm send-keys -t "$case_name" 1
    await_text "$case_name" "请输入" || fail "the entry did not start"
    type_line 3
    for book in 1 2; do
        type_line "书名$book"
        type_line "作者$book"
        type_line 11
        type_line "出版社$book"
        type_line 2020
        type_line 9.5
        await_text "$case_name" "请输入价格:9.5" || fail "book $book was not taken"
    done
    tm send-keys -t "$case_name" -l "半本"
    await_text "$case_name" "请输入书名:半本" || fail "the half-typed title is not shown"
}

check_two_books_saved() {
    local how=$1 file="$dir/bookinformation"
    [[ -e $file ]] || { fail "$how: no data file"; return; }
    [[ $(wc -c <"$file") == 224 ]] || fail "$how: the data file has $(wc -c <"$file") bytes, not two records"
    cmp -s <(head -c 44 "$file") <(record_start 书名1 作者1) || fail "$how: the first book is not the first record"
    cmp -s <(tail -c +113 "$file" | head -c 44) <(record_start 书名2 作者2) || fail "$how: the second book is not the second record"
    LC_ALL=C grep -qF "$(gbk 半本)" "$file" && fail "$how: the half-typed book was saved"
}

for ending in C-c TERM HUP close; do
    start_case "entry-$ending"
    enter_two_and_a_half
    case $ending in
    C-c) tm send-keys -t "$case_name" C-c; expected=130 ;;
    TERM) kill -TERM "$pid"; expected=143 ;;
    HUP) kill -HUP "$pid"; expected=129 ;;
    close) tm kill-session -t "$case_name"; expected="" ;;  # the window goes: the terminal hangs up
    esac
    if [[ -n $expected ]]; then
        await_file "$dir/status" || fail "the program did not end"
        [[ $(cat "$dir/status" 2>/dev/null) == "$expected" ]] || fail "ended with status $(cat "$dir/status" 2>/dev/null), not $expected"
        cmp -s "$dir/before" "$dir/after" || fail "terminal modes differ: $(cat "$dir/before") / $(cat "$dir/after")"
        shown=$(tm capture-pane -p -t "$case_name")
        [[ $(grep -c "程序结束前已保存 2 本图书。" <<<"$shown") == 1 ]] || fail "no one line of the two books saved: $shown"
        [[ $shown == *$'请输入书名:半本\n程序结束前已保存'* ]] || fail "the line is not below the half-typed one"
    else
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && fail "the program goes on after its terminal closed"
    fi
    check_two_books_saved "$ending"
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$case_name" 2>/dev/null
done

# --- a folder the program may not write: the one line says why nothing was kept -------------------------
# The administrator's folder for the unprivileged user (CI runs as root), or one the user may not write.
data=$(mktemp -d)
at_exit 'chmod -R u+w "$data"; rm -rf "$data"'
if [[ $(id -u) == 0 ]]; then
    chmod 755 "$data"
    runner="setpriv --reuid=65534 --regid=65534 --clear-groups --"
else
    chmod 555 "$data"
fi
start_case read-only "$data"
enter_two_and_a_half
tm send-keys -t "$case_name" C-c
await_file "$dir/status" || fail "the program did not end"
[[ $(cat "$dir/status" 2>/dev/null) == 130 ]] || fail "ended with status $(cat "$dir/status" 2>/dev/null), not 130"
cmp -s "$dir/before" "$dir/after" || fail "terminal modes differ: $(cat "$dir/before") / $(cat "$dir/after")"
shown=$(tm capture-pane -p -t "$case_name")
[[ $shown == *$'请输入书名:半本\n程序结束前保存失败：没有写入权限，未保存的图书信息已丢失。'* ]] ||
    fail "no one line saying why the books were not saved: $shown"
[[ -e $data/bookinformation ]] && fail "a data file was written"
tm kill-session -t "$case_name" 2>/dev/null

finish "unsaved books kept at the end by a signal in $(basename "$program")"

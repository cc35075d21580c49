#!/usr/bin/env bash
# vandrel in a real terminal (tmux) as the shell's user has it: the lines the shell wrote before the run
# stay in the terminal's history (a clear clears the screen, not the scrollback); and with no character
# set named by the locale (none set at all, LC_ALL=C, LANG=POSIX) the terminal is spoken to in UTF-8 as in
# a UTF-8 locale, what is typed stored as GBK. Through a pipe, the same locales pass GBK bytes unchanged.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/terminal_prologue.sh"
need iconv

# Starts the case's pane: a shell that writes its own lines, then runs the program under `locale` (words
# for env after -i), then notes its end.
start_case() {
    case_name=$1
    dir="$work/$case_name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<EOF
trap true INT TERM HUP
cd '$dir'
i=1; while [ \$i -le 30 ]; do echo "shell line \$i"; i=\$((i + 1)); done
env -i TERM="\$TERM" ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer" \
    UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer" $2 '$program'
echo \$? > status
sleep 60
EOF
    tm new-session -d -x 160 -y 40 -s "$case_name" "sh '$dir/run.sh'"
}

to_menu() {
    await_text "$case_name" "请输入六位数密码" 100 || { fail "no password prompt, or not in readable Chinese: $shown"; return 1; }
    tm send-keys -t "$case_name" 1 2 3 4 5 6
    await_text "$case_name" "8.退出系统" || { fail "the menu did not come: $shown"; return 1; }
}

# --- the shell's lines stay in the history -------------------------------------------------------------------
start_case history "LC_ALL=C.UTF-8"
if to_menu; then
    tm send-keys -t "$case_name" q  # a redraw of the menu: one more clear
    sleep 0.3
    tm send-keys -t "$case_name" C-c
    await_file "$dir/status" || fail "the program did not end: $(still_running)"
    history=$(tm capture-pane -p -S - -E - -t "$case_name")
    for line in "shell line 1" "shell line 30"; do
        grep -qx "$line" <<<"$history" || fail "'$line' is gone from the terminal's history"
    done
    tm send-keys -t "$case_name" C-c
fi
tm kill-session -t "$case_name" 2>/dev/null

# --- a change of window size before the program's first clear leaves the shell's lines on the screen --------
start_case resize-before-clear "LC_ALL=C.UTF-8"
if await_text "$case_name" "欢" 100; then
    tm resize-window -t "$case_name" -x 120 -y 40
    sleep 0.5
    await_text "$case_name" "迎" 100 || fail "the welcome did not go on after the change of size"
    grep -qx "shell line 30" <<<"$shown" || fail "the change of size during the welcome wiped the shell's lines: $shown"
    to_menu && tm send-keys -t "$case_name" C-c
    await_file "$dir/status" || fail "the program did not end: $(still_running)"
else
    fail "the welcome did not start"
fi
tm kill-session -t "$case_name" 2>/dev/null

# --- no character set named: UTF-8 on the screen, GBK in the file ----------------------------------------------
for locale in none "LC_ALL=C" "LANG=POSIX" "LC_CTYPE=C"; do
    start_case "locale-${locale//=/-}" "$([[ $locale == none ]] || echo "$locale")"
    if to_menu; then
        [[ $shown == *"1.录入图书信息"* ]] || fail "the menu is not in readable Chinese"
        tm send-keys -t "$case_name" 1
        await_text "$case_name" "请输入录入的图书的数量" || fail "the entry did not start"
        type_line 1
        type_line 红楼梦
        await_text "$case_name" "请输入书名:红楼梦" || fail "the typed title is not shown as typed"
        for answer in 曹雪芹 1 人民文学出版社 1982 59.7; do type_line "$answer"; done
        await_text "$case_name" "8.退出系统" || fail "the menu did not come back after the entry"
        cmp -s <(head -c 22 "$dir/bookinformation" 2>/dev/null) <(gbk 红楼梦; head -c 16 /dev/zero) ||
            fail "the title is not stored as GBK: $(head -c 22 "$dir/bookinformation" 2>/dev/null | od -An -tx1)"
        tm send-keys -t "$case_name" C-c
        await_file "$dir/status" || fail "the program did not end: $(still_running)"
    fi
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$case_name" 2>/dev/null
done

# --- through a pipe the same locales pass GBK unchanged ------------------------------------------------------
for locale in none "LC_ALL=C" "LANG=POSIX"; do
    case_name="pipe-${locale//=/-}"
    mkdir -p "$work/$case_name"
    output=$(cd "$work/$case_name" && printf '1234568' |
        timeout 60 env -i $([[ $locale == none ]] || echo "$locale") "$program" | od -An -v -tx1 | tr -d ' \n')
    wanted=$(gbk "8.退出系统" | od -An -v -tx1 | tr -d ' \n')
    [[ $output == *"$wanted"* ]] || fail "the menu did not come out in GBK bytes"
    [[ $output == *"$(printf '%s' "8.退出系统" | od -An -v -tx1 | tr -d ' \n')"* ]] && fail "the menu came out in UTF-8"
done

finish "the shell's history and the C locale at a terminal in $(basename "$program")"

#!/usr/bin/env bash
# Ctrl+C at vandrel.exe and ostrel.exe under wine in a real terminal (tmux), where the console turns it into
# the console's control event: amid an entry of three books, two typed whole and the third half, the two
# are saved (byte for byte what the Linux program stores for them) and one line says so, which waits for a
# key (the program has its console to itself) before the program ends; with nothing unsaved, at the menu or during the welcome, it ends at once and writes nothing.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
windows_build=$(realpath "$1")
linux_build=$(realpath "$2")

begin

# Under wine the status of a program ended by Ctrl+C (STATUS_CONTROL_C_EXIT) shows as its low byte.
ended_by_control=58

expect_times() {
    wait_until 30 shown_times "$1" "$2" || { fail "$pane: $3; the screen:"; screen; finish "ending session"; }
}

prompts=(请输入书名: 请输入作者: 请输入分类号: 请输入出版单位: 请输入出版时间: 请输入价格:)
first_book=(三体 刘慈欣 42 重庆出版社 2008 23.5)
second_book=(活着 余华 7 作家出版社 1993.6 12)

# Starts the program in a pane of its own, in the folder $work/<pane>, and waits for its menu.
start() {
    local program=$1
    wine_pane "$2" "$work/$2" 200x50 "$windows_build/$program.exe"
    if [[ $program == vandrel ]]; then
        expect "请输入六位数密码：" 60 "the login did not appear"
        keys 1 2 3 4 5 6
    fi
    expect "8.退出系统" 60 "the menu did not appear"
}

# Waits for the program's end; its status, or "none".
status_of() {
    wait_until 30 test -s "$work/$pane.status" || { echo none; return; }
    cat "$work/$pane.status"
}

# The book's fields, each typed at the $2-th showing of its prompt.
enter_book() {
    local -n book=$1
    local k
    for k in "${!prompts[@]}"; do
        expect_times "${prompts[k]}" "$2" "no prompt ${prompts[k]} for book $2"
        typed "${book[k]}"
    done
}

for program in ostrel vandrel; do
    # Amid an entry: the two books accepted are kept.
    start "$program" "$program-entry"
    keys 1
    expect "请输入录入的图书的数量:" 30 "the entry did not start"
    typed 3
    enter_book first_book 1
    enter_book second_book 2
    expect_times "请输入书名:" 3 "no third title prompt"
    typed 半本
    expect_times "请输入作者:" 3 "no third author prompt"
    keys C-c
    # Alone on its console the program's line waits for a key: a second Ctrl+C ends the wait at once.
    expect "程序结束前已保存 2 本图书。" 30 "no line said the two books were saved"
    wait_until 30 pause_shown || fail "$pane: no pause under the line of the save: $(screen | tail -5)"
    sleep 1
    [[ ! -s $work/$pane.status ]] || fail "$pane: the program ended under its last line without a key"
    if [[ $program == vandrel ]]; then keys C-c; else keys x; fi
    [[ $(status_of) == "$ended_by_control" ]] || fail "$pane: Ctrl+C did not end the program as Ctrl+C does: $(status_of)"
    [[ $(screen | grep -c 程序结束前) == 1 ]] || fail "$pane: the last words were not said once"
    mkdir "$work/$pane-linux"
    # The menu's key 1 (after the password at vandrel), the two books, key 8.
    input=1$(gbk "2$(printf '\n%s' "${first_book[@]}" "${second_book[@]}")")$'\n8'
    [[ $program == vandrel ]] && input="123456$input"
    (cd "$work/$pane-linux" && printf '%s' "$input" | LC_ALL=C "$linux_build/$program" >/dev/null)
    cmp "$work/$pane/bookinformation" "$work/$pane-linux/bookinformation" ||
        fail "$pane: the data file does not hold the two books typed"

    # At the menu with nothing unsaved: no save, no word.
    start "$program" "$program-menu"
    keys C-c
    [[ $(status_of) == "$ended_by_control" ]] || fail "$pane: Ctrl+C at the menu: status $(status_of)"
    [[ ! -e $work/$pane/bookinformation ]] || fail "$pane: Ctrl+C at the menu wrote a data file"
    ! shows "程序结束前" || fail "$pane: Ctrl+C at the menu said last words"
done

# During the welcome's animation (its sleeps): the program ends there, before the menu.
wine_pane welcome "$work/welcome" 200x50 "$windows_build/ostrel.exe"
expect "欢" 60 "the welcome did not start"
keys C-c
[[ $(status_of) == "$ended_by_control" ]] || fail "$pane: Ctrl+C amid the welcome: status $(status_of)"
! shows "8.退出系统" || fail "$pane: the menu came after Ctrl+C amid the welcome"
[[ ! -e $work/$pane/bookinformation ]] || fail "$pane: Ctrl+C amid the welcome wrote a data file"

finish "ending session"

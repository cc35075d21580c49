#!/usr/bin/env bash
# A data file that another program wrote, its texts carrying escape sequences and control bytes, listed by
# ostrel.exe under wine in a real terminal (tmux): nothing stored drives the console. The pane's title
# stays, it never goes to its alternate screen, no stored sequence or bell reaches it, and each control
# byte shows as '?'. Through a pipe the listing holds the stored bytes unchanged, as on POSIX.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux od
windows_program=$(realpath "$1")/ostrel.exe
[[ -f $windows_program ]] || { echo "FAIL: $windows_program was not built"; exit 1; }

begin
mkdir "$work/windows"
source "$(dirname "$0")/../support/escapes_record.sh"
write_escapes_record "$work/windows/bookinformation"
(($(wc -c <"$work/windows/bookinformation") == 112)) || fail "the fixture is not one record"

wine_pane stored "$work/windows" 160x50 "$windows_program"
tm select-pane -t "$pane" -T "the user's title"
record_pane

expect "8.退出系统" 60 "the menu did not appear"
tm send-keys -t "$pane" 2
wait_until 30 pause_shown || fail "the listing did not come to its pause: $(screen)"
shown=$(screen)
for row in "书名:?]2;PWNED?" "作者:?[?1049h" "出版单位:?[2J?" "出版时间:?[31m2001?"; do
    [[ $shown == *"$row"* ]] || fail "the listing does not show [$row]: $shown"
done
title=$(tm display -p -t "$pane" '#{pane_title}')
[[ $title != *PWNED* ]] || fail "a stored text set the title: $title"
[[ $(tm display -p -t "$pane" '#{alternate_on}') == 0 ]] || fail "a stored text switched to the alternate screen"
sleep 0.3
LC_ALL=C grep -qF 'PWNED' <(LC_ALL=C sed 's/?]2;PWNED?//g' "$work/pane.out") && fail "a stored title sequence reached the console"
LC_ALL=C grep -qF $'\e[?1049h' "$work/pane.out" && fail "a stored screen switch reached the console"
# The program's own title, which the console sends to the terminal ended by a bell, is no stored bell.
own_title=$'\e]'"[02];图书信息管理系统"$'\a'
LC_ALL=C grep -qF $'\a' <(LC_ALL=C sed "s/$own_title//g" "$work/pane.out") && fail "a stored bell reached the console"
tm send-keys -t "$pane" k
sleep 0.5
tm send-keys -t "$pane" 8
wait_until 30 test -f "$work/$pane.status" || fail "key 8 did not end the program"

# Through a pipe the listing is byte-exact: the stored bytes as they are.
listing=$(cd "$work/windows" && printf '2k8' | wine "$windows_program" 2>/dev/null | od -An -tx1 | tr -d ' \n')
for stored in "${stored_escapes[@]}"; do
    hex=$(printf '%s' "$stored" | od -An -tx1 | tr -d ' \n')
    [[ $listing == *"$hex"* ]] || fail "through a pipe the listing lost the stored bytes $hex"
done
finish "stored bytes session"

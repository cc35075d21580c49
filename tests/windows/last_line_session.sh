#!/usr/bin/env bash
# The last line of a program or tool alone on its console, under wine in a real terminal (tmux), where a
# program started by wine has the console to itself, as after a double-click: a tool's result, the line a
# Ctrl+C's save says, a CSV shown on the console, each waits for a key before the window would close;
# Ctrl+C with nothing to say and a closed window end at once. Started from a command interpreter, which
# shares the console and keeps the line, nothing waits.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux iconv
build=$(realpath "$1")
check="$build/tests/windows/ending_check.exe"
for program in "$build/vandrel-passwd.exe" "$build/vandrel-csv.exe" "$check"; do
    [[ -f $program ]] || { echo "FAIL: $program was not built"; exit 1; }
done

begin
# Under wine the status of a program ended by Ctrl+C (STATUS_CONTROL_C_EXIT) shows as its low byte.
ended_by_control=58

# Starts `wine <arguments>` in a tmux window of its own, in folder $work/<name> (made if missing); its status
# goes to $work/<name>.status.
start() { local name=$1; shift; wine_pane "lines:$name" "$work/$name" 150x40 "$@"; }
status_of() { cat "$work/$1.status" 2>/dev/null; }
ended() { wait_until "${2:-30}" test -s "$work/$1.status"; }

# The program waits under its last line: no end without a key, then a key ends it with `status`.
# held <name> <status>
held() {
    local name=$1 status=$2
    wait_until 30 pause_shown || { fail "$name: no pause under the last line; the screen: $(screen)"; return; }
    sleep 2
    [[ ! -s $work/$name.status ]] || { fail "$name: ended without a key"; return; }
    keys x
    ended "$name" || { fail "$name: a key did not end it"; return; }
    [[ $(status_of "$name") == "$status" ]] || fail "$name: status $(status_of "$name"), not $status"
}

# --- the close-window path, as the system calls the handler -------------------------------------------------
start close "$check" close "$(winepath -w "$work/close" 2>/dev/null)"
if ended close 30; then
    [[ $(status_of close) == "$ended_by_control" ]] || fail "a closed window: status $(status_of close)"
    [[ -e $work/close/said ]] || fail "a closed window: the last words were not said"
    [[ ! -e $work/close/returned && ! -e $work/close/returned-true ]] ||
        fail "a closed window: the handler returned before the program's end (the system would have ended it then)"
    [[ ! -e $work/close/woke ]] || fail "a closed window: the wait went on as if nothing had happened"
    shows "程序结束前已保存 1 本图书。" || fail "a closed window: the last line was not written: $(screen)"
    pause_shown && fail "a closed window: the closing window waited for a key"
else
    fail "a closed window: the program did not end by itself; the screen: $(screen)"
fi

# --- Ctrl+C, as the system calls the handler: the save's line waits for a key ------------------------------------
start handler-ctrl-c "$check" ctrl-c "$(winepath -w "$work/handler-ctrl-c" 2>/dev/null)"
wait_for "程序结束前已保存 1 本图书。" 30 || fail "Ctrl+C through the handler: no last line: $(screen)"
held handler-ctrl-c "$ended_by_control"
[[ -e $work/handler-ctrl-c/said ]] || fail "Ctrl+C through the handler: the last words were not said"

# --- vandrel-passwd -------------------------------------------------------------------------------------------------
start passwd-set "$build/vandrel-passwd.exe"
wait_for "请输入新的六位密码：" 60 || fail "vandrel-passwd did not ask: $(screen)"
tm send-keys -t "$pane" -l 654321
keys Enter
wait_for "请再输入一次新密码：" 30 || fail "vandrel-passwd did not ask again: $(screen)"
tm send-keys -t "$pane" -l 654321
keys Enter
wait_for "密码已修改。" 30 || fail "vandrel-passwd did not set the password: $(screen)"
held passwd-set 0
[[ -s $work/passwd-set/vandrel.passwd ]] || fail "vandrel-passwd wrote no setting"

# Ctrl+C at its prompt: nothing said, no wait, the status of Ctrl+C.
start passwd-ctrl-c "$build/vandrel-passwd.exe"
wait_for "请输入新的六位密码：" 60 || fail "vandrel-passwd did not ask: $(screen)"
tm send-keys -t "$pane" -l 12
keys C-c
if ended passwd-ctrl-c 30; then
    [[ $(status_of passwd-ctrl-c) == "$ended_by_control" ]] ||
        fail "Ctrl+C at vandrel-passwd: status $(status_of passwd-ctrl-c), not that of Ctrl+C"
    [[ $(screen) != *密码未修改* ]] || fail "Ctrl+C at vandrel-passwd said something: $(screen)"
    pause_shown && fail "Ctrl+C at vandrel-passwd waited for a key"
    [[ ! -e $work/passwd-ctrl-c/vandrel.passwd ]] || fail "Ctrl+C at vandrel-passwd wrote a setting"
else
    fail "Ctrl+C did not end vandrel-passwd: $(screen)"
fi

# From a command interpreter: the line stays in its window, nothing waits.
start passwd-shared cmd /c "$(winepath -w "$build/vandrel-passwd.exe" 2>/dev/null)"
wait_for "请输入新的六位密码：" 60 || fail "vandrel-passwd in cmd did not ask: $(screen)"
for k in 1 2; do
    tm send-keys -t "$pane" -l 654321
    keys Enter
    sleep 1
done
ended passwd-shared 30 || fail "vandrel-passwd from a command interpreter waited: $(screen)"
[[ $(status_of passwd-shared) == 0 ]] || fail "vandrel-passwd from a command interpreter: status $(status_of passwd-shared)"
shows "密码已修改。" || fail "vandrel-passwd from a command interpreter: no result shown: $(screen)"
pause_shown && fail "vandrel-passwd from a command interpreter showed a pause"

# --- vandrel-csv: the CSV on the console as characters, in either character set, then the wait -------------------
mkdir -p "$work/catalogue"
printf '书名,作者,分类号,出版单位,出版时间,价格\r\n红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n' >"$work/catalogue/in.csv"
(cd "$work/catalogue" && LC_ALL=C.UTF-8 wine "$build/vandrel-csv.exe" import in.csv </dev/null >/dev/null 2>&1) ||
    fail "the catalogue for the exports could not be made"
for encoding in utf-8 gbk; do
    name="csv-$encoding"
    cp -r "$work/catalogue" "$work/$name"
    start "$name" "$build/vandrel-csv.exe" export --encoding "$encoding"
    wait_for "红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7" 60 ||
        fail "vandrel-csv export --encoding $encoding: the CSV is not shown as its characters: $(screen)"
    shows "书名,作者,分类号,出版单位,出版时间,价格" || fail "vandrel-csv export --encoding $encoding: no header shown: $(screen)"
    held "$name" 0
done
# A byte-order mark shows nothing.
cp -r "$work/catalogue" "$work/csv-bom"
start csv-bom "$build/vandrel-csv.exe" export --bom
wait_for "书名,作者" 60 || fail "vandrel-csv export --bom: nothing shown: $(screen)"
[[ $(tm capture-pane -p -t "$pane" | grep -m1 书名) == 书名,作者* ]] ||
    fail "vandrel-csv export --bom: the header does not begin the line: $(screen)"
held csv-bom 0

finish "last line session"

#!/usr/bin/env bash
# The console layer on wine's console, inside a real terminal (tmux): console_check.exe writes to the
# screen and reads it back, and puts keys into the console's input queue.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux
check=$(realpath "$1")/tests/windows/console_check.exe
[[ -f $check ]] || { echo "FAIL: $check was not built"; exit 1; }

begin

# C.UTF-8: wine gives the console code page 437, so Chinese text shows only if the layer does not rely on it.
wine_pane checks "$work" 200x50 "$check" console_check.log
wait_until 60 test -f "$work/$pane.status"
if [[ ! -f $work/$pane.status ]]; then
    fail "console_check.exe did not end; the screen:"
    screen
else
    cat "$work/console_check.log" 2>/dev/null || { echo "no log; the screen:"; screen; }
    [[ $(cat "$work/$pane.status") == 0 ]] || fail "console checks"
fi
finish "console checks"

# Shared by the tests of the Windows build: the tools they need, a wine prefix of the test's own, and the
# screen of a tmux pane. A missing tool makes the test report itself skipped (exit status 77), never passed.
set -u

skip() {
    echo "SKIPPED: $*"
    exit 77
}

need() {
    local tool
    for tool in "$@"; do
        type -P "$tool" >/dev/null || skip "$tool is not installed"  # the program, not a function of ours
    done
}

# Wine makes the Unix names of Windows files through the locale's character set: in the C locale (a
# stock account has no locale at all) no Chinese file name could be made. Every wine of the test runs in
# a UTF-8 locale that every system has.
export LC_ALL=C.UTF-8

# The test's own deadline, inside the one ctest gives it (TIMEOUT 300): at this many seconds after
# begin, the test says so and ends its terminal sessions and wine, so that nothing it started outlives it.
test_deadline=${VANDREL_TEST_DEADLINE:-270}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

finish() {
    if ((failures > 0)); then exit 1; fi
    echo "$1: all cases passed"
    exit 0
}

# The test's scratch folder $work, with a wine prefix and a tmux server of its own (socket $socket); all
# of them go when the test ends, however it ends.
begin() {
    work=$(mktemp -d)
    socket="$work/tmux.sock"
    # The server reads the test's settings, never the user's: a pane starts its command through bash,
    # whatever the login shell (a non-interactive dash dies of the Ctrl+C sent to the program it runs).
    printf 'set -g default-shell /bin/bash\n' >"$work/tmux.conf"
    trap 'tmux -S "$socket" kill-server 2>/dev/null; stop_wine; rm -rf "$work"' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'echo "FAIL: the test ran out of its own time ($test_deadline s)"; exit 1' USR1
    watch_over_test
    start_wine
}

# Every tmux of the test talks to its own server, with the test's settings.
tmux() { command tmux -f "$work/tmux.conf" "$@"; }

# A watcher outside the test's process tree (ctest's timeout kills the whole tree): at the deadline it
# tells the test (USR1), ends its tmux server, its wine and whatever command the test waits for, so that
# the test's own ending runs; and once the test is gone, killed outright by a timeout too, it ends what
# is left and removes the folder.
watch_over_test() {
    (setsid bash -c '
        script=$1 work=$2 deadline=$3
        end_all() {
            tmux -f /dev/null -S "$work/tmux.sock" kill-server 2>/dev/null
            local prefix
            for prefix in "$work"/wine*; do
                [[ -d $prefix ]] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
            done
        }
        while kill -0 "$script" 2>/dev/null; do
            if ((deadline > 0 && SECONDS >= deadline)); then
                kill -USR1 "$script"
                end_all
                pkill -TERM -P "$script"
                deadline=0
            fi
            sleep 1
        done
        end_all
        rm -rf "$work"' watcher $$ "$work" "$test_deadline" </dev/null >/dev/null 2>&1 &)
}

# A fresh wine prefix under $work; console programs need nothing else (no display, no mono, no gecko).
# Making a prefix now and then fails for no reason of ours; a second or third try makes it.
start_wine() {
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    local attempt
    for attempt in 1 2 3; do
        export WINEPREFIX="$work/wine$attempt"
        if wineboot -i >"$work/wineboot.log" 2>&1; then
            wineserver -w
            # One server for the whole test: a server that ends between two programs, as one does when it
            # is idle, races the next program's start ("recvmsg: Connection reset by peer"). It stays a
            # minute past the last program, never longer, whatever becomes of the test.
            wineserver -p60
            return 0
        fi
        wineserver -k 2>/dev/null
    done
    cat "$work/wineboot.log"
    fail "wineboot could not make a prefix"
    finish wine
}

stop_wine() {
    [[ -n ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null
    return 0
}

# --- tmux --------------------------------------------------------------------------------------------------
# The pane's text with every run of blanks made one blank: wine's console gives a Chinese character one
# cell where the Windows console gives it two, so the columns after Chinese text differ.
screen() {
    tmux -S "$socket" capture-pane -p -J -t "$pane" | tr -s ' \t' ' '
}

# Runs the command until it succeeds; false when it has not after `seconds`.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

shows() { [[ $(screen) == *"$1"* ]]; }

# Waits until the screen shows the text (blanks squeezed as in `screen`); false after `seconds`.
wait_for() { wait_until "${2:-30}" shows "$1"; }

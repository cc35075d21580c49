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
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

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
# of them go when the test ends.
begin() {
    work=$(mktemp -d)
    socket="$work/tmux.sock"
    trap 'tmux -S "$socket" kill-server 2>/dev/null; stop_wine; rm -rf "$work"' EXIT
    start_wine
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
            # is idle, races the next program's start ("recvmsg: Connection reset by peer").
            wineserver -p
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

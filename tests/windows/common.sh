# What the tests of the Windows build add to the shared prologue (sourced, not run): a wine prefix of the
# test's own with one wine server for the whole test, the test's own deadline, and the programs run under
# wine in a tmux pane, with the keys sent there and the screen read back. A missing tool makes the test
# report itself skipped (exit status 77), never passed.
source "$(dirname "${BASH_SOURCE[0]}")/../support/prologue.sh"
tool_missing() { skip "$1 is not installed"; }

# Wine makes the Unix names of Windows files through the locale's character set: in the C locale (a
# stock account has no locale at all) no Chinese file name could be made. Every wine of the test runs in
# a UTF-8 locale that every system has.
export LC_ALL=C.UTF-8

# The test's own deadline, inside the one ctest gives it (TIMEOUT 300): at this many seconds after
# begin, the test says so and ends its terminal sessions and wine, so that nothing it started outlives it.
test_deadline=${VANDREL_TEST_DEADLINE:-270}

# Every wine prefix of the test ends with its sessions, at the test's end and by its watcher alike.
end_own_sessions() {
    local prefix
    for prefix in "$work"/wine*; do
        [[ -d $prefix ]] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
    done
    return 0
}

# The test's scratch folder $work, with a wine prefix and a tmux server of its own; all of them go when the
# test ends, however it ends, and at its deadline.
begin() {
    own_deadline=$test_deadline
    trap 'echo "FAIL: the test ran out of its own time ($test_deadline s)"; exit 1' USR1
    open_scratch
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

# --- a program in a tmux pane -----------------------------------------------------------------------------
# Runs `wine <arguments>` in folder $2 (made when missing) in a tmux pane of its own named $1: a session of
# that name and the size $3 (<columns>x<rows>), or for "<session>:<window>" a window of that session (the
# session made when new). The status goes to $work/<window>.status and the pane stays for its last screen.
# $pane names the pane from then on.
wine_pane() {
    local name=$1 folder=$2 size=$3
    shift 3
    local session=${name%%:*} window=${name#*:} words
    mkdir -p "$folder"
    printf -v words ' %q' "$@"
    local command="cd '$folder' && export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all LC_ALL=C.UTF-8; wine$words"
    command+="; echo \$? > '$work/$window.status'; sleep 600"
    if [[ $name == *:* ]] && tm has-session -t "=$session" 2>/dev/null; then
        tm new-window -t "$session" -n "$window" "$command"
    else
        tm -u new-session -d -x "${size%x*}" -y "${size#*x}" -s "$session" -n "$window" "$command"
    fi
    pane=$name
}

# Everything the pane receives, the bells among it, into $work/pane.out.
record_pane() { tm pipe-pane -o -t "$pane" "cat >> '$work/pane.out'"; }
bells() { tr -cd '\a' <"$work/pane.out" | wc -c; }
# Whether at least $1 bells have reached the terminal, counted afresh at each call.
bells_at_least() { (($(bells) >= $1)); }

# Keys to the pane: tmux key names, a text as typed, a text and Enter; after_keys seconds after each.
after_keys=0
keys() { tm send-keys -t "$pane" "$@"; [[ $after_keys == 0 ]] || sleep "$after_keys"; }
text() { tm send-keys -t "$pane" -l "$1"; [[ $after_keys == 0 ]] || sleep "$after_keys"; }
typed() { text "$1"; keys Enter; }

# The pane's text with every run of blanks made one blank: wine's console gives a Chinese character one
# cell where the Windows console gives it two, so the columns after Chinese text differ.
screen() {
    tm capture-pane -p -J -t "$pane" | tr -s ' \t' ' '
}

shows() { [[ $(screen) == *"$1"* ]]; }
# The screen shows the text at least $2 times: a prompt asked again is told from the one asked before it,
# so no key is typed ahead of the prompt it answers.
shown_times() { (($(screen | grep -o -F -- "$1" | wc -l) >= $2)); }

# Waits until the screen shows the text (blanks squeezed as in `screen`); false after `seconds`.
wait_for() { wait_until "${2:-30}" shows "$1"; }
# Waits as wait_for, and when the text does not come, fails with the reason $3 and the screen and ends.
expect() { wait_for "$1" "${2:-30}" || { fail "$pane: $3; the screen:"; screen; finish windows; }; }

# The pause of the command interpreter: Windows words it in its own language, wine in English.
pause_shown() { shows "请按任意键继续" || shows "Press any key to continue"; }

# The names and bytes of the files in the folders given, one listing.
files_in() {
    local folder file
    for folder in "$@"; do
        for file in "$folder"/*; do
            [[ -f $file ]] && printf '%s %s\n' "${file##*/}" "$(sha256sum <"$file" | cut -c1-64)"
        done
    done
    return 0
}

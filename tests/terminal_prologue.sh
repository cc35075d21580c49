# What the real-terminal scripts share (sourced, not run): a tmux server of their own whose panes answer
# a question for their default colours as xterm does, helpers that wait for what they check with a
# generous timeout, the GBK locale, and the ending of every session of the script however it ends.
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }

work=$(mktemp -d)
socket="$work/tmux.sock"
# GNU screen keeps its sessions in a folder of the script's own, so that they can all be found and ended.
export SCREENDIR="$work/screens"
mkdir -m 700 "$SCREENDIR"

# Ends every terminal session of the script: each GNU screen session (a screen whose tmux pane went away
# detaches and lives on with its program), then the tmux server and the programs in its panes.
end_sessions() {
    local session
    for session in $(screen -ls 2>/dev/null | awk '/\t[0-9]+\./ { print $1 }'); do
        screen -S "$session" -X quit >/dev/null 2>&1
    done
    tmux -S "$socket" kill-server 2>/dev/null
}
trap 'end_sessions; rm -rf "$work"' EXIT
# A signal to the script ends it through that trap as well.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# A script killed outright (a test's time running out) runs no trap: a watcher of its own, outside the
# script's process tree (which the timeout kills whole), ends the sessions and removes the folder once
# the script is gone.
(setsid bash -c "$(declare -f end_sessions)"'
    while kill -0 "$1" 2>/dev/null; do sleep 1; done
    socket=$2
    end_sessions
    rm -rf "$3"' watcher $$ "$socket" "$work" </dev/null >/dev/null 2>&1 &)
failures=0
case_name=""
fail() { echo "FAIL: ${case_name:+$case_name: }$*"; failures=$((failures + 1)); }
tm() { tmux -S "$socket" "$@"; }

# The server, without the user's settings, its panes in known colours (a pane in the colours of a
# terminal it never saw does not answer the question). Every pane starts its command through bash,
# never through the user's login shell, whatever that is.
printf 'set -g default-shell /bin/bash\n' >"$work/tmux.conf"
tm -f "$work/tmux.conf" new-session -d -s keeper "sleep 100000"
tm set -g window-style 'fg=#c0c0c0,bg=#000000'

# Waits until the file exists (tenths of a second, 10 s unless told).
await_file() {
    local tenths=${2:-100}
    for _ in $(seq "$tenths"); do [[ -e $1 ]] && return 0; sleep 0.1; done
    return 1
}

# Waits until the pane of session $1 shows the text $2 (tenths of a second, 10 s unless told); the pane's
# text is left in $shown.
shown=""
await_text() {
    local name=$1 text=$2 tenths=${3:-100}
    for _ in $(seq "$tenths"); do
        shown=$(tm capture-pane -p -t "$name")
        [[ $shown == *"$text"* ]] && return 0
        sleep 0.1
    done
    return 1
}

# The GBK locale, made by localedef in a folder of the script's own (LOCPATH), which any user may do
# whether or not the system has it generated; the system's when that cannot be made. gbk_environment is
# what a program run in it needs; false when neither can be had.
gbk_locale=zh_CN.GBK
gbk_environment="LC_ALL=$gbk_locale"
have_gbk_locale() {
    local own="$work/locales"
    mkdir -p "$own"
    if localedef -i zh_CN -f GBK "$own/$gbk_locale" >"$work/localedef.log" 2>&1 &&
        [[ $(LOCPATH="$own" LC_ALL=$gbk_locale locale charmap 2>/dev/null) == GBK ]]; then
        gbk_environment="LOCPATH=$own LC_ALL=$gbk_locale"
        return 0
    fi
    [[ $(LC_ALL=$gbk_locale locale charmap 2>/dev/null) == GBK ]]
}

# Sends keys to a pane: t:text as typed, hex:bytes, paste:text as one paste (\n for a line end), any
# other word a tmux key name; key_gap seconds between two keys.
key_gap=0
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
        [[ $key_gap == 0 ]] || sleep "$key_gap"
    done
}

# The script's last word: its status.
finish() {
    if ((failures > 0)); then exit 1; fi
    echo "$1: all cases passed"
    exit 0
}

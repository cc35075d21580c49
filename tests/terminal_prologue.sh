# What the real-terminal scripts share (sourced, not run): a tmux server of their own whose panes answer
# a question for their default colours as xterm does, helpers that wait for what they check with a
# generous timeout, and the GBK locale.
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }

work=$(mktemp -d)
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
case_name=""
fail() { echo "FAIL: ${case_name:+$case_name: }$*"; failures=$((failures + 1)); }
tm() { tmux -S "$socket" "$@"; }

# The server, without the user's settings, its panes in known colours (a pane in the colours of a
# terminal it never saw does not answer the question).
tm -f /dev/null new-session -d -s keeper "sleep 100000"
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

# Makes the GBK locale where it is missing (CI runs as root); false when it cannot be had.
gbk_locale=zh_CN.GBK
have_gbk_locale() {
    locale -a 2>/dev/null | grep -qix 'zh_CN\.gbk' && return 0
    localedef -i zh_CN -f GBK "$gbk_locale" >/dev/null 2>&1
    locale -a 2>/dev/null | grep -qix 'zh_CN\.gbk'
}

# The script's last word: its status.
finish() {
    if ((failures > 0)); then exit 1; fi
    echo "$1: all cases passed"
    exit 0
}

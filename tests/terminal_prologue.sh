# What the real-terminal scripts add to the shared prologue (sourced, not run): their tmux server, whose
# panes answer a question for their default colours as xterm does, waits for a pane's text, the GBK
# locale, keys sent to a pane, and vandrel started in a pane in a UTF-8 or a GBK terminal.
source "$(dirname "${BASH_SOURCE[0]}")/support/prologue.sh"
need tmux
open_scratch

# The server, its panes in known colours (a pane in the colours of a terminal it never saw does not
# answer the question).
tm new-session -d -s keeper "sleep 100000"
tm set -g window-style 'fg=#c0c0c0,bg=#000000'

# Waits until the file exists (tenths of a second, 10 s unless told).
await_file() { wait_until "$(tenths_as_seconds "${2:-100}")" test -e "$1"; }
tenths_as_seconds() { echo "$(($1 / 10)).$(($1 % 10))"; }

# Waits until the pane of session $1 shows the text $2 (tenths of a second, 10 s unless told); the pane's
# text is left in $shown.
shown=""
pane_shows() {
    shown=$(tm capture-pane -p -t "$1")
    [[ $shown == *"$2"* ]]
}
await_text() { wait_until "$(tenths_as_seconds "${3:-100}")" pane_shows "$1" "$2"; }

# The GBK locale, made in a folder of the script's own; the system's when that cannot be made.
# gbk_environment is what a program run in it needs; false when neither can be had.
gbk_locale=zh_CN.GBK
gbk_environment="LC_ALL=$gbk_locale"
have_gbk_locale() {
    if own_locale zh_CN GBK; then
        gbk_environment="LOCPATH=$locale_path LC_ALL=$gbk_locale"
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

# What a program that should have ended is doing: each of its processes in the case's folder (others may
# run the same program beside it), their state, kernel wait and system call, and the last lines of the
# case's pane, for the message of a case that failed.
still_running() {
    local pid
    for pid in $(pgrep -f -- "^$program\$"); do
        [[ -z ${dir:-} || $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$(realpath "$dir")" ]] || continue
        echo "pid $pid: $(ps -o stat=,wchan:32= -p "$pid" 2>/dev/null) syscall $(cut -d' ' -f1 "/proc/$pid/syscall" 2>/dev/null)"
    done
    tm capture-pane -p -t "$case_name" 2>/dev/null | grep -v '^$' | tail -n 5
}

# A line typed at the pane of the case, and Enter.
type_line() {
    tm send-keys -t "$case_name" -l "$1"
    tm send-keys -t "$case_name" Enter
}

# Fails when a sanitizer wrote a report into the folder.
check_no_sanitizer_report() {
    if compgen -G "$1/sanitizer*" >/dev/null; then fail "sanitizer report: $(cat "$1"/sanitizer*)"; fi
}

# Starts $program in folder $work/<name> (made when missing), in a tmux session of that name and the size
# given (<columns>x<rows>), through a named shell (dash) that writes its status to `status` and then ENDED
# to the pane: in a UTF-8 terminal (utf8) or a GBK one (gbk: GNU screen in tmux, the program in a GBK
# locale; screen shows the GBK as UTF-8 to tmux and hands typed UTF-8 on as GBK). Words after the size are
# more variables for its environment. With --stoppable first, the shell has job control: a program
# stopped (Ctrl-Z) leaves `stopped` in the folder and is brought back with fg once `resume` is there.
start_program() {
    local stoppable=0
    [[ $1 == --stoppable ]] && { stoppable=1; shift; }
    local name=$1 charset=$2 size=$3
    shift 3
    local dir="$work/$name" environment="LC_ALL=C.UTF-8"
    [[ $charset == gbk ]] && environment=$gbk_environment
    mkdir -p "$dir"
    {
        ((stoppable)) && echo "set -m"
        echo "cd '$dir'"
        echo "export $environment $*"
        echo "export ASAN_OPTIONS=\"\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer\""
        echo "export UBSAN_OPTIONS=\"\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer\""
        if ((stoppable)); then
            cat <<SCRIPT
'$program' &
fg %1 > /dev/null
status=\$?
if [ \$status = $((128 + $(kill -l TSTP))) ]; then
    echo stopped > stopped
    while [ ! -e resume ]; do sleep 0.05; done
    fg %1 > /dev/null
    status=\$?
fi
echo \$status > status
SCRIPT
        else
            echo "'$program'"
            echo "echo \$? > status"
        fi
        echo "echo ENDED"
        echo "sleep 60"
    } >"$dir/run.sh"
    if [[ $charset == gbk ]]; then
        printf 'startup_message off\nautodetach off\ndefencoding GBK\nvbell off\n' >"$dir/screenrc"
        tm new-session -d -x "${size%x*}" -y "${size#*x}" -s "$name" \
            "cd '$dir' && LC_ALL=C.UTF-8 screen -c '$dir/screenrc' -U dash '$dir/run.sh'"
    else
        tm new-session -d -x "${size%x*}" -y "${size#*x}" -s "$name" "dash '$dir/run.sh'"
    fi
}

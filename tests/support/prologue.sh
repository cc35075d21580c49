# What every script that drives the programs in a terminal shares, the tmux ones and the wine ones alike
# (sourced, not run): the tally of failures and the last word, the tools a script needs, a scratch folder
# with a tmux server of its own that go however the script ends, waits with a deadline, locales made in a
# folder of the script's own, and GBK text. `open_scratch` starts the scratch folder and its watcher.
set -u

failures=0
case_name=""
fail() { echo "FAIL: ${case_name:+$case_name: }$*"; failures=$((failures + 1)); }

# The script's last word: its status.
finish() {
    if ((failures > 0)); then exit 1; fi
    echo "$1: all cases passed"
    exit 0
}

# A test that cannot be run here says why and reports itself skipped (status 77), never passed.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# The programs the script needs: a missing one ends it by `tool_missing` (a failure unless the script
# says otherwise).
tool_missing() { echo "$1 is missing"; exit 1; }
need() {
    local tool
    for tool in "$@"; do
        type -P "$tool" >/dev/null || tool_missing "$tool"  # the program, not a function of ours
    done
}

# Typed or stored text in GBK.
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# Runs the command until it succeeds, every tenth of a second; false when it has not after `seconds`
# (tenths allowed: 0.5) of such tries, which a loaded machine makes longer, never shorter.
wait_until() {
    local seconds=$1 tenths try
    shift
    tenths=$((${seconds%.*} * 10))
    [[ $seconds == *.* ]] && tenths=$((tenths + ${seconds#*.}))
    for ((try = 0; try < tenths; try++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The scratch folder $work, with a tmux server of its own (socket $socket, settings $work/tmux.conf) and
# GNU screen's sessions in a folder of its own (SCREENDIR); all of them, and whatever `end_own_sessions`
# ends, go when the script ends however it ends. The script runs `at_exit` commands first.
exit_commands=()
at_exit() { exit_commands+=("$1"); }
run_exit_commands() {
    local command
    for command in "${exit_commands[@]}"; do eval "$command"; done
}

# Ends every terminal session of the script: each GNU screen session (a screen whose tmux pane went away
# detaches and lives on with its program), the tmux server and the programs in its panes, then what the
# script's own part adds (`end_own_sessions`).
end_own_sessions() { :; }
end_sessions() {
    local session
    for session in $(command screen -ls 2>/dev/null | awk '/\t[0-9]+\./ { print $1 }'); do
        command screen -S "$session" -X quit >/dev/null 2>&1
    done
    command tmux -S "$socket" kill-server 2>/dev/null
    end_own_sessions
    return 0
}

# The deadline of the script's own in seconds after open_scratch (0: none): the watcher then sends it
# USR1, ends its sessions and the commands it waits for, so that its own ending runs.
own_deadline=0

open_scratch() {
    work=$(mktemp -d)
    socket="$work/tmux.sock"
    export SCREENDIR="$work/screens"
    mkdir -m 700 "$SCREENDIR"
    # The server reads the script's settings, never the user's: a pane starts its command through bash,
    # whatever the login shell (a non-interactive dash dies of the Ctrl+C sent to the program it runs).
    printf 'set -g default-shell /bin/bash\n' >"$work/tmux.conf"
    trap 'run_exit_commands; end_sessions; rm -rf "$work"' EXIT
    # A signal to the script ends it through that trap as well.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # A script killed outright (a test's time running out) runs no trap: a watcher of its own, outside the
    # script's process tree (which the timeout kills whole), ends the sessions and removes the folder once
    # the script is gone; and at the script's deadline it wakes the script.
    (setsid bash -c "$(declare -f end_sessions end_own_sessions)"'
        script=$1 work=$2 socket=$3 deadline=$4
        while kill -0 "$script" 2>/dev/null; do
            if ((deadline > 0 && SECONDS >= deadline)); then
                kill -USR1 "$script"
                end_sessions
                pkill -TERM -P "$script"
                deadline=0
            fi
            sleep 1
        done
        end_sessions
        rm -rf "$work"' watcher $$ "$work" "$socket" "$own_deadline" </dev/null >/dev/null 2>&1 &)
}

# Every tmux of the script talks to its own server, with the script's settings.
tm() { command tmux -f "$work/tmux.conf" -S "$socket" "$@"; }

# A locale made by localedef in the script's own folder (LOCPATH), which any user may do whether or not
# the system has it generated: own_locale <input> <charmap>. True when it is made and speaks that
# character set; `locale_path` is then its folder.
own_locale() {
    local name=$1.$2
    locale_path="$work/locales"
    mkdir -p "$locale_path"
    localedef -i "$1" -f "$2" "$locale_path/$name" >"$work/localedef.log" 2>&1 &&
        [[ $(LOCPATH="$locale_path" LC_ALL=$name locale charmap 2>/dev/null) == "$2" ]]
}

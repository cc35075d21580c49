#!/usr/bin/env bash
# A Windows test that runs out of time leaves nothing behind: a test whose vandrel.exe waits in a tmux pane
# and whose own command hangs is ended by its deadline with a word of why, and one killed outright (as a
# ctest timeout kills) is cleaned up by its watcher. Either way no process of its wine prefix, no tmux
# server and no scratch folder outlives it.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ wine tmux
windows_build=$(realpath "$1")
[[ -f $windows_build/vandrel.exe ]] || { echo "FAIL: $windows_build/vandrel.exe was not built"; exit 1; }
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT

# The test that hangs: vandrel.exe at its password in a pane, and in the foreground a vandrel.exe reading
# a pipe that never brings a key. It writes its folder and prefix to $2 once both run.
printf 'source %q\n' "$(realpath "$(dirname "$0")/common.sh")" >"$here/hanging.sh"
cat >>"$here/hanging.sh" <<'EOF'
windows_build=$1
begin
wine_pane hanging "$work" 120x40 "$windows_build/vandrel.exe"
wait_for "请输入六位数密码：" 120 || { echo "FAIL: vandrel.exe did not start in the pane"; exit 1; }
echo "$work $WINEPREFIX" >"$2"
sleep 100000 | wine "$windows_build/vandrel.exe" >/dev/null
echo "FAIL: the hanging command ended"
EOF

# The pids of the processes started with the prefix in their environment (wine's services and server too).
of_prefix() { grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3; }

# Waits up to 30 s until nothing of the test's is left; says what is.
nothing_left() {
    local name=$1 folder=$2 prefix=$3 left
    for _ in $(seq 30); do
        left=$(of_prefix "$prefix")
        [[ -z $left && ! -e $folder ]] && return 0
        sleep 1
    done
    [[ -z $left ]] || fail "$name: processes of its wine are left: $(ps -o pid=,args= -p "$(echo $left | tr ' ' ,)")"
    [[ ! -e $folder ]] || fail "$name: its folder $folder is left: $(ls "$folder")"
}

# Starts the hanging test, waits until its programs run and checks that they do; its folder and prefix in
# $folder and $prefix.
start_hanging() {
    local name=$1 deadline=$2
    rm -f "$here/started"
    VANDREL_TEST_DEADLINE=$deadline bash "$here/hanging.sh" "$windows_build" "$here/started" >"$here/$name.out" 2>&1 &
    hanging=$!
    folder="" prefix=""
    for _ in $(seq "$deadline"); do
        [[ -s $here/started ]] && break
        kill -0 "$hanging" 2>/dev/null || break
        sleep 1
    done
    [[ -s $here/started ]] || { fail "$name: the hanging test never got going:"; cat "$here/$name.out"; return 1; }
    read -r folder prefix <"$here/started"
    # Not a vacuous check: while it runs, its wine is found.
    for _ in $(seq 20); do (($(of_prefix "$prefix" | wc -l) >= 3)) && return 0; sleep 0.5; done
    fail "$name: the processes of its wine prefix are not found while it runs: $(of_prefix "$prefix")"
}

# Its own deadline ends it, with a failure and the reason.
if start_hanging deadline 90; then
    timeout 150 tail --pid="$hanging" -f /dev/null
    if kill -0 "$hanging" 2>/dev/null; then
        fail "deadline: the test is still running a minute past its deadline"
        kill -KILL "$hanging"
    fi
    wait "$hanging"
    status=$?
    ((status == 1)) || fail "deadline: the test ended with status $status, not 1"
    grep -q "ran out of its own time" "$here/deadline.out" || fail "deadline: no word of the time: $(cat "$here/deadline.out")"
    nothing_left deadline "$folder" "$prefix"
fi

# The process and every process under it, as ctest's timeout kills a test.
tree_of() {
    local child
    echo "$1"
    for child in $(ps -o pid= --ppid "$1"); do tree_of "$child"; done
}

# Killed outright, with the commands it waits for: its watcher ends what it left.
if start_hanging killed 600; then
    kill -KILL $(tree_of "$hanging")
    wait "$hanging" 2>/dev/null
    nothing_left killed "$folder" "$prefix"
fi

finish "deadline"

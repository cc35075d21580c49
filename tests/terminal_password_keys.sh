#!/usr/bin/env bash
# vandrel-passwd's keys in a real terminal (tmux, UTF-8): a key it cannot take (a seventh one, a broken
# UTF-8 character, a character GBK lacks, a Chinese one) rings the bell, shows no star and is left out;
# the password set is the six keys shown, and vandrel then opens with them.
set -u
passwd=$(realpath "$1")
vandrel=$(realpath "$2")
source "$(dirname "$0")/terminal_prologue.sh"
need dash

prompt="请输入新的六位密码："
second_prompt="请再输入一次新密码："

# key words for send_keys: the first entry's, then the second's (Enter is added to each).
cases=(
    "seventh-key|t:abcdef t:g|t:abcdef"
    "broken-utf8|hex:e4 t:abcdef|t:abcdef"
    "broken-utf8-amid|t:abc hex:e4 t:def|t:abcdef"
    "no-gbk-form|hex:f09f9880 t:abcdef|t:abcdef"
    "chinese|t:中 t:abcdef|t:abcdef"
)

for each in "${cases[@]}"; do
    IFS='|' read -r name first second <<<"$each"
    case_name=$name
    dir="$work/$case_name"
    mkdir -p "$dir"
    cat >"$dir/run.sh" <<EOF
cd '$dir'
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="\${ASAN_OPTIONS:-}:log_path=$dir/sanitizer"
export UBSAN_OPTIONS="\${UBSAN_OPTIONS:-}:log_path=$dir/sanitizer"
while [ ! -e go ]; do sleep 0.05; done
'$passwd'
echo \$? > status
sleep 60
EOF
    tm new-session -d -x 120 -y 40 -s "$case_name" "dash '$dir/run.sh'"
    tm pipe-pane -o -t "$case_name" "cat >> '$dir/screen'"
    touch "$dir/go"
    await_text "$case_name" "$prompt" || fail "the prompt did not come"
    # shellcheck disable=SC2086 # the words are the keys
    send_keys "$case_name" $first
    await_text "$case_name" "$prompt******" 30 || fail "the six keys show no six stars: $shown"
    [[ $shown != *"$prompt*******"* ]] || fail "a refused key shows a star"
    sleep 0.3
    [[ $(tr -cd '\a' <"$dir/screen" | wc -c) -ge 1 ]] || fail "the refused key rang no bell"
    tm send-keys -t "$case_name" Enter
    await_text "$case_name" "$second_prompt" 30 || fail "the first entry was not taken: $shown"
    # shellcheck disable=SC2086
    send_keys "$case_name" $second Enter
    await_file "$dir/status" || fail "the program did not end"
    [[ $(cat "$dir/status" 2>/dev/null) == 0 ]] || fail "ended with status $(cat "$dir/status" 2>/dev/null): $shown"
    await_text "$case_name" "密码已修改。" 10 || fail "the password was not set: $shown"
    # The password is the six keys shown: vandrel opens with abcdef (its menu shows its last item).
    run=$(printf 'abcdef8' | (cd "$dir" && LC_ALL=C.UTF-8 "$vandrel" 2>&1))
    [[ $run == *"退出系统"* && $run != *"密码错误"* ]] || fail "vandrel does not open with abcdef"
    check_no_sanitizer_report "$dir"
    tm kill-session -t "$case_name" 2>/dev/null
done

finish "password keys at a terminal"

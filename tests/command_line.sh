#!/usr/bin/env bash
# The command lines of the suite. The four programs take no arguments: given any, they run exactly as
# without them, to the byte on screen and on disk. vandrel-passwd answers --help and --version on
# standard output with status 0, in the locale's character set, and touches nothing; any other argument
# is refused on standard error with status 2 before it asks anything.
#
# Usage: command_line.sh <folder of the built programs> <the suite's version>
set -u
programs=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs a program in a fresh folder of its own, in the C locale, with the input typed in GBK:
# run <name> <input> <program> [arguments...]. The folder $work/<name> then holds `out`, `status` and
# whatever the program wrote.
run() {
    local name=$1 input=$2
    shift 2
    mkdir -p "$work/$name/files"
    (cd "$work/$name/files" && printf '%s' "$input" | iconv -f UTF-8 -t GBK | LC_ALL=C timeout 60 "$@" >"../out" 2>"../err"
     echo $? >"../status")
}

# Key 1, a count of one, and the book, as every edition asks for it.
book=$'11\n红楼梦 曹雪芹 5 人民文学 1982 9.5\n'
inputs=(
    "vandrel|123456${book}2k"
    "ostrel|${book}2k"
    "pellory|${book}2k"
    "brinnet|${book}2k"
)
argument_sets=("--help" "--version" "-x 1 2" "--help --version extra")

for entry in "${inputs[@]}"; do
    program=${entry%%|*} input=${entry#*|}
    (
        run "$program-plain" "$input" "$programs/$program"
        k=0
        for arguments in "${argument_sets[@]}"; do
            # shellcheck disable=SC2086  # each set is split into its arguments on purpose
            run "$program-args$k" "$input" "$programs/$program" $arguments
            k=$((k + 1))
        done
    ) &
done
wait

for entry in "${inputs[@]}"; do
    program=${entry%%|*}
    plain="$work/$program-plain"
    [[ $(cat "$plain/status") == 0 ]] || fail "$program without arguments: status $(cat "$plain/status")"
    [[ -n $(ls -A "$plain/files") || $program == pellory ]] || fail "$program without arguments saved nothing"
    LC_ALL=C grep -qF "$(printf '%s' '曹雪芹' | iconv -f UTF-8 -t GBK)" "$plain/out" ||
        fail "$program without arguments did not list the book typed"
    k=0
    for arguments in "${argument_sets[@]}"; do
        given="$work/$program-args$k"
        cmp -s "$plain/status" "$given/status" || fail "$program $arguments: status $(cat "$given/status")"
        cmp -s "$plain/out" "$given/out" || fail "$program $arguments: the screens differ from a run without arguments"
        diff -r "$plain/files" "$given/files" >/dev/null || fail "$program $arguments: the files it left differ"
        k=$((k + 1))
    done
done

# --- vandrel-passwd -----------------------------------------------------------------------------------------
passwd="$programs/vandrel-passwd"
usage_start="用法：vandrel-passwd [--help] [--version]"
version_line="vandrel-passwd (vandrel) $version"

# Answers in the locale's character set: UTF-8 in a UTF-8 locale, GBK in every other.
check_answer() {
    local arguments=$1 expected_first_line=$2
    local folder="$work/passwd ${arguments// /_}"
    mkdir -p "$folder"
    local utf8 gbk status
    # shellcheck disable=SC2086
    utf8=$(cd "$folder" && LC_ALL=C.UTF-8 timeout 10 "$passwd" $arguments </dev/null)
    status=$?
    [[ $status == 0 ]] || fail "vandrel-passwd $arguments: status $status"
    [[ ${utf8%%$'\n'*} == "$expected_first_line" ]] ||
        fail "vandrel-passwd $arguments: first line \"${utf8%%$'\n'*}\", not \"$expected_first_line\""
    [[ $utf8 != *请输入* ]] || fail "vandrel-passwd $arguments: asked for a password"
    # shellcheck disable=SC2086
    gbk=$(cd "$folder" && LC_ALL=C timeout 10 "$passwd" $arguments </dev/null | iconv -f GBK -t UTF-8)
    [[ $gbk == "$utf8" ]] || fail "vandrel-passwd $arguments: the GBK answer is not the UTF-8 one"
    [[ -z $(ls -A "$folder") ]] || fail "vandrel-passwd $arguments: left files: $(ls -A "$folder")"
}
check_answer "--help" "$usage_start"
check_answer "--version" "$version_line"
check_answer "other --help" "$usage_start"
check_answer "--version --help" "$version_line"
check_answer "--help --version" "$usage_start"

usage=$(LC_ALL=C.UTF-8 "$passwd" --help)
for option in --help --version; do
    [[ $usage == *"  $option "* ]] || fail "vandrel-passwd --help does not explain $option"
done

# Any other argument is refused before the dialogue: one line on standard error naming it, status 2,
# nothing asked, nothing written. After "--" every argument is one too many, even one that looks like an
# option. The line follows the locale's character set as the answers do.
# arguments | the line on standard error
refusals=(
    "--bogus|vandrel-passwd：不认识的选项 --bogus（vandrel-passwd --help 显示用法）"
    "-h|vandrel-passwd：不认识的选项 -h（vandrel-passwd --help 显示用法）"
    "extra|vandrel-passwd：多余的参数 extra（vandrel-passwd --help 显示用法）"
    "-- -x|vandrel-passwd：多余的参数 -x（vandrel-passwd --help 显示用法）"
    "-|vandrel-passwd：多余的参数 -（vandrel-passwd --help 显示用法）"
)
for refusal in "${refusals[@]}"; do
    arguments=${refusal%%|*} expected=${refusal#*|}
    folder="$work/passwd-refused ${arguments// /_}"
    mkdir -p "$folder"
    for locale in C.UTF-8 C; do
        # shellcheck disable=SC2086
        out=$(cd "$folder" && printf '654321\r654321\r' | LC_ALL=$locale timeout 30 "$passwd" $arguments 2>"$work/err")
        status=$?
        if [[ $locale == C ]]; then errors=$(iconv -f GBK -t UTF-8 <"$work/err"); else errors=$(<"$work/err"); fi
        [[ $status == 2 ]] || fail "vandrel-passwd $arguments ($locale): status $status, not 2"
        [[ $errors == "$expected" ]] || fail "vandrel-passwd $arguments ($locale): said \"$errors\", not \"$expected\""
        [[ -z $out ]] || fail "vandrel-passwd $arguments ($locale): wrote \"$out\" on standard output"
    done
    [[ -z $(ls -A "$folder") ]] || fail "vandrel-passwd $arguments: left files: $(ls -A "$folder")"
done

# "--" alone ends the options and leaves nothing to refuse: the dialogue runs and sets the password.
mkdir -p "$work/passwd-dashes"
answer=$(cd "$work/passwd-dashes" && printf '654321\r654321\r' | LC_ALL=C.UTF-8 timeout 30 "$passwd" --)
status=$?
[[ $status == 0 && $answer == *密码已修改。* ]] || fail "vandrel-passwd --: status $status, \"$answer\""
[[ -s $work/passwd-dashes/vandrel.passwd ]] || fail "vandrel-passwd --: no vandrel.passwd written"

((failures == 0)) || exit 1
echo "command lines: all cases passed"

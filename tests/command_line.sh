#!/usr/bin/env bash
# The command lines of the suite. The four programs and vandrel-passwd answer --help and --version on
# standard output with status 0, in the locale's character set, and touch nothing: no welcome, no file.
# Any other argument is refused on standard error with status 2 before anything is shown or asked; "--"
# alone leaves nothing to refuse, and the program runs exactly as without arguments, to the byte on screen
# and on disk. An answer that cannot be written (a full disk) is said on standard error with status 1.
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
for entry in "${inputs[@]}"; do
    program=${entry%%|*} input=${entry#*|}
    (
        run "$program-plain" "$input" "$programs/$program"
        run "$program-dashes" "$input" "$programs/$program" --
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
    given="$work/$program-dashes"
    cmp -s "$plain/status" "$given/status" || fail "$program --: status $(cat "$given/status")"
    cmp -s "$plain/out" "$given/out" || fail "$program --: the screens differ from a run without arguments"
    [[ ! -s $given/err ]] || fail "$program --: said \"$(cat "$given/err")\""
    diff -r "$plain/files" "$given/files" >/dev/null || fail "$program --: the files it left differ"
done

# The answers, in the locale's character set: UTF-8 in a UTF-8 locale, GBK in every other.
# check_answer <program> <arguments> <the answer's first line>
check_answer() {
    local program=$1 arguments=$2 expected_first_line=$3
    local folder="$work/$program answer ${arguments// /_}"
    mkdir -p "$folder"
    local utf8 gbk status
    # shellcheck disable=SC2086
    utf8=$(cd "$folder" && printf '123456' | LC_ALL=C.UTF-8 timeout 10 "$programs/$program" $arguments 2>"$folder.err")
    status=$?
    [[ $status == 0 ]] || fail "$program $arguments: status $status"
    [[ ${utf8%%$'\n'*} == "$expected_first_line" ]] ||
        fail "$program $arguments: first line \"${utf8%%$'\n'*}\", not \"$expected_first_line\""
    [[ $utf8 != *请输入* && $utf8 != *欢* && $utf8 != *$'\e'* ]] || fail "$program $arguments: started its dialogue"
    [[ ! -s $folder.err ]] || fail "$program $arguments: said \"$(cat "$folder.err")\" on standard error"
    # shellcheck disable=SC2086
    gbk=$(cd "$folder" && LC_ALL=C timeout 10 "$programs/$program" $arguments </dev/null | iconv -f GBK -t UTF-8)
    [[ $gbk == "$utf8" ]] || fail "$program $arguments: the GBK answer is not the UTF-8 one"
    [[ -z $(ls -A "$folder") ]] || fail "$program $arguments: left files: $(ls -A "$folder")"
}

# A refusal: one line on standard error, status 2, nothing on standard output, no file.
# check_refusal <program> <arguments> <the line>
check_refusal() {
    local program=$1 arguments=$2 expected=$3
    local folder="$work/$program refused ${arguments// /_}"
    mkdir -p "$folder"
    local locale out status errors
    for locale in C.UTF-8 C; do
        # shellcheck disable=SC2086
        out=$(cd "$folder" && printf '123456\r654321\r654321\r' | LC_ALL=$locale timeout 30 "$programs/$program" $arguments 2>"$work/err")
        status=$?
        if [[ $locale == C ]]; then errors=$(iconv -f GBK -t UTF-8 <"$work/err"); else errors=$(<"$work/err"); fi
        [[ $status == 2 ]] || fail "$program $arguments ($locale): status $status, not 2"
        [[ $errors == "$expected" ]] || fail "$program $arguments ($locale): said \"$errors\", not \"$expected\""
        [[ -z $out ]] || fail "$program $arguments ($locale): wrote \"$out\" on standard output"
    done
    [[ -z $(ls -A "$folder") ]] || fail "$program $arguments: left files: $(ls -A "$folder")"
}

# An answer into a full disk: said, status 1.
check_unwritten_answer() {
    local program=$1 option=$2 errors status
    errors=$(LC_ALL=C.UTF-8 timeout 10 "$programs/$program" "$option" </dev/null 2>&1 >/dev/full)
    status=$?
    [[ $status == 1 ]] || fail "$program $option into /dev/full: status $status, not 1"
    [[ $errors == "$program：无法写入标准输出。" ]] || fail "$program $option into /dev/full: said \"$errors\""
}

for program in vandrel ostrel pellory brinnet; do
    usage_line="用法：$program [--help] [--version]"
    check_answer "$program" "--help" "$usage_line"
    check_answer "$program" "--version" "$program (vandrel) $version"
    check_answer "$program" "--version --help" "$program (vandrel) $version"
    help=$(LC_ALL=C.UTF-8 "$programs/$program" --help)
    for said in "  --help " "  --version " "vandrel-csv"; do
        [[ $help == *"$said"* ]] || fail "$program --help does not say \"$said\""
    done
    hint="（用法：$program [--help] [--version]）"
    check_refusal "$program" "-x 1 2" "$program：不认识的选项 -x$hint"
    check_refusal "$program" "extra" "$program：多余的参数 extra$hint"
    check_refusal "$program" "-- --help" "$program：多余的参数 --help$hint"
    check_refusal "$program" "--help=1" "$program：不认识的选项 --help=1$hint"
    check_unwritten_answer "$program" --help
    check_unwritten_answer "$program" --version
done
# What each program's help tells of its files and its password.
help_says=(
    "vandrel|bookinformation|vandrel.passwd|123456|vandrel-passwd"
    "ostrel|bookinformation|没有登录密码|*.lock"
    "pellory|不读也不写任何文件|没有登录密码|98"
    "brinnet|图书信息管理系统.txt|没有登录密码|104"
)
for entry in "${help_says[@]}"; do
    IFS='|' read -r -a said <<<"$entry"
    program=${said[0]}
    said=("${said[@]:1}")
    help=$(LC_ALL=C.UTF-8 "$programs/$program" --help)
    for text in "${said[@]}"; do
        [[ $help == *"$text"* ]] || fail "$program --help does not say \"$text\""
    done
done
check_unwritten_answer vandrel-passwd --help
check_unwritten_answer vandrel-csv --version

# --- vandrel-passwd -----------------------------------------------------------------------------------------
passwd="$programs/vandrel-passwd"
usage_start="用法：vandrel-passwd [--help] [--version]"
version_line="vandrel-passwd (vandrel) $version"

check_answer vandrel-passwd "--help" "$usage_start"
check_answer vandrel-passwd "--version" "$version_line"
check_answer vandrel-passwd "other --help" "$usage_start"
check_answer vandrel-passwd "--version --help" "$version_line"
check_answer vandrel-passwd "--help --version" "$usage_start"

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
    check_refusal vandrel-passwd "${refusal%%|*}" "${refusal#*|}"
done

# "--" alone ends the options and leaves nothing to refuse: the dialogue runs and sets the password.
mkdir -p "$work/passwd-dashes"
answer=$(cd "$work/passwd-dashes" && printf '654321\r654321\r' | LC_ALL=C.UTF-8 timeout 30 "$passwd" --)
status=$?
[[ $status == 0 && $answer == *密码已修改。* ]] || fail "vandrel-passwd --: status $status, \"$answer\""
[[ -s $work/passwd-dashes/vandrel.passwd ]] || fail "vandrel-passwd --: no vandrel.passwd written"

((failures == 0)) || exit 1
echo "command lines: all cases passed"

#!/usr/bin/env bash
# The Windows zip is reproducible: the same commit, cloned into two folders of different paths and
# cross-built there from scratch as the package-windows workflow builds it (in two time zones), gives
# byte-identical zips, whose entries and programs are dated by the commit.
#
# Usage: reproducible_zip.sh <source folder>
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++ x86_64-w64-mingw32-objdump git cmake cpack cmp python3
source_tree=$(realpath "$1")
git -C "$source_tree" rev-parse --verify -q HEAD >/dev/null || skip "$source_tree is not a git checkout"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=(vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv)

# Clones the commit into the folder, cross-builds the programs and makes the zip in <folder>/packages.
build_zip() {
    local folder=$1 zone=$2
    mkdir -p "$(dirname "$folder")"
    git clone -q --no-hardlinks "$source_tree" "$folder" || return 1
    git -C "$folder" checkout -q "$(git -C "$source_tree" rev-parse HEAD)" || return 1
    (
        cd "$folder" &&
        env -u SOURCE_DATE_EPOCH TZ="$zone" cmake --preset windows -DVANDREL_TESTS=OFF >"$folder.log" 2>&1 &&
        env -u SOURCE_DATE_EPOCH TZ="$zone" cmake --build build-windows -j4 --target "${targets[@]}" >>"$folder.log" 2>&1 &&
        env -u SOURCE_DATE_EPOCH TZ="$zone" cpack --config build-windows/CPackConfig.cmake -B "$folder/packages" \
            >>"$folder.log" 2>&1
    ) || { tail -30 "$folder.log"; return 1; }
}

first="$work/a/vandrel"
second="$work/another-folder/deeper/vandrel-copy"
build_zip "$first" UTC & first_job=$!
build_zip "$second" Asia/Shanghai & second_job=$!
wait "$first_job" || fail "the first build did not make its zip"
wait "$second_job" || fail "the second build did not make its zip"
((failures == 0)) || finish "reproducible zip"

zips=("$first"/packages/*.zip)
one=${zips[0]}
other="$second/packages/${one##*/}"
if [[ ! -f $one || ! -f $other ]]; then
    fail "the zip was not made: $(ls "$first/packages" "$second/packages")"
    finish "reproducible zip"
fi
cmp -s "$one" "$other" || fail "${one##*/} differs between the two builds: $(cmp "$one" "$other" | head -1)"

# Every entry, and every program's own header, is dated by the commit.
commit_time=$(git -C "$source_tree" log -1 --format=%ct)
dates=$(python3 - "$one" <<'PYTHON'
import sys, zipfile
print(" ".join(sorted({"%04d-%02d-%02d %02d:%02d:%02d" % info.date_time for info in zipfile.ZipFile(sys.argv[1]).infolist()})))
PYTHON
)
# A zip keeps times to two seconds, without a zone: the commit's time in UTC, rounded down to even seconds.
expected=$(date -u -d "@$((commit_time - commit_time % 2))" '+%Y-%m-%d %H:%M:%S')
[[ $dates == "$expected" ]] || fail "the zip's entries are dated $dates, not $expected (the commit)"
names=$(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$one")
[[ $names == "$(tr ' ' '\n' <<<"$names" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')" ]] || fail "the entries are not in name order: $names"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$one") || fail "the zip cannot be unpacked"
# The header's time as objdump shows it, in UTC.
header_time=$(date -u -d "@$commit_time" '+%a %b %e %H:%M:%S %Y')
for program in "${targets[@]}"; do
    header=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$work/unpacked/$program.exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
    [[ $header == "$header_time" ]] || fail "$program.exe is dated '$header', not the commit's time ($header_time)"
done
finish "reproducible zip"

#!/usr/bin/env bash
# The packages are reproducible: the same commit, cloned into two folders of different paths and built
# there from scratch as the package workflow builds it, by two different users, gives byte-identical .deb
# and .tar.gz files, every entry owned by root (0:0). Only what the packages hold is built (no tests), and
# the package step runs as the package workflow runs it.
#
# Usage: reproducible_packages.sh <source folder> <the suite's version>
set -u
export TZ=UTC  # the times listed below are compared with the commit's in UTC
source=$(realpath "$1")
version=$2
for tool in git cmake cpack cmp; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
# Built from a commit: a tree that is no git checkout (an unpacked source archive) has none to clone.
git -C "$source" rev-parse --verify -q HEAD >/dev/null || { echo "SKIP: $source is not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What the packages hold: the programs and the compressed pages and changelog.
targets=(vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv package_files)

# The second copy is built by another user than the first, so that whatever of the builder a package
# would carry shows: as root, by the user nobody, in a folder given to it. Where there is no second user
# to be had (not root), both are built by this one, and the owners listed below still tell.
as_other=()
if ((EUID == 0)) && id -u nobody >/dev/null 2>&1; then
    as_other=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    chmod 755 "$work"
else
    echo "NOTE: both copies are built by $(id -un): only root can build as a second user"
fi

# Clones the commit into the folder, builds what the packages need and makes them in <folder>/packages,
# as the user the command after the folder gives (none: this one). Each build has a clean environment of
# its own but for the paths, so that nothing of this run leaks in.
build_packages() {
    local folder=$1
    shift
    local as=("$@")
    mkdir -p "$(dirname "$folder")"
    git clone -q --no-hardlinks "$source" "$folder" || return 1
    git -C "$folder" checkout -q "$(git -C "$source" rev-parse HEAD)" || return 1
    ((${#as[@]} == 0)) || chown -R "$("${as[@]}" id -u):$("${as[@]}" id -g)" "$folder" || return 1
    (
        cd "$folder" &&
        "${as[@]}" env -u SOURCE_DATE_EPOCH cmake --preset default -DVANDREL_TESTS=OFF >"$folder.log" 2>&1 &&
        "${as[@]}" env -u SOURCE_DATE_EPOCH cmake --build build -j4 --target "${targets[@]}" >>"$folder.log" 2>&1 &&
        "${as[@]}" env -u SOURCE_DATE_EPOCH cpack --config build/CPackConfig.cmake -G "DEB;TGZ" \
            -B "$folder/packages" >>"$folder.log" 2>&1
    ) || { tail -30 "$folder.log"; return 1; }
    # A package dated by its build is no reproducible one, even where the two happen to agree.
    ! grep -q "could not be read" "$folder.log" || { grep -A3 "could not be read" "$folder.log"; return 1; }
}

first="$work/a/vandrel"
second="$work/another-folder/deeper/vandrel-copy"
build_packages "$first" & first_job=$!
build_packages "$second" "${as_other[@]}" & second_job=$!
wait "$first_job" || fail "the first build did not make its packages"
wait "$second_job" || fail "the second build did not make its packages"
((failures == 0)) || exit 1

deb="vandrel_${version}_$(dpkg --print-architecture 2>/dev/null || echo amd64).deb"
tarball="vandrel-$version-Linux.tar.gz"
for package in "$deb" "$tarball"; do
    one="$first/packages/$package" other="$second/packages/$package"
    if [[ ! -f $one || ! -f $other ]]; then
        fail "$package was not made: $(ls "$first/packages" "$second/packages")"
    elif ! cmp -s "$one" "$other"; then
        fail "$package differs between the two builds"
        # Where they differ, for whoever mends it.
        command -v diffoscope >/dev/null && diffoscope "$one" "$other" | head -60
        cmp "$one" "$other" | head -3
    fi
done

# Every file and folder in both packages is dated by the commit, not by the build.
commit_date=$(date -u -d "@$(git -C "$source" log -1 --format=%ct)" '+%Y-%m-%d %H:%M:%S')
listed_dates() { tar -t -v --full-time -f - | awk '{ print $4 " " $5 }' | sort -u; }
if command -v dpkg-deb >/dev/null && [[ -f $first/packages/$deb ]]; then
    dates=$(dpkg-deb --fsys-tarfile "$first/packages/$deb" | listed_dates)
    [[ $dates == "$commit_date" ]] || fail "the Debian package's files are dated $dates, not $commit_date (the commit)"
fi
if [[ -f $first/packages/$tarball ]]; then
    dates=$(gzip -dc "$first/packages/$tarball" | listed_dates)
    [[ $dates == "$commit_date" ]] || fail "the .tar.gz's files are dated $dates, not $commit_date (the commit)"
fi

# Every entry of both belongs to root by number, whoever built them: unpacked by root, they give no file
# or folder to the builder.
listed_owners() { tar -t -v -f - | awk '{ print $2 }' | sort -u; }
if command -v dpkg-deb >/dev/null && [[ -f $second/packages/$deb ]]; then
    owners=$(dpkg-deb --fsys-tarfile "$second/packages/$deb" | tar -t -v --numeric-owner -f - | awk '{ print $2 }' | sort -u)
    [[ $owners == 0/0 ]] || fail "the Debian package's files belong to $owners, not 0/0"
fi
if [[ -f $second/packages/$tarball ]]; then
    owners=$(gzip -dc "$second/packages/$tarball" | listed_owners)
    [[ $owners == 0/0 ]] || fail "the .tar.gz's entries belong to $owners, not to 0/0 by number"
fi

((failures == 0)) || exit 1
echo "reproducible packages: both builds gave the same bytes"

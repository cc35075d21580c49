#!/usr/bin/env bash
# The packages as a user gets them. CPack makes the Debian package and the .tar.gz from the build; the
# Debian package holds every program in /usr/bin with its manual page (gzip'd as Debian keeps them),
# the data file's page, the licence as its copyright file, and declares a package for every shared
# library the programs need; lintian reports no error on it, and no program without the hardening flags.
# Unpacked into a root of its own, its vandrel keeps a book typed through a pipe and its pages show. The
# .tar.gz holds the same files.
#
# Usage: package.sh <build folder> <source folder> <the suite's version>
set -u
build=$(realpath "$1")
source=$(realpath "$2")
version=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian man iconv; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

programs=(vandrel ostrel pellory brinnet vandrel-passwd)
[[ -x $build/vandrel-csv ]] && programs+=(vandrel-csv)

cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack could not make the packages"; exit 1; }
deb=$(ls "$work"/out/vandrel_"$version"_*.deb 2>/dev/null)
tarball=$(ls "$work"/out/vandrel-"$version"-*.tar.gz 2>/dev/null)
[[ -f $deb && -f $tarball ]] || { ls "$work/out"; echo "FAIL: no .deb or no .tar.gz of version $version"; exit 1; }

# --- what the Debian package holds ----------------------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
[[ $(dpkg-deb -f "$deb" Package) == vandrel ]] || fail "the package is not called vandrel"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"

for program in "${programs[@]}"; do
    [[ -x $root/usr/bin/$program ]] || fail "/usr/bin/$program is missing"
done
for file in "$root"/usr/bin/*; do
    program=$(basename "$file")
    page="$root/usr/share/man/man1/$program.1.gz"
    if [[ ! -f $page ]]; then
        fail "/usr/bin/$program has no manual page"
    elif ! zcat "$page" | cmp -s - "$source/man/$program.1"; then
        fail "$program.1.gz is not the page of the source tree"
    fi
done
zcat "$root/usr/share/man/man5/bookinformation.5.gz" 2>/dev/null | cmp -s - "$source/man/bookinformation.5" ||
    fail "the data file's page is not /usr/share/man/man5/bookinformation.5.gz"
cmp -s "$root/usr/share/doc/vandrel/copyright" "$source/LICENSE" ||
    fail "/usr/share/doc/vandrel/copyright is not the licence"
# The changelog names every program the package holds.
for file in "$root"/usr/bin/*; do
    zcat "$root/usr/share/doc/vandrel/changelog.gz" | grep -qw -- "$(basename "$file")" ||
        fail "the changelog does not name $(basename "$file")"
done

# gzip'd at the best compression with no name or time stamp in the header, as Debian wants them.
while read -r page; do
    header=$(od -A n -t x1 -N 10 "$page" | tr -d ' \n')
    [[ ${header:6:2} == 00 && ${header:8:8} == 00000000 && ${header:16:2} == 02 ]] ||
        fail "${page#"$root"} is not gzip -9n (header $header)"
done < <(find "$root/usr/share/man" "$root/usr/share/doc" -name '*.gz')

# Every shared library a program needs comes from a package the Debian package depends on.
# The package that holds a library, by the name it was installed under (with or without a merged /usr).
owner_of() {
    local candidate found
    for candidate in "$1" "$(readlink -f "$1")" "${1#/usr}" "/usr$1"; do
        found=$(dpkg -S "$candidate" 2>/dev/null | head -1) && [[ -n $found ]] && { echo "${found%%:*}"; return; }
    done
}
depends=$(dpkg-deb -f "$deb" Depends)
ldconfig=$(command -v ldconfig || echo /sbin/ldconfig)  # root's PATH may lack the sbin folders
for file in "$root"/usr/bin/*; do
    while read -r library; do
        path=$("$ldconfig" -p | awk -v name="$library" '$1 == name { print $NF; exit }')
        [[ -n $path ]] || { fail "$(basename "$file") needs $library, which this machine lacks"; continue; }
        owner=$(owner_of "$path")
        [[ -n $owner ]] || { fail "no package owns $path"; continue; }
        [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
            fail "$(basename "$file") needs $library of $owner, which Depends ($depends) lacks"
    done < <(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }')
done

# The README names the shared libraries the tarball's programs need from the system: each one they
# need, and none they do not.
# The dynamic loader, which a program with the C++ runtime inside it names too, is the C library's own.
needed=$(for file in "$root"/usr/bin/*; do objdump -p "$file" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ { print $2 }'; done | sort -u)
installing=$(sed -n '/^## Installing/,/^## /p' "$source/README.md")
named=$(grep -o 'lib[a-z_+]*\.so\.[0-9]*' <<<"$installing" | sort -u)
[[ $named == "$needed" ]] || fail "the README's Installing names the libraries [$named], the programs need [$needed]"

# --- lintian ------------------------------------------------------------------------------------------------
# Every tag down to the pedantic ones is listed; errors fail, and so does a program built without
# Debian's hardening flags or left with a section a packaged program has no use for.
lintian --fail-on error --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log" || ((lintian_status != 0)); then
    fail "lintian reports errors (status $lintian_status)"
fi
if grep -Eq '^[EWIP]: [^ ]+: (hardening-|binary-has-unneeded-section)' "$work/lintian.log"; then
    fail "lintian finds a program unhardened or with an unneeded section"
fi

# --- the installed programs ---------------------------------------------------------------------------------
folder="$work/catalogue"
mkdir -p "$folder"
title=$(printf '红楼梦' | iconv -f UTF-8 -t GBK)
input=$(printf '123456' && printf '11\n红楼梦 曹雪芹 5 人民文学 1982 9.5\n2k' | iconv -f UTF-8 -t GBK)
output=$(cd "$folder" && printf '%s' "$input" | LC_ALL=C timeout 60 "$root/usr/bin/vandrel")
status=$?
[[ $status == 0 ]] || fail "the installed vandrel ended with status $status"
[[ $output == *"$title"* ]] || fail "the installed vandrel did not list the book typed"
data="$folder/bookinformation"
if [[ $(stat -c %s "$data" 2>/dev/null) != 112 ]]; then
    fail "the installed vandrel did not save one record of 112 bytes"
elif ! cmp -s -n 7 <(printf '%s\0' "$title") "$data"; then
    fail "the record saved does not begin with the title and its terminating zero"
fi
answer=$(LC_ALL=C.UTF-8 "$root/usr/bin/vandrel-passwd" --version </dev/null)
[[ ${answer%%$'\n'*} == "vandrel-passwd (vandrel) $version" ]] || fail "the installed vandrel-passwd says \"$answer\""

# The installed pages are found and shown as man finds them, with no warning.
for page in "$root"/usr/share/man/man*/*.gz; do
    name=$(basename "$page" .gz)
    found=$(MANPATH="$root/usr/share/man" man -w "${name%.*}" 2>/dev/null)
    [[ $found == "$page" ]] || fail "man does not find $name among the installed pages (found \"$found\")"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 timeout 60 man --warnings -l "$page" 2>&1 >/dev/null | head -c 2000)
    [[ -z $warnings ]] || fail "$name as installed: $warnings"
done

# --- the .tar.gz: the same files as the Debian package, under one folder -------------------------------------
mkdir -p "$work/tree"
tar -xzf "$tarball" -C "$work/tree"
top=("$work"/tree/*)
if ((${#top[@]} != 1)) || [[ ! -d ${top[0]} ]]; then
    fail "the .tar.gz does not hold one folder"
else
    listing() { (cd "$1" && find . -type f -exec sha256sum {} + | sort -k 2); }
    diff <(listing "$root/usr") <(listing "${top[0]}") >"$work/tree.diff" ||
        { cat "$work/tree.diff"; fail "the .tar.gz differs from the Debian package's /usr"; }
fi

# The README's install line, into a folder of the test's for /usr/local: the folders already there keep
# their modes (and, for root, their owner), and the programs and pages are installed.
line=$(grep -o 'sudo tar -xzf build/packages/vandrel-\*-Linux.tar.gz -C /usr/local [^`]*' "$source/README.md")
if [[ -z $line ]]; then
    fail "the README has no install line for the .tar.gz"
else
    local_tree="$work/local"
    mkdir -p "$local_tree/bin" "$local_tree/share/man"
    # /usr/local/bin and share as older Debian systems have them, setgid (which tar keeps only for root).
    if ((EUID == 0)); then chmod 2775 "$local_tree/bin" "$local_tree/share"; else chmod 775 "$local_tree/bin" "$local_tree/share"; fi
    chmod 750 "$local_tree/share/man"
    ((EUID == 0)) && id -u nobody >/dev/null 2>&1 && chown nobody "$local_tree/bin"
    before=$(stat -c '%n %a %U:%G' "$local_tree/bin" "$local_tree/share" "$local_tree/share/man")
    read -ra command <<<"${line#sudo }"
    command=("${command[@]/#build\/packages\/vandrel-\*-Linux.tar.gz/$tarball}")
    command=("${command[@]/#\/usr\/local/$local_tree}")
    "${command[@]}" || fail "the README's install line failed: ${command[*]}"
    after=$(stat -c '%n %a %U:%G' "$local_tree/bin" "$local_tree/share" "$local_tree/share/man")
    [[ $after == "$before" ]] || fail "the README's install line changed the folders already there: $before -> $after"
    for program in "${programs[@]}"; do
        [[ -x $local_tree/bin/$program && -f $local_tree/share/man/man1/$program.1.gz ]] ||
            fail "the README's install line did not install $program and its page"
    done
fi

((failures == 0)) || exit 1
echo "packages: all checks passed"

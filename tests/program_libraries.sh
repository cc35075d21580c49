#!/usr/bin/env bash
# What the built programs load at their start, as ldd lists it: no program loads a line-editing or
# terminal library at its start (the tools, which read no typed line, never do); and where the build takes the C++ runtime into the programs
# (second argument "static"), none of them loads libstdc++ or libgcc_s.
set -u
folder=$1
runtime=${2:-shared}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

terminal_libraries='lib(edit|tinfo|ncurses|ncursesw|readline|termcap|bsd|md)\.so'
for program in vandrel-csv vandrel-passwd; do
    listed=$(ldd "$folder/$program") || { fail "ldd $program: $listed"; continue; }
    found=$(grep -Eo "$terminal_libraries[.0-9]*" <<<"$listed" | sort -u | tr '\n' ' ')
    [[ -z $found ]] || fail "$program loads $found"
done
# The programs load libedit when they first edit a line at a terminal (the terminal tests type at it),
# never at their start: nothing loads it, or a library it needs, through a pipe.
for program in vandrel ostrel pellory brinnet; do
    found=$(ldd "$folder/$program" | grep -Eo "$terminal_libraries[.0-9]*" | sort -u | tr '\n' ' ')
    [[ -z $found ]] || fail "$program loads $found at its start"
done
if command -v strace >/dev/null; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && printf '1234562x8' | LC_ALL=C.UTF-8 strace -f -qq -e trace=openat -o "$work/opened" \
        timeout 60 "$folder/vandrel" >/dev/null 2>&1)
    grep -q 'openat' "$work/opened" || fail "strace saw no file opened"
    found=$(grep -Eo "$terminal_libraries[.0-9]*" "$work/opened" | sort -u | tr '\n' ' ')
    [[ -z $found ]] || fail "vandrel through a pipe opens $found"
else
    echo "strace is missing: the libraries opened through a pipe are not checked"
fi

if [[ $runtime == static ]]; then
    for program in vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv; do
        found=$(ldd "$folder/$program" | grep -Eo 'lib(stdc\+\+|gcc_s)\.so[.0-9]*' | sort -u | tr '\n' ' ')
        [[ -z $found ]] || fail "$program loads the shared C++ runtime: $found"
    done
fi
((failures == 0)) && echo "the programs load what their runs need"
exit $((failures > 0))

#!/usr/bin/env bash
# What the built programs load at their start, as ldd lists it: the tools, which read no typed line, load
# no line-editing or terminal library; and where the build takes the C++ runtime into the programs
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
# The line editor is there for the programs that read lines: the split above keeps it where it belongs.
ldd "$folder/vandrel" | grep -q 'libedit\.so' || fail "vandrel has no line editor"

if [[ $runtime == static ]]; then
    for program in vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv; do
        found=$(ldd "$folder/$program" | grep -Eo 'lib(stdc\+\+|gcc_s)\.so[.0-9]*' | sort -u | tr '\n' ' ')
        [[ -z $found ]] || fail "$program loads the shared C++ runtime: $found"
    done
fi
((failures == 0)) && echo "the programs load what their runs need"
exit $((failures > 0))

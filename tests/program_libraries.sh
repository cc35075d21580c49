#!/usr/bin/env bash
# What the built programs load at their start, as ldd lists it: no program loads a line-editing or
# terminal library at its start (the tools, which read no typed line, never do); and where the build takes the C++ runtime into the programs
# (second argument "static"), none of them loads libstdc++ or libgcc_s, and the catalogue programs carry
# none of its exception handling.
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
    # Built without exceptions, the catalogue programs take nothing of the C++ runtime: no landing pads, no
    # personality routine, unwinder, throw or emergency pool, and none of the transactional clones of its
    # exception classes imported (the start files' two TM clone tables are the C library's). vandrel-csv
    # keeps the runtime's from_chars, which brings them.
    runtime_parts='__gxx_personality_v0|_Unwind_RaiseException|__cxa_throw|__cxa_begin_catch|emergency_pool|eh_alloc'
    for program in vandrel ostrel pellory brinnet vandrel-passwd; do
        sections=$(readelf -SW "$folder/$program") || { fail "readelf -S $program"; continue; }
        grep -q '\.text' <<<"$sections" || fail "readelf lists no sections of $program"
        grep -q '\.gcc_except_table' <<<"$sections" && fail "$program has exception landing pads"
        imported=$(readelf --dyn-syms -W "$folder/$program" | awk '$7 == "UND" {print $8}')
        grep -q '^__libc_start_main' <<<"$imported" || fail "readelf lists no imports of $program"
        found=$(grep -E '^(_ITM_|_ZGTt)' <<<"$imported" | grep -Ev '^_ITM_(de)?registerTMCloneTable$' | tr '\n' ' ')
        [[ -z $found ]] || fail "$program imports the C++ runtime's $found"
        symbols=$(nm "$folder/$program" 2>/dev/null)
        if [[ -n $symbols ]]; then
            found=$(grep -Eo "$runtime_parts" <<<"$symbols" | sort -u | tr '\n' ' ')
            [[ -z $found ]] || fail "$program carries the C++ runtime's exception handling: $found"
        fi
    done
fi
((failures == 0)) && echo "the programs load what their runs need"
exit $((failures > 0))

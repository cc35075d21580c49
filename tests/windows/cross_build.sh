#!/usr/bin/env bash
# Cross-builds every program for Windows with the windows preset (MinGW-w64), as static .exe files.
source "$(dirname "$0")/common.sh"
need x86_64-w64-mingw32-g++
cd "$1" || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows || exit 1
for program in vandrel vandrel-passwd vandrel-csv ostrel pellory brinnet; do
    [[ -f build-windows/$program.exe ]] || fail "$program.exe was not built"
done
for program in build-windows/*.exe; do
    if x86_64-w64-mingw32-objdump -p "$program" | grep -Ei 'DLL Name: *(libstdc|libgcc|libwinpthread)'; then
        fail "$program needs a runtime DLL beside it"
    fi
    # The console is driven through its own functions: no program starts a command interpreter.
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '$1 ~ /^[0-9a-f]+$/ && NF == 3 { print $3 }')
    [[ -n $imports ]] || fail "$program: no imported functions found"
    if grep -Ex '_?w?(system|popen)' <<<"$imports"; then
        fail "$program imports a function that starts the command interpreter"
    fi
done
finish "cross build"

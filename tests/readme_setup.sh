#!/usr/bin/env bash
# The README's set-up holds for the tree: the CMake it names is the one the build and the presets ask for,
# and the package lists it tells a newcomer to install are the ones CI installs, every list there.
#
# Usage: readme_setup.sh <source folder>
set -u
source=$(realpath "$1")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
readme="$source/README.md"

# The CMake asked for, in the three places that ask.
required=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9]*\.[0-9]*\)).*/\1/p' "$source/CMakeLists.txt")
presets=$(python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))["cmakeMinimumRequired"]
print("%d.%d" % (m["major"], m["minor"]))' "$source/CMakePresets.json")
[[ -n $required ]] || fail "CMakeLists.txt names no minimum CMake"
[[ $presets == "$required" ]] || fail "the presets ask for CMake $presets, CMakeLists.txt for $required"
setup=$(sed -n '/^## Set-up on a fresh machine/,/^## /p' "$readme" | tr -s ' \n' '  ')  # one line
[[ $setup == *"CMake $required or newer"* ]] || fail "the README's set-up does not say CMake $required or newer"
# A system the README says runs the commands as written must ship that CMake: Debian 12 has 3.25.
[[ $setup == *"Debian 12"* ]] || fail "the README's set-up names no system the commands work on as written"
[[ $(printf '%s\n' "$required" 3.25 | sort -V | tail -1) == 3.25 ]] ||
    fail "the README says the commands work on Debian 12 as written, whose CMake 3.25 is older than $required"

# The lists: each the README installs is one CI installs and is there, and CI installs no other.
readme_lists=$(grep -o 'xargs -a [^ ]*' "$readme" | awk '{ print $3 }' | sort -u)
ci_lists=$(grep -o 'cat [^|]*|' "$source/.ci/run" | head -1 | sed 's/^cat //; s/ *|$//' | tr ' ' '\n' | sort -u)
[[ -n $readme_lists ]] || fail "the README installs no package list"
[[ $readme_lists == "$ci_lists" ]] || fail "the README installs [$readme_lists], CI [$ci_lists]"
for list in $readme_lists; do
    [[ -s $source/$list ]] || fail "$list is missing or empty"
    if grep -v '^[a-z0-9][a-z0-9.+-]*$' "$source/$list" | grep -q .; then
        fail "$list holds a line that is no package name"
    fi
done
# No package on both lists, so that each says what it adds.
for list in $readme_lists; do sort -u "$source/$list"; done | sort | uniq -d | grep . &&
    fail "a package is on both lists"

((failures == 0)) || exit 1
echo "README set-up: agrees with the build and CI"

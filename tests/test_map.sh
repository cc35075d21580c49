# The map of the tests (README.md in this folder) names every file under this folder and no file that is
# not there: a test added without its row, or one removed or renamed with its row left behind, fails
# here. The map gives each file by its path under the folder, in backquotes, in the first column of a
# table row.
#
# Usage: test_map.sh <the tests folder>
set -u
export LC_ALL=C
tests=${1:?usage: test_map.sh <the tests folder>}
map=$tests/README.md
if [ ! -f "$map" ]; then
  echo "no map of the tests: $map" >&2
  exit 1
fi

named=$(sed -n 's/^| *\(`[^|]*\)|.*/\1/p' "$map" | grep -o '`[^`]*`' | tr -d '`' | sort -u)
present=$(cd "$tests" && find . -type f ! -path ./README.md | sed 's|^\./||' | sort)
if [ -z "$named" ] || [ -z "$present" ]; then
  echo "nothing to compare: the map names ${named:+some files}${named:-no file}, the folder holds ${present:+some}${present:-none}" >&2
  exit 1
fi

missing=$(comm -23 <(printf '%s\n' "$present") <(printf '%s\n' "$named"))
gone=$(comm -13 <(printf '%s\n' "$present") <(printf '%s\n' "$named"))
status=0
if [ -n "$missing" ]; then
  printf 'in %s but not in its map (README.md):\n%s\n' "$tests" "$missing" >&2
  status=1
fi
if [ -n "$gone" ]; then
  printf 'named in the map (README.md) but not in %s:\n%s\n' "$tests" "$gone" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "the map names all $(printf '%s\n' "$present" | wc -l) files"
exit "$status"

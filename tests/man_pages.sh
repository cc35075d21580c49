#!/usr/bin/env bash
# Every manual page formats without a single warning, as groff sees it, as man shows it in a UTF-8
# locale (the pages are Chinese) and as mandoc shows it; every program of the suite has its page, and every page the pages
# point to is one of them.
#
# Usage: man_pages.sh <folder of the pages> <program>...
set -u
pages=$(realpath "$1")
shift
command -v groff >/dev/null || { echo "groff is missing"; exit 1; }
command -v man >/dev/null || { echo "man is missing"; exit 1; }
command -v mandoc >/dev/null || { echo "mandoc is missing"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
    [[ -f $pages/$program.1 ]] || fail "$program has no manual page $program.1"
done

for page in "$pages"/*.[1-8]; do
    name=$(basename "$page")
    title=${name%.*}
    section=${name##*.}

    # The title line names the page and its section.
    head=$(grep -m1 '^\.TH ' "$page")
    upper=${title^^}
    [[ $head == ".TH ${upper//-/\\-} $section "* ]] || fail "$name: title line \"$head\""

    # A page can make the formatter loop for ever (an indent wider than the line): each run is bounded
    # in time and in what it may say.
    warnings=$(timeout 60 groff -ww -z -K utf8 -Tutf8 -man "$page" 2>&1 | head -c 2000)
    [[ -z $warnings ]] || fail "$name: groff says: $warnings"
    for width in 80 120; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width timeout 60 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null |
                   head -c 2000)
        [[ -z $warnings ]] || fail "$name at $width columns: man says: $warnings"
    done
    shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 timeout 60 man -E UTF-8 -l "$page" 2>/dev/null | head -c 200000)
    [[ $shown == *名称* ]] || fail "$name: shows no NAME section"
    # mandoc (the BSDs' man, and some Linux systems') formats it without a word and shows the same text:
    # the same characters in the same order, once the blanks and line ends of each's lines are left out
    # (mandoc cannot break a line of Chinese), and the title and foot lines.
    warnings=$(timeout 60 mandoc -T lint -W warning "$page" 2>&1 | head -c 2000)
    [[ -z $warnings ]] || fail "$name: mandoc says: $warnings"
    text_of() { sed '1d;$d' | LC_ALL=C.UTF-8 col -b | tr -d ' \t\n'; }
    by_groff=$(printf '%s\n' "$shown" | text_of)
    by_mandoc=$(LC_ALL=C.UTF-8 timeout 60 mandoc -T utf8 -O width=80 "$page" 2>/dev/null | text_of)
    [[ $by_mandoc == "$by_groff" ]] ||
        fail "$name: mandoc shows another text than groff: $(diff <(fold -w 60 <<<"$by_groff") <(fold -w 60 <<<"$by_mandoc") | head -6)"
    # No line of the page as shown runs past the width it is shown at (Chinese characters take two
    # columns each).
    longest=$(printf '%s\n' "$shown" | LC_ALL=C.UTF-8 wc -L)
    ((longest <= 80)) || fail "$name: a line of $longest columns at 80"

    # Every page of the suite that this page refers to exists.
    while read -r reference; do
        [[ -f $pages/$reference ]] || fail "$name refers to $reference, which is not among the pages"
    done < <({ grep -oE '\\fB[a-z\\-]+\\fR\([1-8]\)' "$page" | sed -E 's/^\\fB//; s/\\fR//'
               grep -oE '^\.BR [a-z\\-]+ \([1-8]\)' "$page" | sed -E 's/^\.BR //; s/ //'; } |
             sed -E 's/\\-/-/g; s/\(([1-8])\)$/.\1/' | grep -E '^(vandrel|ostrel|pellory|brinnet|bookinformation)' |
             sort -u)
done

((failures == 0)) || exit 1
echo "manual pages: all $(ls "$pages"/*.[1-8] | wc -l) pages passed"

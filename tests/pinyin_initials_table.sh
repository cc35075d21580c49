#!/bin/bash
# The table of pinyin initials in the tree is the one its generator makes from the Unihan database of
# Debian's unicode-data package: a regenerated table that differs, or a data set that changed, fails here.
set -u
root=$1
python=${2:-python3}
unihan=/usr/share/unicode/Unihan_Readings.txt.bz2
if [ ! -r "$unihan" ]; then
    echo "SKIP: $unihan missing (Debian's unicode-data package)"
    exit 77
fi
exec "$python" "$root/src/text/generate_pinyin_initials.py" --unihan "$unihan" \
    --check "$root/src/text/pinyin_initials_table.cpp"

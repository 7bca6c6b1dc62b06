#!/usr/bin/env bash
# Runs two adductprep binaries on the same decks and compares everything each
# run leaves behind: the files it creates, standard output, standard error
# and the exit status. Meant for performance work, where not one byte may
# change.
#
#   compare_outputs.sh OLD_BINARY NEW_BINARY WORKDIR DECK...
#
# Exit status 0 when every deck gives identical results. With COMPARE_PIPE=1
# the new binary reads each deck through a pipe instead of from the file.
set -u
if [ $# -lt 4 ]; then
    echo "usage: $0 OLD_BINARY NEW_BINARY WORKDIR DECK..." >&2
    exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
work=$3
shift 3
mkdir -p "$work"
work=$(realpath "$work")

differ=0
count=0
for deck in "$@"; do
    deck=$(realpath "$deck")
    for side in old new; do
        dir="$work/$side"
        rm -rf "$dir" && mkdir -p "$dir"
        binary=$old
        [ "$side" = new ] && binary=$new
        if [ "$side" = new ] && [ "${COMPARE_PIPE:-0}" = 1 ]; then
            (cd "$dir" && cat "$deck" | HOME="$dir" "$binary" > stdout.txt 2> stderr.txt; echo "$?" > status.txt)
        else
            (cd "$dir" && HOME="$dir" "$binary" < "$deck" > stdout.txt 2> stderr.txt; echo "$?" > status.txt)
        fi
    done
    # Paths in diagnostics differ only by the work directory's name.
    sed -i "s#$work/new#$work/old#g" "$work/new/stderr.txt"
    if ! diff -r -q "$work/old" "$work/new" > /dev/null; then
        echo "DIFFERENT: $deck"
        diff -r -q "$work/old" "$work/new" | head -5
        differ=$((differ + 1))
    fi
    count=$((count + 1))
done
echo "compared $count decks, $differ different"
[ "$differ" -eq 0 ]

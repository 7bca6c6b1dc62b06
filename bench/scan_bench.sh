#!/usr/bin/env bash
# Times `adductprep scan` of 1,000 drug-sized molecules (all four groups,
# anions and replacements) against `cp -r` of the folder the scan wrote: the
# cost of creating those files. Prints the medians, the ratio and the file
# count, and checks the target (at most 2 x cp -r); a missed target is
# reported, not fatal: timings are not tests.
#
#   scan_bench.sh ADDUCTPREP_BINARY SOURCE_DIR [WORK_DIR]
#
# Environment: SCAN_BENCH_MOLECULES (default 1000), SCAN_BENCH_REPS (default 7).
set -eu
bin=$(realpath "$1")
source=$(realpath "$2")
work=$(realpath -m "${3:-$(dirname "$bin")/scan-bench}")
count=${SCAN_BENCH_MOLECULES:-1000}
reps=${SCAN_BENCH_REPS:-7}
python=/usr/bin/python3

mkdir -p "$work"
molecules="$work/drugs_$count.xyz"
if [ ! -s "$molecules" ] || [ "$source/bench/make_molecules.py" -nt "$molecules" ]; then
    echo "generating $molecules (RDKit)"
    "$python" "$source/bench/make_molecules.py" "$count" >"$molecules.tmp"
    mv "$molecules.tmp" "$molecules"
fi

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/scan.times"
: >"$work/cp.times"
for ((i = 0; i < reps; i++)); do
    rm -rf "$work/out" "$work/copy"
    sync
    start=$(now)
    "$bin" scan -o "$work/out" --anions --replace "$molecules" 2>/dev/null
    end=$(now)
    awk "BEGIN { print $end - $start }" >>"$work/scan.times"
    sync
    start=$(now)
    cp -r "$work/out" "$work/copy"
    end=$(now)
    awk "BEGIN { print $end - $start }" >>"$work/cp.times"
done
files=$(find "$work/out" -type f | wc -l)
bytes=$(du -sb "$work/out" | cut -f1)
scan_s=$(median <"$work/scan.times")
cp_s=$(median <"$work/cp.times")
ratio=$(awk "BEGIN { print $scan_s / $cp_s }")
printf 'molecules %d, files %d (%d bytes), %d runs\n' "$count" "$files" "$bytes" "$reps"
printf 'scan  median %.3f s\ncp -r median %.3f s\nratio %.2f\n' "$scan_s" "$cp_s" "$ratio"
if awk "BEGIN { exit !($ratio <= 2) }"; then
    echo "met   : scan at most 2 x cp -r of its output"
else
    echo "missed: scan at most 2 x cp -r of its output"
fi
rm -rf "$work/out" "$work/copy"

#!/usr/bin/env bash
# Times `adductprep collect` on 205 three-job outputs built from the real
# Gaussian outputs (bench/make_outputs.py, about 160 MB) against
# `grep -c 'SCF Done'` over the same files and, when Debian's python3-cclib
# is installed, against cclib reading them; then the peak memory of collect
# on outputs 1x and 20x as long, which must not grow with the file. A missed
# target is reported, not fatal: timings are not tests.
#
#   collect_bench.sh ADDUCTPREP_BINARY SOURCE_DIR [WORK_DIR]
#
# Environment: COLLECT_BENCH_REPS (default 11), COLLECT_BENCH_CCLIB_FILES
# (outputs cclib reads, default 41, a fifth; its time is scaled to all 205;
# 0 reads all of them).
set -eu
bin=$(realpath "$1")
source=$(realpath "$2")
work=$(realpath -m "${3:-$(dirname "$bin")/collect-bench}")
python=/usr/bin/python3

rm -rf "$work"
mkdir -p "$work"
"$python" "$source/bench/make_outputs.py" "$source" "$work/outputs"
"$python" "$source/bench/collect_bench.py" "$bin" "$work/outputs" --reps "${COLLECT_BENCH_REPS:-11}" \
    --cclib-files "${COLLECT_BENCH_CCLIB_FILES:-41}"

# Memory: peak resident size of collect over 20 outputs of each length.
for scale in 1 20; do
    "$python" "$source/bench/make_outputs.py" "$source" "$work/scale$scale" --count 20 --scale "$scale" >/dev/null
    peak=$(/usr/bin/time -f %M "$bin" collect "$work/scale$scale" 2>&1 >/dev/null | tail -n 1)
    largest=$(ls -l "$work/scale$scale"/*.log | awk '{ if ($5 > m) m = $5 } END { printf "%.1f", m / 1e6 }')
    awk -v kb="$peak" -v mb="$largest" 'BEGIN { printf "peak memory of collect, 20 outputs of %s MB each: %.1f MB\n", mb, kb / 1024 }'
done
rm -rf "$work"

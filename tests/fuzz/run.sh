#!/usr/bin/env bash
# Fuzzes whole runs: replays every saved finding, then runs libFuzzer for the
# given time on a corpus seeded with the test decks, the examples and
# tests/fuzz/seeds.
#
#   bash tests/fuzz/run.sh <fuzz binary> [seconds] [source dir]
#
# The corpus grows in <binary dir>/corpus and is kept between runs; a crash
# or broken promise is saved under <binary dir>/artifacts/ and the script
# fails. Save each finding (after fixing it) in tests/fuzz/regressions/.
set -euo pipefail

fuzzer=$(realpath "$1")
seconds=${2:-300}
src=$(realpath "${3:-$(dirname "$0")/../..}")
work=$(dirname "$fuzzer")
corpus=$work/corpus
seeds=$work/seeds
artifacts=$work/artifacts
log=$work/fuzz.log
mkdir -p "$corpus" "$artifacts"
rm -rf "$seeds" && mkdir -p "$seeds"

shopt -s nullglob globstar
regressions=("$src"/tests/fuzz/regressions/*)
if ((${#regressions[@]} > 0)); then
    echo "fuzz: replaying ${#regressions[@]} saved findings"
    if ! "$fuzzer" "${regressions[@]}" >"$work/replay.log" 2>&1; then
        tail -n 40 "$work/replay.log"
        echo "fuzz: a saved finding fails again (log: $work/replay.log)" >&2
        exit 1
    fi
fi

n=0
for f in "$src"/tests/fixtures/**/*.inp "$src"/examples/*.inp "$src"/tests/fuzz/seeds/*; do
    n=$((n + 1))
    cp "$f" "$seeds/$n-$(basename "$f")"
done
echo "fuzz: $n seed decks, corpus $corpus, ${seconds}s"

status=0
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -dict="$src/tests/fuzz/adductprep.dict" -artifact_prefix="$artifacts/" \
    -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1 || status=$?
if ((status != 0)); then
    tail -n 60 "$log"
    echo "fuzz: libFuzzer found a problem (status $status); input saved in $artifacts/, log $log" >&2
    exit 1
fi
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$log" || true
echo "fuzz: no finding in ${seconds}s; corpus holds $(find "$corpus" -type f | wc -l) inputs"

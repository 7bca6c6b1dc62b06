#!/usr/bin/env bash
# Times `adductprep scan --relax` on a small molecule set: the five small
# molecules of tests/xtb (water, ammonia, trimethylamine, dimethyl ether,
# acetone) and RELAX_BENCH_DRUGS drug-sized ones from make_molecules.py, groups
# H and BF3, references included. Prints, as medians of RELAX_BENCH_REPS runs
# from an empty folder:
#   - the wall time with --jobs 1 and the sum of the wall times of the xtb runs
#     in it (from start to end of each child, as the scan's summary line on
#     standard error reports it), hence the share of the run spent outside xtb
#     (reading, building, nudging, judging, writing, the scratch folders);
#   - the wall time of a second run over the same folder, every relaxation
#     taken from the cache: everything but xtb;
#   - the wall time with --jobs 2, and its ratio to --jobs 1;
#   - for each, the processor time (user + system, the xtb children included)
#     and the load average, since on a shared machine wall times say more
#     about the neighbours than about the scan: the cached rerun's processor
#     time against the first run's is the share outside xtb in processor
#     time, and processor / wall time of --jobs 2 the parallelism it got.
# Targets: outside xtb under 5 % of the run; --jobs 2 under 0.6 x --jobs 1. A
# missed target is reported, not fatal: timings are not tests.
#
#   relax_bench.sh ADDUCTPREP_BINARY SOURCE_DIR [WORK_DIR]
set -eu
bin=$(realpath "$1")
source=$(realpath "$2")
work=$(realpath -m "${3:-$(dirname "$bin")/relax-bench}")
drugs=${RELAX_BENCH_DRUGS:-2}
reps=${RELAX_BENCH_REPS:-3}
xtb=$(command -v xtb) || { echo "relax_bench: xtb is not installed (apt-get install xtb)"; exit 1; }

mkdir -p "$work"
molecules="$work/set.xyz"
cp "$source/tests/xtb/molecules.xyz" "$molecules"
if [ "$drugs" -gt 0 ]; then
    /usr/bin/python3 "$source/bench/make_molecules.py" "$drugs" >>"$molecules"
fi

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# With perf (Debian package linux-perf) the scan's own processor time is
# counted too, without its children: the work outside xtb, measured directly.
perf=()
if perf stat --no-inherit -x, -e task-clock -o /dev/null true 2>/dev/null; then
    perf=(perf stat --no-inherit -x, -e task-clock -o "$work/perf")
fi
run() {  # run FOLDER JOBS NAME -> wall seconds on stdout; processor seconds appended
         # to $work/cpu.NAME.times, the scan's own to $work/own.NAME.times; the
         # summary line in $work/summary
    local start end TIMEFORMAT='%U %S' cpu
    start=$(now)
    cpu=$( { time "${perf[@]}" "$bin" scan --relax -o "$1" --groups H,BF3 --jobs "$2" "$molecules" 2>"$work/summary"; } 2>&1 )
    end=$(now)
    awk -v cpu="$cpu" 'BEGIN { split(cpu, t, " "); print t[1] + t[2] }' >>"$work/cpu.$3.times"
    if [ ${#perf[@]} -gt 0 ]; then awk -F, '$3 == "task-clock" { print $1 / 1000 }' "$work/perf" >>"$work/own.$3.times"; fi
    awk "BEGIN { print $end - $start }"
}

: >"$work/one.times"; : >"$work/two.times"; : >"$work/cached.times"; : >"$work/xtb.times"
: >"$work/cpu.one.times"; : >"$work/cpu.two.times"; : >"$work/cpu.cached.times"
: >"$work/own.one.times"; : >"$work/own.two.times"; : >"$work/own.cached.times"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 0; i < reps; i++)); do
    rm -rf "$work/out"
    run "$work/out" 1 one >>"$work/one.times"
    sed -n 's/.*xtb ran \([0-9.]*\) s$/\1/p' "$work/summary" >>"$work/xtb.times"
    relaxations=$(sed -n 's/^adductprep scan: \([0-9]*\) relaxations.*/\1/p' "$work/summary")
    run "$work/out" 1 cached >>"$work/cached.times"
    rm -rf "$work/out"
    run "$work/out" 2 two >>"$work/two.times"
done
one=$(median <"$work/one.times"); two=$(median <"$work/two.times")
cached=$(median <"$work/cached.times"); inside=$(median <"$work/xtb.times")
cpu_one=$(median <"$work/cpu.one.times"); cpu_two=$(median <"$work/cpu.two.times")
cpu_cached=$(median <"$work/cpu.cached.times")
echo "relaxations per run: $relaxations (molecules: 5 small + $drugs drug-sized; groups H, BF3)"
echo "median of $reps runs: --jobs 1 ${one} s, of which xtb ${inside} s; cached rerun ${cached} s; --jobs 2 ${two} s"
awk -v one="$one" -v two="$two" -v inside="$inside" -v cached="$cached" 'BEGIN {
    outside = (one - inside) / one
    printf "outside xtb: %.1f %% of the run (target < 5 %%): %s\n", 100 * outside, outside < 0.05 ? "met" : "MISSED"
    printf "cached rerun: %.1f %% of the run\n", 100 * cached / one
    printf "--jobs 2 / --jobs 1: %.3f (target < 0.6): %s\n", two / one, two / one < 0.6 ? "met" : "MISSED" }'
echo "processor time (user + system, xtb included), median: --jobs 1 ${cpu_one} s; cached rerun ${cpu_cached} s; --jobs 2 ${cpu_two} s"
awk -v one="$cpu_one" -v two="$cpu_two" -v cached="$cpu_cached" -v wall_one="$one" -v wall_two="$two" 'BEGIN {
    printf "outside xtb in processor time: %.1f %% (the cached rerun against the run)\n", 100 * cached / one
    printf "processor / wall time: --jobs 1 %.2f, --jobs 2 %.2f\n", one / wall_one, two / wall_two }'
if [ ${#perf[@]} -gt 0 ]; then
    own_one=$(median <"$work/own.one.times"); own_two=$(median <"$work/own.two.times")
    awk -v one="$cpu_one" -v own="$own_one" -v two="$cpu_two" -v own2="$own_two" 'BEGIN {
        printf "the scan'"'"'s own processor time (perf, children not counted): --jobs 1 %.3f s = %.2f %% of all; --jobs 2 %.3f s = %.2f %%\n", own, 100 * own / one, own2, 100 * own2 / two }'
fi
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors)"

#!/usr/bin/env bash
# Times `adductprep scan` of one big molecule at two sizes and compares the
# time per atom: a scan should take time in proportion to a molecule's atoms.
# The molecules come from make_big_molecule.py: the diol chain (hydrogens on
# every carbon, so the symmetry has one independent swap per CH2) and the
# square sheet (a bonded two-dimensional grid with rings everywhere). Each
# scan writes its jobs (--anions --replace: base, adducts, anion,
# replacements, the acids) into a fresh folder. Prints the medians and the
# time per atom, and checks the target (time per atom at the larger size at
# most 2 x that at the smaller); a missed target is reported, not fatal:
# timings are not tests.
#
#   big_molecule_bench.sh ADDUCTPREP_BINARY SOURCE_DIR [WORK_DIR]
#
# Environment: BIG_BENCH_SIZES (default "10000 100000", the smaller first),
# BIG_BENCH_KINDS (default "chain sheet"), BIG_BENCH_REPS (default 5).
set -eu
bin=$(realpath "$1")
source=$(realpath "$2")
work=$(realpath -m "${3:-$(dirname "$bin")/big-molecule-bench}")
sizes=${BIG_BENCH_SIZES:-10000 100000}
kinds=${BIG_BENCH_KINDS:-chain sheet}
reps=${BIG_BENCH_REPS:-5}
python=/usr/bin/python3

mkdir -p "$work"
now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %8s %5s %10s %12s\n' kind atoms reps "median s" "us per atom"
for kind in $kinds; do
    first_per_atom=
    first_size=
    for size in $sizes; do
        molecule="$work/${kind}_$size.xyz"
        if [ ! -s "$molecule" ] || [ "$source/bench/make_big_molecule.py" -nt "$molecule" ]; then
            "$python" "$source/bench/make_big_molecule.py" "$size" --kind "$kind" >"$molecule.tmp"
            mv "$molecule.tmp" "$molecule"
        fi
        atoms=$(head -1 "$molecule")
        : >"$work/times"
        for ((i = 0; i < reps; i++)); do
            rm -rf "$work/out"
            start=$(now)
            "$bin" scan -o "$work/out" --anions --replace "$molecule" 2>/dev/null
            end=$(now)
            awk "BEGIN { print $end - $start }" >>"$work/times"
        done
        seconds=$(median <"$work/times")
        per_atom=$(awk "BEGIN { print $seconds / $atoms * 1e6 }")
        printf '%-8s %8d %5d %10.3f %12.2f\n' "$kind" "$atoms" "$reps" "$seconds" "$per_atom"
        if [ -z "$first_per_atom" ]; then
            first_per_atom=$per_atom
            first_size=$atoms
        else
            ratio=$(awk "BEGIN { print $per_atom / $first_per_atom }")
            verdict=missed
            if awk "BEGIN { exit !($ratio <= 2) }"; then verdict=met; fi
            printf '%-6s: %s: time per atom at %d / at %d atoms: %.2f (at most 2)\n' \
                "$verdict" "$kind" "$atoms" "$first_size" "$ratio"
        fi
    done
done
rm -rf "$work/out" "$work/times"

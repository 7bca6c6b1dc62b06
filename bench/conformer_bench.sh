#!/usr/bin/env bash
# What the conformer search adds to `adductprep scan --relax`: three flexible
# molecules given as SMILES (1,2-dimethoxyethane, triethyl phosphate, diethyl
# ether), group Li (the chelate starts included), each scanned alone from an
# empty folder with --conformers 1 and with the default (10), --jobs 2. For
# each, prints the conformers relaxed (the free molecule's row), the
# processor time (user + system, the xtb children included: on a shared
# machine the wall time says more about the neighbours), the wall time, and
# the ratio of processor times, default over one conformer; then the free
# molecule's and the adduct's relaxed energies of both, the search's gain in
# kJ/mol. Timings are not tests: nothing here fails on a figure.
#
#   conformer_bench.sh ADDUCTPREP_BINARY [WORK_DIR]
set -eu
bin=$(realpath "$1")
work=$(realpath -m "${2:-$(dirname "$bin")/conformer-bench}")
command -v xtb >/dev/null || { echo "conformer_bench: xtb is not installed (apt-get install xtb)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

now() { date +%s.%N; }
# field FOLDER FILE COLUMN: one column of one manifest row.
field() {
    /usr/bin/python3 -c 'import csv, sys
for row in csv.DictReader(open(sys.argv[1] + "/manifest.csv", newline="")):
    if row["file"] == sys.argv[2]: print(row[sys.argv[3]] or "-")' "$1" "$2" "$3"
}

printf '%-18s %-11s %10s %9s %8s %8s %18s %18s\n' molecule conformers cpu_s wall_s ratio loadavg base_hartree Li_hartree
for entry in "COCCOC DME O2" "CCOP(=O)(OCC)OCC triethyl_phosphate O5" "CCOCC diethyl_ether O3"; do
    set -- $entry
    smiles=$1 name=$2 site=$3
    echo "$smiles $name" >"$work/$name.smi"
    one_cpu=
    for count in 1 10; do
        folder="$work/$name-$count"
        TIMEFORMAT='%U %S'
        start=$(now)
        cpu=$( { time "$bin" scan --relax --groups Li --jobs 2 --conformers "$count" -o "$folder" "$work/$name.smi" 2>/dev/null; } 2>&1 )
        end=$(now)
        cpu=$(awk -v t="$cpu" 'BEGIN { split(t, a, " "); printf "%.1f", a[1] + a[2] }')
        wall=$(awk "BEGIN { printf \"%.1f\", $end - $start }")
        [ -n "$one_cpu" ] || one_cpu=$cpu
        ratio=$(awk "BEGIN { printf \"%.2f\", $cpu / $one_cpu }")
        won=$(field "$folder" "${name}_base.com" conformers)
        printf '%-18s %-11s %10s %9s %8s %8s %18s %18s\n' "$name" "$count: $won" "$cpu" "$wall" "$ratio" \
            "$(cut -d' ' -f1 /proc/loadavg)" "$(field "$folder" "${name}_base.com" relax_energy_hartree)" \
            "$(field "$folder" "${name}_${site}_Li.com" relax_energy_hartree)"
    done
done

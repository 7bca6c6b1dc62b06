#!/usr/bin/env bash
# Size and opening time of `adductprep report` pages: a scan of about 645
# jobs and one of about 20,000 (drug-sized molecules of make_molecules.py,
# all four groups, --anions --replace), each with a stand-in affinities.csv
# (an invented value for every adduct, so that the energy columns and the
# ranking chart are drawn too). Timings only; the targets are checked and
# reported, never fatal.
#
#   report_bench.sh ADDUCTPREP_BINARY SOURCE_DIR [WORK_DIR]
#
# Environment: REPORT_BENCH_MOLECULES ("28 875": the molecule counts),
# REPORT_BENCH_REPS (5).
set -eu
bin=$(realpath "$1")
source=$(realpath "$2")
work=$(realpath -m "${3:-$(dirname "$bin")/report-bench}")
python=/usr/bin/python3
mkdir -p "$work"

pages=()
for count in ${REPORT_BENCH_MOLECULES:-28 875}; do
    molecules="$work/drugs_$count.xyz"
    [ -s "$molecules" ] || "$python" "$source/bench/make_molecules.py" "$count" >"$molecules"
    out="$work/scan_$count"
    rm -rf "$out"
    "$bin" scan -o "$out" --anions --replace "$molecules" 2>/dev/null
    # A stand-in affinities.csv: every written adduct gets a value from its place.
    "$python" - "$out" <<'EOP'
import csv, sys
folder = sys.argv[1]
rows = list(csv.DictReader(open(folder + "/manifest.csv", newline="")))
with open(folder + "/affinities.csv", "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["molecule", "title", "kind", "site", "site_element", "group", "gas_kj_mol", "gas_kcal_mol",
                "thf_kj_mol", "thf_kcal_mol", "best", "status", "message"])
    for k, r in enumerate(rows):
        if r["kind"] in ("adduct", "anion", "replacement") and r["status"] == "written":
            gas = 50 + (k * 37) % 400 + 0.25
            w.writerow([r["molecule"], r["title"], r["kind"], r["site"], r["site_element"], r["group"],
                        "%.2f" % gas, "%.2f" % (gas / 4.184), "%.2f" % (gas - 30), "%.2f" % ((gas - 30) / 4.184),
                        "", "ok", ""])
EOP
    start=$(date +%s.%N)
    "$bin" report "$out" >/dev/null
    end=$(date +%s.%N)
    jobs=$(($(wc -l <"$out/manifest.csv") - 1))
    echo "$count molecules: $jobs manifest rows; adductprep report $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
    pages+=("$out/report.html")
done
"$python" "$source/bench/report_bench.py" "${REPORT_BENCH_REPS:-5}" "${pages[@]}"

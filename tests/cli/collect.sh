#!/usr/bin/env bash
# adductprep collect, end to end on the real BH3 + CO -> BH3CO outputs:
# each species' three-job output is its single-job file joined three times,
# so that jobs 2 and 3 both carry its SCF Done energy.
# Usage: collect.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
need_gaussian_logs "$src"
make_work

scan="$work/scan"
mkdir "$scan"
for pair in CO:CDA-CO BH3:CDA-BH3 CO_C1_BH3:CDA-BH3CO-sp; do
    cat "$logs/${pair#*:}.log" "$logs/${pair#*:}.log" "$logs/${pair#*:}.log" >"$scan/${pair%%:*}.log"
done
# The O-bound adduct: a .out that was killed half-way through its second job.
{ cat "$logs/CDA-BH3CO-sp.log"; head -n 1000 "$logs/CDA-BH3CO-sp.log"; } >"$scan/CO_O2_BH3.out"
# Protonated CO: no output yet.
cat >"$scan/manifest.csv" <<EOT
$manifest_header
CO.com,CO,1,CO,base,,,,,,,0,1,,,written,
BH3.com,,,BH3,acid,,,,,BH3,,0,1,,,written,
,,,H+,acid,,,,,H,,1,1,,,refused,H+ has no electrons: its energy is 0 and needs no job
CO_C1_BH3.com,CO,1,"CO, BH3 on C1",adduct,1,C,1,0,BH3,,0,1,1,1.650 H5-O2,written,
CO_O2_BH3.com,CO,1,CO BH3 on O2,adduct,2,O,1,0,BH3,,0,1,2,,written,
CO_C1_H.com,CO,1,CO H on C1,adduct,1,C,1,0,H,,1,1,1,,written,
EOT

(cd "$scan" && "$bin" collect >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 0 ] || fail "collect: status $status, expected 0: $(cat "$work/err")"
[ -f "$scan/affinities.csv" ] || fail "no affinities.csv"
[ -f "$scan/affinities.svg" ] || fail "no affinities.svg"
ls -A "$scan" | grep -q '^\.' && fail "a temporary file was left: $(ls -A "$scan")"

# E(CO) = -112.737784595 and E(BH3) = -26.3723828175 (CDA-CO.log line 274,
# CDA-BH3.log line 279), E(BH3CO) = -139.142410953 (CDA-BH3CO-sp.log line 2251):
# affinity = -112.737784595 - 26.3723828175 + 139.142410953 = 0.0322435405 hartree
# = 0.0322435405 * 2625.4996 = 84.6554 kJ/mol = 84.6554 / 4.184 = 20.2331 kcal/mol.
row=$(grep '^CO,"CO, BH3 on C1",adduct,' "$scan/affinities.csv")
expected='CO,"CO, BH3 on C1",adduct,1,C,BH3,-139.1424109530,-139.1424109530,-112.7377845950,-112.7377845950,-26.3723828175,-26.3723828175,84.66,20.23,84.66,20.23,,,ok,'
[ "$row" = "$expected" ] || fail "the BH3 affinity of CO: got '$row', expected '$expected'"
head -n 1 "$scan/affinities.csv" | grep -q '^# .*electronic energies' || fail "first line is not the note on electronic energies"
grep -q '^CO,CO BH3 on O2,adduct,2,O,BH3,.*,not finished,CO_O2_BH3.out: 1 of 3 jobs ended normally$' "$scan/affinities.csv" ||
    fail "the killed .out is not 'not finished': $(grep O2 "$scan/affinities.csv")"
grep -q '^CO,CO H on C1,adduct,1,C,H,.*,missing output,' "$scan/affinities.csv" || fail "no 'missing output' row for CO_C1_H"
[ "$(grep -vc '^#' "$scan/affinities.csv")" -eq 4 ] || fail "expected the header and 3 rows"
grep -q '3 row(s)' "$work/out" || fail "summary: $(cat "$work/out")"

# The table reads back with a CSV reader after its comment line; the picture parses as XML.
python3 - "$scan" <<'EOP' || fail "the CSV or the SVG does not parse"
import csv, sys, xml.etree.ElementTree as ET
folder = sys.argv[1]
with open(folder + "/affinities.csv", newline="") as f:
    lines = f.readlines()
rows = list(csv.DictReader(lines[1:]))
assert len(rows) == 3, rows
assert rows[0]["gas_kj_mol"] == "84.66" and rows[0]["status"] == "ok", rows[0]
root = ET.parse(folder + "/affinities.svg").getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
texts = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
assert "CO C1" in texts, texts
assert any("BH3 affinity" in (t or "") for t in texts), texts
EOP

# A failed job: the adduct's second job ends with an error termination.
{ cat "$logs/CDA-BH3CO-sp.log"; sed '$d' "$logs/CDA-BH3CO-sp.log"; echo ' Error termination via Lnk1e in /g03/l502.exe at Thu Jan 26 2006.'; } >"$scan/CO_C1_BH3.log"
(cd "$scan" && "$bin" collect . >/dev/null 2>"$work/err") || fail "collect with a failed job: status $?"
grep -q '^CO,"CO, BH3 on C1",adduct,1,C,BH3,.*,failed,CO_C1_BH3.log: job 2 ended with an error termination$' "$scan/affinities.csv" ||
    fail "failed job: $(grep C1 "$scan/affinities.csv")"
grep -q 'CO_C1_BH3.log: job 2 ended with an error termination' "$work/err" || fail "no message for the failed job"

# A missing reference: the base's output is gone.
rm "$scan/CO.log"
"$bin" collect "$scan" >/dev/null 2>&1 || fail "collect DIR with a missing base output: status $?"
grep -q ',CO_O2_BH3.out: 1 of 3 jobs' "$scan/affinities.csv" || fail "own status goes before the reference's"
grep -q '^CO,CO H on C1,adduct,.*,missing output,' "$scan/affinities.csv" || fail "own missing output expected"

# An energy line that does not parse is reported with file and line, never guessed.
cat "$logs/CDA-CO.log" "$logs/CDA-CO.log" >"$scan/CO.log"
sed 's/SCF Done:  E(RHF) =  -112.737784595/SCF Done:  E(RHF) =  -112.73x784595/' "$logs/CDA-CO.log" >>"$scan/CO.log"
"$bin" collect "$scan" >/dev/null 2>"$work/err" || fail "unreadable base: status $?"
grep -q "CO.log line $((836 + 836 + 274)): an 'SCF Done' line without a readable energy" "$work/err" ||
    fail "no file-and-line message: $(cat "$work/err")"
grep -q '^CO,CO BH3 on O2,.*,not finished,' "$scan/affinities.csv" || fail "O2 row"

# Manifest missing or malformed: 65, nothing written.
empty="$work/empty"
mkdir "$empty"
"$bin" collect "$empty" >/dev/null 2>"$work/err"
[ $? -eq 65 ] || fail "missing manifest: expected status 65"
grep -q "manifest.csv': No such file" "$work/err" || fail "missing manifest message: $(cat "$work/err")"
printf '%s\na.com,a,1\n' "$manifest_header" >"$empty/manifest.csv"
"$bin" collect "$empty" >/dev/null 2>"$work/err"
[ $? -eq 65 ] || fail "malformed manifest: expected status 65"
grep -q 'manifest.csv line 2: 3 fields, expected 17' "$work/err" || fail "malformed manifest message: $(cat "$work/err")"
printf '%s\na.com,a,1,t,molecule,,,,,,,0,1,,,written,\n' "$manifest_header" >"$empty/manifest.csv"
"$bin" collect "$empty" >/dev/null 2>&1
[ $? -eq 65 ] || fail "unknown kind: expected status 65"
[ -e "$empty/affinities.csv" ] && fail "affinities.csv written from a bad manifest"

# An output that can not be written: 74, the old table untouched. Root
# ignores folder permissions, so a directory in the table's place stands in.
printf '%s\n' "$manifest_header" >"$empty/manifest.csv"
mkdir "$empty/affinities.csv"
"$bin" collect "$empty" >/dev/null 2>"$work/err"
[ $? -eq 74 ] || fail "unwritable output: expected status 74"
grep -q "affinities.csv" "$work/err" || fail "the message does not name the file: $(cat "$work/err")"
ls -A "$empty" | grep -q '^\.' && fail "a temporary file was left after a failed write"

# Options.
"$bin" collect --help >"$work/out" 2>&1 || fail "collect --help: status $?"
grep -q '^usage: adductprep collect \[DIR\]' "$work/out" || fail "collect --help prints no usage"
"$bin" collect --frobnicate >/dev/null 2>&1
[ $? -eq 2 ] || fail "unknown option: expected status 2"
"$bin" collect "$scan" "$scan" >/dev/null 2>&1
[ $? -eq 2 ] || fail "two folders: expected status 2"

finish collect

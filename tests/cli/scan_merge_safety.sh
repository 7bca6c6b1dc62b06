#!/usr/bin/env bash
# Scans merging into one folder: another molecule under an earlier one's
# name retires the earlier one's rows; two scans at once leave every row's
# digest matching its job file; a scan removes the temporaries a killed scan
# left, but not while another scan runs into the folder.
# Usage: scan_merge_safety.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
make_work
cd "$work" || exit 1

mkdir a b
printf '10\nacetone\nC 0.000 0.000 0.000\nC 1.512 0.000 0.000\nC -0.756 1.309 0.000\nO -0.605 -1.061 0.000\n'\
'H 1.875 -1.027 0.000\nH 1.875 0.513 0.890\nH 1.875 0.513 -0.890\nH -1.837 1.170 0.000\nH -0.459 1.881 0.890\n'\
'H -0.459 1.881 -0.890\n' >a/mol.xyz
printf '4\nammonia\nN 0.000 0.000 0.116\nH 0.000 0.939 -0.271\nH 0.813 -0.470 -0.271\nH -0.813 -0.470 -0.271\n' >b/mol.xyz

# ---- another molecule under the same name: its earlier rows go ----
"$bin" scan --groups H,Li -o J a/mol.xyz 2>err.txt || fail "scan of acetone: $(cat err.txt)"
grep -q ',acetone - H on O4,' J/manifest.csv || fail "no acetone row: $(cat J/manifest.csv)"
"$bin" scan --groups H,Li -o J b/mol.xyz 2>err.txt || fail "scan of ammonia: $(cat err.txt)"
grep -q 'acetone' J/manifest.csv && fail "acetone's rows stay beside ammonia's: $(grep acetone J/manifest.csv)"
grep -q ',ammonia - H on N1,' J/manifest.csv || fail "no ammonia row: $(cat J/manifest.csv)"
grep -q '^acid_Li.com,' J/manifest.csv || fail "the acid's row went too"
# The same molecule scanned again for another group keeps its rows.
"$bin" scan --groups BF3 -o J b/mol.xyz 2>err.txt || fail "scan of ammonia for BF3: $(cat err.txt)"
grep -q ',ammonia - Li on N1,' J/manifest.csv || fail "ammonia's Li row went when BF3 was added"

# ---- two scans at once: every row's digest is its job file's ----
printf '3\nwater\nO 0 0 0.1173\nH 0 0.7572 -0.4692\nH 0 -0.7572 -0.4692\n' >water.xyz
for run in $(seq 24); do
    rm -rf R
    mkdir R
    "$bin" scan --groups H,Li,BF3 --nproc 4 -o R water.xyz 2>/dev/null &
    first=$!
    "$bin" scan --groups H,Li,BF3 --nproc 16 -o R water.xyz 2>/dev/null
    wait "$first"
    [ -e R/scan-incomplete ] && fail "run $run: the marker stays after both scans ended"
    bad=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "job_sha256") c = i; next }
                  $c != "" { print $1, $c }' R/manifest.csv |
          while read -r file digest; do
              [ "$(sha256sum "R/$file" | cut -d' ' -f1)" = "$digest" ] || echo "$file"
          done)
    if [ -n "$bad" ]; then
        fail "run $run: rows whose digest is not their job file's: $bad"
        break
    fi
done

# ---- what a killed scan left ----
"$bin" scan --groups H -o K water.xyz 2>/dev/null || fail "scan into K"
head -c 100000 /dev/zero >K/.water_base.com.Ab12Cd
head -c 100 /dev/zero >K/.manifest.csv.x1y2z3
echo keep >K/.notes.txt.abcdef
echo keep >K/.water_base.com.tooshort
cp K/manifest.csv K/before.csv
: >K/scan-incomplete
# While another scan runs into the folder (it holds the marker), nothing of
# its own goes. This shell holds the marker as that scan would, for as long
# as the check takes, however slow the machine (the program does not
# inherit the lock's descriptor).
exec 9<K/scan-incomplete
flock -s 9 || fail "could not hold K/scan-incomplete"
"$bin" scan --groups H -o K water.xyz 2>err.txt 9<&- || fail "scan beside a running one: $(cat err.txt)"
[ -e K/.water_base.com.Ab12Cd ] || fail "a running scan's temporary was removed"
[ -e K/scan-incomplete ] || fail "the marker went while another scan runs"
exec 9<&-
"$bin" scan --groups H -o K water.xyz 2>err.txt || fail "scan after the killed one: $(cat err.txt)"
[ -e K/.water_base.com.Ab12Cd ] && fail "the killed scan's job temporary stays"
[ -e K/.manifest.csv.x1y2z3 ] && fail "the killed scan's manifest temporary stays"
[ -e K/.notes.txt.abcdef ] || fail "a temporary of another file was removed"
[ -e K/.water_base.com.tooshort ] || fail "a file not named as a temporary was removed"
[ -e K/scan-incomplete ] && fail "the marker stays"
grep -q "removed 2 temporary file(s) that a stopped scan left in 'K'" err.txt || fail "not said: $(cat err.txt)"

# ---- one relaxation setting per folder ----
# A stand-in xtb: the start geometry back as the optimised one, an energy.
mkdir bin
cat >bin/xtb <<'EOT'
#!/bin/sh
cp start.xyz xtbopt.xyz
echo '          | TOTAL ENERGY              -5.070544374391 Eh   |'
echo ' * finished run on 2024/01/01 at 00:00:00.000'
EOT
chmod 755 bin/xtb
printf '4\nammonia\nN 0.000 0.000 0.116\nH 0.000 0.939 -0.271\nH 0.813 -0.470 -0.271\nH -0.813 -0.470 -0.271\n' >ammonia.xyz
PATH="$work/bin:$PATH" "$bin" scan --relax --relax-solvent none --groups Li -o X ammonia.xyz 2>err.txt ||
    fail "relaxed scan: $(cat err.txt)"
cp X/acid_Li.com acid_before.com
cp X/manifest.csv manifest_before.csv
PATH="$work/bin:$PATH" "$bin" scan --relax --groups Li -o X water.xyz 2>err.txt
status=$?
[ "$status" = 2 ] || fail "a scan relaxed in THF into a gas-phase folder: status $status, expected 2"
grep -q "holds jobs made with relaxation settings 'xtb gfn2, gas phase'" err.txt || fail "not said: $(cat err.txt)"
cmp -s X/acid_Li.com acid_before.com || fail "the shared acid job was replaced"
cmp -s X/manifest.csv manifest_before.csv || fail "the manifest changed"
"$bin" scan --groups Li -o X water.xyz 2>err.txt
status=$?
[ "$status" = 2 ] || fail "a scan without --relax into a relaxed folder: status $status, expected 2"
cmp -s X/manifest.csv manifest_before.csv || fail "the manifest changed"
# The folder's own settings, or no reference rows to share: merged.
PATH="$work/bin:$PATH" "$bin" scan --relax --relax-solvent none --groups Li -o X water.xyz 2>err.txt ||
    fail "same settings: $(cat err.txt)"
"$bin" scan --groups Li --no-references -o X b/mol.xyz 2>err.txt || fail "no references: $(cat err.txt)"

finish scan_merge_safety

#!/usr/bin/env bash
# adductprep scan, collect and submit against hostile input and interruption:
# coordinates too wide for any job, end-of-job words and control bytes in
# titles, spreadsheet formulas and invalid UTF-8 in names, signals.
# Usage: scan_faults.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
make_work

# ---- every job is width-checked, the free molecule's too ----
# The job file gives each coordinate 14 columns with 7 decimals: 2e6 needs
# 15 ("2000000.0000000"), 1e308 far more. Such a molecule must give no job
# file at all (the base would otherwise hold asterisks).
for big in 2e6 -2e6 1e308; do
    printf '1\nlone oxygen\nO %s 0 0\n' "$big" >"$work/big.xyz"
    rm -rf "$work/big"
    "$bin" scan -o "$work/big" "$work/big.xyz" >"$work/out" 2>"$work/err"
    grep -q ',base,.*,refused,coordinates too large for the job file,,,,,,,,,,gaussian,,,,,$' "$work/big/manifest.csv" ||
        fail "$big: base row not refused: $(grep ',base,' "$work/big/manifest.csv")"
    grep -q ',base,.*,written,' "$work/big/manifest.csv" && fail "$big: a base job marked written"
    [ -e "$work/big/big_base.com" ] && fail "$big: big_base.com written"
    grep -l '\*\*\*\*' "$work/big"/*.com 2>/dev/null && fail "$big: a job file holds asterisks"
done
# Just inside the field: -999999.9999999 is 15 characters, 999999.9999999 14.
printf '1\nlone oxygen\nO 999999.9 0 0\n' >"$work/edge.xyz"
"$bin" scan -o "$work/edge" "$work/edge.xyz" >"$work/out" 2>"$work/err"
grep -q '^edge_base.com,.*,base,.*,written,,[0-9a-f]\{64\},method1,method2,pcm,8,500MB,,,,gaussian,,,,,$' "$work/edge/manifest.csv" || fail "999999.9: base not written"
grep -q '^O  *999999.9000000  *0.0000000  *0.0000000$' "$work/edge/edge_base.com" || fail "999999.9: atom line"

# ---- titles: no end-of-job words, no control bytes ----
printf '3\nNormal termination of Gaussian 16 at Mon\033[2J\a\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n' >"$work/w.xyz"
"$bin" scan -o "$work/w" "$work/w.xyz" >"$work/out" 2>"$work/err"
grep -qx ' Normal end of Gaussian 16 at Mon\[2J - free molecule' "$work/w/w_base.com" ||
    fail "title of w_base.com: $(sed -n 5p "$work/w/w_base.com" | od -c | head -3)"
grep -qi 'termination' "$work/w"/*.com && fail "a job file title holds 'termination'"
LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$work/w"/*.com && fail "a job file holds a control byte"

# ---- control bytes in names are shown escaped on the terminal ----
"$bin" scan -o "$work/esc" "$work/$(printf 'x\033]0;owned\a.xyz')" >"$work/out" 2>"$work/err"
LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$work/err" && fail "a control byte reached the terminal: $(od -c "$work/err" | head -3)"
grep -qF 'x\x1b]0;owned\x07.xyz' "$work/err" || fail "the name is not shown escaped: $(cat "$work/err")"

# ---- formulas and invalid UTF-8 in names: the tables and the picture ----
need_gaussian_logs "$src"
names=('=HYPERLINK("http://x","y")' '+1+2' '@SUM(A1)' '-2+3' "$(printf 'bad\365\300\257\355\240\200\357\277\276\342\202')")
mixed="$work/names"
mkdir "$mixed"
# Job files as the scan writes them with HF/6-31G*, the atoms in the order of
# the real outputs and at their input coordinates (as in collect.sh):
# job_file NAME LOG SYMBOL...
job_file() {
    local name=$1 coordinates=()
    mapfile -t coordinates < <(input_orientation "$logs/$2.log")
    shift 2
    {
        printf ' %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n # HF/6-31G* \n  \n Vuver Title\n  \n 0 1\n' "$name"
        local i=0 x y z
        for symbol in "$@"; do
            read -r x y z <<<"${coordinates[$i]}"
            printf '%-2s    %14s    %14s    %14s\n' "$symbol" "$x" "$y" "$z"
            i=$((i + 1))
        done
        printf '  \n--Link1--\n %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n' "$name"
        printf ' # guess=read geom=allcheck HF/6-31G* opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n 1) Integral(Grid=UltraFineGrid)\n  \n * * F\n  \n'
        printf -- '--Link1--\n %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n # guess=read geom=allcheck HF/6-31G* scrf=(pcm,solvent=thf)\n  \n' "$name"
    } >"$mixed/$name.com"
    touch -d '1 hour ago' "$mixed/$name.com"
}
job_file BH3 CDA-BH3 B H H H
cat "$logs/CDA-BH3.log" "$logs/CDA-BH3.log" "$logs/CDA-BH3.log" >"$mixed/BH3.log"
{ echo "$manifest_header_without_digest"; echo 'BH3.com,,,BH3,acid,,,,,BH3,,0,1,,,written,'; } >"$mixed/manifest.csv"
for k in 0 1 2 3 4; do
    job_file "m$k" CDA-CO C O
    job_file "m${k}_C1_BH3" CDA-BH3CO-sp B H H H C O
    cat "$logs/CDA-CO.log" "$logs/CDA-CO.log" "$logs/CDA-CO.log" >"$mixed/m$k.log"
    cat "$logs/CDA-BH3CO-sp.log" "$logs/CDA-BH3CO-sp.log" "$logs/CDA-BH3CO-sp.log" >"$mixed/m${k}_C1_BH3.log"
    name=${names[$k]//\"/\"\"}
    echo "m$k.com,\"$name\",1,\"$name\",base,,,,,,,0,1,,,written,"
    echo "m${k}_C1_BH3.com,\"$name\",1,\"$name - BH3 on C1\",adduct,1,C,1,0,BH3,,0,1,1,,written,"
done >>"$mixed/manifest.csv"
(cd "$mixed" && "$bin" collect >"$work/out" 2>"$work/err") || fail "collect with odd names: $(cat "$work/err")"
python3 - "$mixed" "${names[@]}" <<'EOP' || fail "odd names: the CSV or the SVG"
import csv, sys, xml.etree.ElementTree as ET
folder, names = sys.argv[1], sys.argv[2:]
def table(name):
    with open(folder + "/" + name, newline="", encoding="utf-8", errors="surrogateescape") as f:
        return list(csv.DictReader(f))
rows = {r["title"]: r for r in table("affinities.csv")}
assert len(rows) == 5, rows
for name in names[:4]:
    # The text cells start with an apostrophe; the numbers keep their sign.
    row = rows["'" + name + " - BH3 on C1"]
    assert row["molecule"] == "'" + name, (row["molecule"], name)
    assert row["electronic_gas_kj_mol"] == "84.66" and row["status"] == "ok", row
species = table("species.csv")
co = [r for r in species if r["file"] == "m3.com"][0]
assert co["molecule"] == "'-2+3" and co["electronic_gas_hartree"] == "-112.7377845950", co
# The picture parses, and the ill-formed name shows U+FFFD for each bad part.
root = ET.parse(folder + "/affinities.svg").getroot()
texts = [t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text")]
assert any(t.startswith("bad" + "\ufffd" * 8 + " C1") for t in texts), texts
assert any(t.startswith("=HYPERLINK(\"http://x\",\"y\") C1") for t in texts), texts
EOP

# ---- an interrupted scan: no temporaries left, the folder marked ----
# Thousands of waters; the signal goes the moment the first temporary of a
# job file is created (inotify, not polling: a batch's temporaries may live only
# milliseconds), so it always lands while there are some to remove.
python3 -c '
for k in range(2500):
    print("3\nwater\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0")' >"$work/waters.xyz"
for signal in INT TERM HUP; do
    folder="$work/sig$signal"
    python3 "$src/tests/cli/signal_at_temporary.py" "SIG$signal" "$folder" .com. \
        "$bin" scan -o "$folder" "$work/waters.xyz" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -gt 128 ] || fail "$signal: status $status: $(cat "$work/out")"
    leftovers=$(ls -A "$folder" | grep -c '^\.')
    [ "$leftovers" -eq 0 ] || fail "$signal: $leftovers temporaries left: $(ls -A "$folder" | grep '^\.' | head -3)"
    [ -f "$folder/scan-incomplete" ] || fail "$signal: no scan-incomplete marker"
done
folder="$work/sigINT"
# collect and submit refuse the folder and say why.
(cd "$folder" && "$bin" collect >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 65 ] || fail "collect after an interrupted scan: status $status"
grep -q 'did not finish.*scan-incomplete.*run the same scan again' "$work/err" || fail "collect: $(cat "$work/err")"
[ -e "$folder/affinities.csv" ] && fail "collect wrote a table for an interrupted scan"
"$bin" submit --dry-run "$folder" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "submit after an interrupted scan: status $status"
grep -q 'did not finish.*scan-incomplete' "$work/err" || fail "submit: $(cat "$work/err")"
# Running the scan again finishes it.
"$bin" scan -o "$folder" "$work/waters.xyz" >"$work/out" 2>"$work/err" || fail "scan again: $(cat "$work/err")"
[ -e "$folder/scan-incomplete" ] && fail "the marker stayed after a clean scan"
[ "$(ls "$folder" | grep -c '\.com$')" -eq $((2500 * 5 + 3)) ] || fail "scan again: $(ls "$folder" | grep -c '\.com$') job files"
ls -A "$folder" | grep -q '^\.' && fail "scan again left temporaries"

# ---- route settings per row; collect and submit do not mix them ----
"$bin" scan --method1 'B3LYP/6-31G(d)' --method2 'M06-2X/6-311+G(d,p)' --nproc 4 -o "$work/set" "$work/w.xyz" >"$work/out" 2>"$work/err"
grep -q '^w_base.com,.*,written,,[0-9a-f]\{64\},B3LYP/6-31G(d),"M06-2X/6-311+G(d,p)",pcm,4,500MB,,,,gaussian,,,,,$' "$work/set/manifest.csv" ||
    fail "settings columns: $(grep w_base "$work/set/manifest.csv")"
grep -q '^ %nprocshared= *4$' "$work/set/w_base.com" || fail "nproc in the job file"
grep -q '^ # B3LYP/6-31G(d) $' "$work/set/w_base.com" || fail "method1 in the job file"
# One row as if written by another scan with another method.
sed -i 's/^\(w_O1_H\.com,.*\),B3LYP\/6-31G(d),/\1,M06-2X\/def2-TZVP,/' "$work/set/manifest.csv"
grep -q 'M06-2X' "$work/set/manifest.csv" || fail "test set-up: no row changed"
(cd "$work/set" && "$bin" collect >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 65 ] || fail "collect of mixed settings: status $status"
grep -q "different route settings.*method1=B3LYP/6-31G(d).*method1=M06-2X/def2-TZVP.*--mixed-settings" "$work/err" ||
    fail "collect of mixed settings: $(cat "$work/err")"
(cd "$work/set" && "$bin" collect --mixed-settings >"$work/out" 2>"$work/err") || fail "collect --mixed-settings: $(cat "$work/err")"
"$bin" submit --dry-run "$work/set" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "submit of mixed settings: status $status"
grep -q "different route settings.*--mixed-settings" "$work/err" || fail "submit of mixed settings: $(cat "$work/err")"
"$bin" submit --dry-run --mixed-settings "$work/set" >"$work/out" 2>"$work/err" || fail "submit --mixed-settings: $(cat "$work/err")"

# ---- names and option values ----
# A line end in an input name would make every later line of the manifest
# and of jobs.list a different name.
mkdir "$work/nl"
printf '3\nw\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n' >"$work/nl/$(printf 'a\nb').xyz"
"$bin" scan -o "$work/nl/out" "$work/nl/$(printf 'a\nb').xyz" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "a line end in an input name: status $status"
grep -q "holds a control character" "$work/err" || fail "a line end in an input name: $(cat "$work/err")"
[ -n "$(find "$work/nl" -name 'a?b_*' 2>/dev/null)" ] && fail "a job file named after it was written"
# Control characters in option values: --method1 with a line end would add
# lines (a --Link1-- of its own) to every job file.
for option in --method1 --method2 -o --groups; do
    "$bin" scan "$option" "$(printf 'x\n--Link1--')" -o "$work/opt" "$work/w.xyz" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 2 ] || fail "$option with a line end: status $status"
    grep -q 'holds a control character' "$work/err" || fail "$option with a line end: $(cat "$work/err")"
done
"$bin" scan "--method1=$(printf 'a\tb')" --dry-run "$work/w.xyz" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "--method1= with a tab: not refused"
[ -e "$work/opt" ] && fail "a refused option still wrote files"

# ---- a read-only job file is not replaced (as the single-deck run) ----
cp "$bin" "$work/adductprep" && chmod 755 "$work/adductprep"
as_user=()
can_test=yes
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as_user[@]}" true 2>/dev/null || can_test=""
fi
if [ -n "$can_test" ]; then
    chmod 755 "$work"
    mkdir "$work/ro" && chmod 644 "$work/w.xyz"
    [ "$(id -u)" = 0 ] && chown 65534:65534 "$work/ro"
    "${as_user[@]}" "$work/adductprep" scan -o "$work/ro" "$work/w.xyz" >"$work/out" 2>"$work/err" ||
        fail "read-only: first scan: $(cat "$work/err")"
    printf 'keep me\n' >"$work/ro/w_O1_BH3.com"
    [ "$(id -u)" = 0 ] && chown 65534:65534 "$work/ro/w_O1_BH3.com"
    chmod 444 "$work/ro/w_O1_BH3.com"
    "${as_user[@]}" "$work/adductprep" scan -o "$work/ro" "$work/w.xyz" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 74 ] || fail "read-only job file: status $status"
    grep -q "can not replace '.*w_O1_BH3.com': Permission denied" "$work/err" || fail "read-only job file: $(cat "$work/err")"
    [ "$(cat "$work/ro/w_O1_BH3.com")" = "keep me" ] || fail "the read-only job file was replaced"
    ls -A "$work/ro" | grep -q '^\.' && fail "read-only: temporaries left"
else
    echo "read-only job file: skipped (can not run as an unprivileged user here)"
fi

# ---- submit: --program=~/..., sbatch answering something else than an id ----
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$work/sub" "$work/w.xyz" >"$work/out" 2>"$work/err" || fail "scan for submit: $(cat "$work/err")"
HOME=/home/someone "$bin" submit --dry-run '--program=~/bin/g16' "$work/sub" >"$work/out" 2>"$work/err" ||
    fail "--program=~/bin/g16: $(cat "$work/err")"
grep -qF "'/home/someone/bin/g16' < " "$work/sub/jobs.sbatch" ||
    fail "~/ not expanded: $(grep 'g16' "$work/sub/jobs.sbatch")"
grep -qF "~" "$work/sub/jobs.sbatch" && fail "a ~ reached jobs.sbatch"
for program in '~other/bin/g16' '~'; do
    HOME=/home/someone "$bin" submit --dry-run "--program=$program" "$work/sub" >"$work/out" 2>"$work/err"
    [ $? -eq 2 ] || fail "--program=$program: not refused"
done
env -u HOME "$bin" submit --dry-run '--program=~/g16' "$work/sub" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "--program=~/g16 without HOME: not refused"
grep -q 'only ~/ (with HOME set) is expanded' "$work/err" || fail "--program=~/g16 without HOME: $(cat "$work/err")"
"$bin" submit --dry-run "--program=$(printf 'g16\033x')" "$work/sub" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "--program with an escape: not refused"
# A fake sbatch that takes the script and answers in words.
mkdir "$work/fake"
printf '#!/bin/sh\necho "Submitted batch job 777 on cluster x"\necho "warning: something"\n' >"$work/fake/sbatch"
chmod +x "$work/fake/sbatch"
# Nothing of the folder's in the queue yet.
printf '#!/bin/sh\nexit 0\n' >"$work/fake/squeue"
chmod +x "$work/fake/squeue"
PATH="$work/fake:$PATH" "$bin" submit "$work/sub" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 69 ] || fail "sbatch answering in words: status $status"
grep -q 'holds no job id, so the array may be queued all the same: check squeue before submitting again' "$work/err" ||
    fail "sbatch answering in words: $(cat "$work/err")"
grep -q "sbatch said: 'Submitted batch job 777 on cluster x?warning: something?'" "$work/err" ||
    fail "sbatch's answer not shown: $(cat "$work/err")"

finish scan_faults

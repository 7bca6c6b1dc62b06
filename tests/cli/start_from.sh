#!/usr/bin/env bash
# scan --start-from: the relaxation path through the cluster. A folder of
# xtb jobs (scanned as tests/data/xtb/scan/ was, with its real outputs put
# beside them, as submit's tasks leave them) starts the NWChem and the
# Gaussian jobs of the same molecule file: every new job file holds xtb's
# final geometry, read here from the outputs by this script's own Python.
# A request whose output is missing, stale, unfinished or of other atoms is
# refused with a message naming the folder, the species and the cause,
# status 65, and never written from the built geometry; --relax with it is a
# usage error.
# Usage: start_from.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
make_work
data="$src/tests/data/xtb/scan"
molecules="$src/tests/fixtures/scan/water_ammonia.xyz"

# ---- the xtb folder, with its real outputs ----
read -r -a arguments <"$data/scan-arguments"
(cd "$src" && "$bin" scan -o "$work/xtb" "${arguments[@]}" >"$work/out" 2>"$work/err") ||
    fail "xtb scan failed: $(cat "$work/err")"
for job in "$data"/*.xyz; do
    cmp -s "$job" "$work/xtb/$(basename "$job")" || fail "the xtb scan wrote $(basename "$job") otherwise than tests/data"
done
cp "$data"/*.out "$work/xtb/"
touch "$work/xtb"/*.out

# check_starts XTB FOLDER PROGRAM...: every written row's job file in each
# FOLDER holds, atom for atom, the final structure of the xtb output of the
# same species (same molecule, kind, site and group), and its message names
# that output.
check_starts() {
    python3 - "$@" <<'PY'
import csv, os, re, sys
xtb = sys.argv[1]

def xtb_final(name):
    # The block after "final structure:": count, comment, "symbol x y z".
    lines = open(os.path.join(xtb, name)).read().split('\n')
    at = max(i for i, l in enumerate(lines) if l.strip() == 'final structure:')
    count = int(lines[at + 2])
    atoms = [l.split() for l in lines[at + 4:at + 4 + count]]
    return [(a[0], tuple(float(v) for v in a[1:4])) for a in atoms]

def job_geometry(path, program):
    text = open(path).read().split('\n')
    if program == 'nwchem':
        # The first geometry block: "geometry ..." to "end".
        start = next(i for i, l in enumerate(text) if l.startswith('geometry'))
        end = next(i for i in range(start, len(text)) if text[i].strip() == 'end')
        rows = text[start + 1:end]
    else:
        # Gaussian: job 1's atoms, after its charge and multiplicity line.
        start = next(i for i, l in enumerate(text) if re.fullmatch(r' -?\d+ \d+', l))
        end = next(i for i in range(start, len(text)) if not text[i].strip())
        rows = text[start + 1:end]
    return [(r.split()[0], tuple(float(v) for v in r.split()[1:4])) for r in rows]

key = lambda r: (r['molecule'], r['kind'], r['site'], r['group'])
xtb_rows = {key(r): r for r in csv.DictReader(open(os.path.join(xtb, 'manifest.csv'), newline=''))}
for folder, program in zip(sys.argv[2::2], sys.argv[3::2]):
    # NWChem's job file holds each coordinate exactly; Gaussian's to 7 decimals.
    tolerance = 1e-12 if program == 'nwchem' else 0.5e-7 + 1e-12
    written = 0
    for row in csv.DictReader(open(os.path.join(folder, 'manifest.csv'), newline='')):
        if row['status'] != 'written':
            assert row['kind'] == 'acid' and row['group'] == 'H', row
            continue
        assert row['program'] == program, row
        source = xtb_rows[key(row)]
        output = os.path.splitext(source['file'])[0] + '.out'
        assert row['message'].startswith('started from %s/%s ' % (xtb, output)), row['message']
        want = xtb_final(output)
        got = job_geometry(os.path.join(folder, row['file']), program)
        assert [a[0] for a in got] == [a[0] for a in want], (row['file'], got, want)
        for (symbol, p), (_, q) in zip(got, want):
            assert all(abs(a - b) <= tolerance for a, b in zip(p, q)), (row['file'], p, q)
        written += 1
    assert written == 7, (folder, written)
PY
}

# ---- xtb's outputs start NWChem's and Gaussian's jobs ----
"$bin" scan -o "$work/nw" --program nwchem --groups H,Li --method1 'b3lyp/6-31g*' --method2 'b3lyp/6-31g*' \
    --start-from "$work/xtb" "$molecules" >"$work/out" 2>"$work/err" || fail "nwchem from xtb: $(cat "$work/err")"
"$bin" scan -o "$work/g16" --groups H,Li --method1 'B3LYP/6-31G*' --method2 'B3LYP/6-31G*' \
    --start-from "$work/xtb" "$molecules" >"$work/out" 2>"$work/err" || fail "gaussian from xtb: $(cat "$work/err")"
check_starts "$work/xtb" "$work/nw" nwchem "$work/g16" gaussian ||
    fail "the NWChem or Gaussian job files do not hold xtb's final geometries"

# ---- no usable output: the row refused, naming folder, species and cause ----
# case: name, how the folder's output is spoiled, the species, the cause
while IFS='|' read -r name spoil species cause; do
    broken="$work/broken-$name"
    cp -a "$work/xtb" "$broken"
    (cd "$broken" && eval "$spoil")
    "$bin" scan -o "$work/from-$name" --program nwchem --groups H,Li --method1 'b3lyp/6-31g*' \
        --method2 'b3lyp/6-31g*' --start-from "$broken" "$molecules" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 65 ] || fail "$name: status $status, expected 65"
    cause=${cause//'$broken'/$broken}
    message="no start geometry in $broken for $species: $cause"
    grep -qF "$message" "$work/err" || fail "$name: message: $(cat "$work/err")"
    printf '%s\n%s\n' "$work/from-$name/manifest.csv" "$message" >>"$work/refusals"
    [ -e "$work/from-$name/water_ammonia_1_O1_H.nw" ] && fail "$name: a job file for the refused species"
done <<'EOT'
missing|rm water_ammonia_1_O1_H.out|water_ammonia_1 with H on site 1|missing output (water_ammonia_1_O1_H.out does not exist)
stale|touch -d '+1 hour' water_ammonia_1_O1_H.xyz|water_ammonia_1 with H on site 1|stale (water_ammonia_1_O1_H.out is older than its job file
unfinished|head -n 300 ../xtb/water_ammonia_1_O1_H.out >water_ammonia_1_O1_H.out|water_ammonia_1 with H on site 1|not finished (water_ammonia_1_O1_H.out: 0 of 1 jobs ended normally)
failed|printf '[ERROR] Program stopped due to fatal error\n-1- test: the run failed\n' >>water_ammonia_1_O1_H.out|water_ammonia_1 with H on site 1|failed (water_ammonia_1_O1_H.out: job 1 ended with an error termination)
edited|sed -i 's/-P 1/-P 2/' water_ammonia_1_O1_H.xyz && touch -d '-1 hour' water_ammonia_1_O1_H.xyz|water_ammonia_1 with H on site 1|stale (water_ammonia_1_O1_H.xyz is not the job file the scan wrote
other|cp water_ammonia_1_O1_Li.out water_ammonia_1_O1_H.out|water_ammonia_1 with H on site 1|mismatch (water_ammonia_1_O1_H.out: atom 4 is Li in the output, H in the job (O H H Li against O H H H))
norow|sed -i '/^water_ammonia_1_O1_H.xyz,/d' manifest.csv|water_ammonia_1 with H on site 1|$broken/manifest.csv has no row for it
EOT
# Each case's manifest: the species' row refused with the message and no
# file, every other species written from its start.
python3 - "$work/refusals" <<'PY' || fail "the refused cases' manifest rows"
import csv, sys
lines = open(sys.argv[1]).read().split('\n')
assert len(lines) == 2 * 7 + 1, lines
for manifest, message in zip(lines[0::2], lines[1::2]):
    rows = list(csv.DictReader(open(manifest, newline='')))
    refused = [r for r in rows if r['message'].startswith(message)]
    assert len(refused) == 1 and refused[0]['status'] == 'refused' and not refused[0]['file'], (manifest, refused)
    assert sum(r['status'] == 'written' for r in rows) == 6, (manifest, rows)
PY

# ---- the same molecule names with other atoms ----
# Water's atoms in another order: its free molecule is refused (its adduct,
# now on atom 2, has no row in the folder); ammonia's rows are written.
mkdir "$work/other"
{
    printf '3\nwater written H first\nH 0 0.7572 -0.4692\nO 0 0 0.1173\nH 0 -0.7572 -0.4692\n'
    sed -n '/^4$/,$p' "$molecules"
} >"$work/other/water_ammonia.xyz"
"$bin" scan -o "$work/from-other" --groups H --method1 hf/sto-3g --method2 hf/sto-3g \
    --start-from "$work/xtb" "$work/other/water_ammonia.xyz" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "other atoms: status $status, expected 65"
grep -qF "no start geometry in $work/xtb for the free molecule water_ammonia_1: $work/xtb/water_ammonia_1_base.out: atom 1 is O in its output, H in this request (O H H against H O H): not the same molecule file" "$work/err" ||
    fail "other atoms: message: $(cat "$work/err")"
[ -e "$work/from-other/water_ammonia_1_base.com" ] && fail "other atoms: a job file written"
[ -e "$work/from-other/water_ammonia_2_N1_H.com" ] || fail "other atoms: ammonia's job not written"

# ---- Gaussian's outputs start xtb's jobs ----
# The real CO and BH3 outputs as collect.sh arranges them (each single-job
# output three times over, job files starting at its input orientation);
# the new jobs hold job 2's last orientation block, read here apart. The
# adduct's output lists its atoms B H H H C O, the scan's request C O B H H
# H: refused, not reordered.
need_gaussian_logs "$src"
logs_folder="$work/logs"
mkdir "$logs_folder"
gaussian_job() {
    local name=$1 log=$2 coordinates i=0
    shift 2
    cat "$logs/$log.log" "$logs/$log.log" "$logs/$log.log" >"$logs_folder/$name.log"
    mapfile -t coordinates < <(input_orientation "$logs/$log.log")
    {
        printf ' %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n # HF/6-31G* \n  \n Vuver Title\n  \n 0 1\n' "$name"
        for symbol in "$@"; do
            read -r x y z <<<"${coordinates[$i]}"
            printf '%-2s    %14s    %14s    %14s\n' "$symbol" "$x" "$y" "$z"
            i=$((i + 1))
        done
        printf '  \n--Link1--\n %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n' "$name"
        printf ' # guess=read geom=allcheck HF/6-31G* opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n 1) Integral(Grid=UltraFineGrid)\n  \n * * F\n  \n'
        printf -- '--Link1--\n %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n # guess=read geom=allcheck HF/6-31G* scrf=(pcm,solvent=thf)\n  \n' "$name"
    } >"$logs_folder/$name.com"
    touch -d '1 hour ago' "$logs_folder/$name.com"
}
gaussian_job CO CDA-CO C O
gaussian_job BH3 CDA-BH3 B H H H
gaussian_job CO_C1_BH3 CDA-BH3CO-sp B H H H C O
cat >"$logs_folder/manifest.csv" <<EOT
$manifest_header_without_digest
CO.com,CO,1,CO,base,,,,,,,0,1,,,written,
BH3.com,,,BH3,acid,,,,,BH3,,0,1,,,written,
CO_C1_BH3.com,CO,1,CO BH3 on C1,adduct,1,C,1,0,BH3,,0,1,1,,written,
EOT
printf '2\ncarbon monoxide\nC 0 0 0\nO 0 0 1.13\n' >"$work/CO.xyz"
"$bin" scan -o "$work/from-logs" --program xtb --groups BH3 --sites 1 --start-from "$logs_folder" "$work/CO.xyz" \
    >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 65 ] || fail "from Gaussian: status $status, expected 65: $(cat "$work/err")"
grep -qF "no start geometry in $logs_folder for CO with BH3 on site 1: $logs_folder/CO_C1_BH3.log: atom 1 is B in its output, C in this request (B H H H C O against C O B H H H): not the same molecule file" "$work/err" ||
    fail "from Gaussian: the adduct's message: $(cat "$work/err")"
python3 - "$work/from-logs" "$logs_folder" <<'PY' || fail "from Gaussian: the xtb jobs do not hold job 2's final geometries"
import os, sys
folder, logs = sys.argv[1:]

def last_orientation_of_job_2(name):
    # Jobs end at "Normal termination"; the last block of the second job:
    # title, dashes, two heading lines, dashes, rows, dashes.
    text = open(os.path.join(logs, name)).read()
    job = text.split('Normal termination of Gaussian')[1]
    block = job.split('orientation:')[-1].split('\n')
    rows = []
    for line in block[5:]:
        if line.startswith(' ---'):
            break
        w = line.split()
        rows.append((int(w[1]), tuple(float(v) for v in w[3:6])))
    return rows

numbers = {'C': 6, 'O': 8, 'B': 5, 'H': 1}
for job, log in (('CO_base.xyz', 'CO.log'), ('acid_BH3.xyz', 'BH3.log')):
    lines = open(os.path.join(folder, job)).read().split('\n')
    got = [(numbers[l.split()[0]], tuple(float(v) for v in l.split()[1:4])) for l in lines[2:2 + int(lines[0])]]
    want = last_orientation_of_job_2(log)
    assert len(want) == int(lines[0]) and got == want, (job, got, want)
PY
grep -q "^CO_base.xyz,.*started from $logs_folder/CO.log (gaussian, the final geometry of job 2)" \
    "$work/from-logs/manifest.csv" || fail "from Gaussian: the base row's message: $(cat "$work/from-logs/manifest.csv")"

# ---- --relax with it; the output folder as its own start ----
"$bin" scan --relax --start-from "$work/xtb" -o "$work/relaxed" "$molecules" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "--relax with --start-from: status, expected 2"
grep -q "give one of them" "$work/err" || fail "--relax with --start-from: $(cat "$work/err")"
"$bin" scan --program nwchem --start-from "$work/xtb" -o "$work/xtb" "$molecules" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "the output folder as its start: status, expected 2"
"$bin" scan --start-from "$work/nowhere" -o "$work/none" "$molecules" >"$work/out" 2>"$work/err"
[ $? -eq 65 ] || fail "no start folder: status, expected 65"
grep -qF -- "--start-from $work/nowhere: can not read '$work/nowhere/manifest.csv'" "$work/err" ||
    fail "no start folder: $(cat "$work/err")"
finish start_from

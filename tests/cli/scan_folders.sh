#!/usr/bin/env bash
# Scan folders that grow and are moved: scans merging into one manifest
# (also two at once), outputs that no longer belong to their job file,
# manifests that are not ours or that name files outside the folder, --mem,
# sites= in the comment line; and submit on such folders: a copied folder's
# task, --setup and a program with arguments, arrays split by MaxArraySize,
# jobs still queued left alone. sbatch, squeue and scontrol are stand-ins.
# Usage: scan_folders.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
fixtures="$src/tests/fixtures/scan"
make_work

# The rows of manifest $1 without its header, sorted.
rows_of() { tail -n +2 "$1" | sort; }
# The value of column $2 (a header name) in the row of manifest $1 whose file is $3.
column_of() {
    awk -F, -v name="$2" -v file="$3" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next }
        $1 == file { print $c }' "$1"
}
# A finished three-job output for job file $2 in folder $1, newer than the job file.
# It is made from the job file itself (each job's route echoed, the charge and
# multiplicity, the atoms and their coordinates as an orientation block, an
# energy, the end mark),
# so that collect's check of an output against its job passes: only whether
# the output is believed is under test here.
finished_output() {
    awk '
        BEGIN { split("H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar", names, " ")
                for (z in names) number[names[z]] = z
                job = 0 }
        /^--Link1--/ { job++; blanks = 0; next }
        /^ *#/ { route[job] = route[job] $0 "\n"; next }
        /^ *$/ { blanks++; next }
        job == 0 && blanks == 2 && charge == "" { charge = $1; multiplicity = $2; next }
        job == 0 && blanks == 2 { atoms[++n] = $1; px[n] = $2; py[n] = $3; pz[n] = $4 }
        END {
            for (j = 0; j <= job; j++) {
                printf "%s", route[j]
                print " ----------------------------------------------------------------------"
                printf " Charge = %s Multiplicity = %s\n", charge, multiplicity
                print "                          Input orientation:"
                print " ---------------------------------------------------------------------"
                print " Center     Atomic      Atomic             Coordinates (Angstroms)"
                print " Number     Number       Type             X           Y           Z"
                print " ---------------------------------------------------------------------"
                for (i = 1; i <= n; i++) printf "      %d          %d           0    %12.6f%12.6f%12.6f\n", i, number[atoms[i]], px[i], py[i], pz[i]
                print " ---------------------------------------------------------------------"
                printf " SCF Done:  E(RHF) =  -%d.5     A.U. after   10 cycles\n", 40 + n
                print " Normal termination of Gaussian 16 at Sun Dec 13 12:00:00 2026."
            }
        }' "$1/$2" >"$1/${2%.com}.log"
}
need_gaussian_logs "$src"

# ---- merging: a second scan adds its molecule, the first one's rows stay ----
d="$work/merge"
"$bin" scan -o "$d" --groups H,Li "$fixtures/pyridine.xyz" 2>"$work/err" || fail "first scan: status $?: $(cat "$work/err")"
"$bin" scan -o "$work/alone" --groups H,Li "$fixtures/water_ammonia.xyz" 2>/dev/null || fail "scan alone: status $?"
"$bin" scan -o "$d" --groups H,Li "$fixtures/water_ammonia.xyz" 2>"$work/err" || fail "second scan: status $?: $(cat "$work/err")"
# Every row of both (the acid rows once), and the job files of both.
expected=$( (tail -n +2 "$work/alone/manifest.csv"; grep '^pyridine' "$work/merge/manifest.csv") | sort)
[ "$(rows_of "$d/manifest.csv")" = "$expected" ] || fail "merged rows: $(cat "$d/manifest.csv")"
[ "$(grep -c '^acid_Li.com,' "$d/manifest.csv")" -eq 1 ] || fail "the acid row is not there once"
for f in pyridine_N1_H.com pyridine_N1_Li.com water_ammonia_1_O1_H.com water_ammonia_2_base.com; do
    [ -f "$d/$f" ] || fail "merge: $f missing"
    [ "$(column_of "$d/manifest.csv" job_sha256 "$f")" = "$(sha256sum <"$d/$f" | cut -d' ' -f1)" ] ||
        fail "merge: job_sha256 of $f is not the file's SHA-256"
done
# The same molecule again with one group: its own row replaced where it was,
# the other group's row kept; nothing rewritten that did not change.
before=$(stat -c %Y.%y "$d/pyridine_N1_H.com")
cp "$d/manifest.csv" "$work/before.csv"
sleep 0.05
"$bin" scan -o "$d" --groups H "$fixtures/pyridine.xyz" 2>"$work/err" || fail "third scan: status $?"
cmp -s "$work/before.csv" "$d/manifest.csv" || fail "a scan asking again for the same requests changed the manifest: $(diff "$work/before.csv" "$d/manifest.csv")"
[ "$(stat -c %Y.%y "$d/pyridine_N1_H.com")" = "$before" ] || fail "an unchanged job file was written again"
ls -A "$d" | grep -q '^\.\|lock' && fail "a temporary or lock file was left: $(ls -A "$d")"

# ---- two scans into one folder at once keep every row ----
for k in $(seq 60); do cat "$fixtures/pyridine.xyz"; done >"$work/many_a.xyz"
for k in $(seq 60); do cat "$fixtures/water_ammonia.xyz"; done >"$work/many_b.xyz"
"$bin" scan -o "$work/ca" --groups H,Li,BF3 "$work/many_a.xyz" 2>/dev/null || fail "scan a alone"
"$bin" scan -o "$work/cb" --groups H,Li,BF3 "$work/many_b.xyz" 2>/dev/null || fail "scan b alone"
c="$work/concurrent"
"$bin" scan -o "$c" --groups H,Li,BF3 "$work/many_a.xyz" 2>"$work/err_a" &
pid_a=$!
"$bin" scan -o "$c" --groups H,Li,BF3 "$work/many_b.xyz" 2>"$work/err_b" &
pid_b=$!
wait "$pid_a" || fail "concurrent scan a: status $?: $(cat "$work/err_a")"
wait "$pid_b" || fail "concurrent scan b: status $?: $(cat "$work/err_b")"
expected=$( (tail -n +2 "$work/ca/manifest.csv"; tail -n +2 "$work/cb/manifest.csv" | grep -v '^acid_\|^,,,H+') | sort)
[ "$(rows_of "$c/manifest.csv")" = "$expected" ] ||
    fail "concurrent scans: $(tail -n +2 "$c/manifest.csv" | wc -l) rows, expected $(echo "$expected" | wc -l)"
[ "$(ls "$c" | grep -c '\.com$')" -eq "$(awk -F, 'NR > 1 && $1 != ""' "$c/manifest.csv" | wc -l)" ] ||
    fail "concurrent scans: job files and rows with a file differ in number"

# ---- stale outputs: a molecule changed under the same name ----
s="$work/stale"
printf '%s\n' 4 'ammonia first' 'N 0 0 0.116' 'H 0 0.939 -0.271' 'H 0.813 -0.4695 -0.271' 'H -0.813 -0.4695 -0.271' \
    3 water 'O 0 0 0.1173' 'H 0 0.7572 -0.4692' 'H 0 -0.7572 -0.4692' >"$work/set.xyz"
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$s" --groups H "$work/set.xyz" 2>/dev/null || fail "stale: first scan"
for job in set_1_base.com set_1_N1_H.com set_2_base.com set_2_O1_H.com; do finished_output "$s" "$job"; done
(cd "$s" && PATH="$work/nowhere" "$bin" submit --dry-run >"$work/out" 2>"$work/err") || fail "stale: submit: $(cat "$work/err")"
grep -q '^nothing to run' "$work/out" || fail "stale: all finished expected: $(cat "$work/out")"
# Molecule 1 moved by 0.1 Angstrom: new job text under the old names.
sed -i '3s/^N 0 0 0.116/N 0 0 0.216/' "$work/set.xyz"
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$s" --groups H "$work/set.xyz" 2>"$work/err" || fail "stale: second scan: $(cat "$work/err")"
for job in set_1_base set_1_N1_H; do
    [ -f "$s/$job.log.stale" ] || fail "stale: $job.log not moved aside"
    [ -e "$s/$job.log" ] && fail "stale: $job.log still in place"
    grep -q "$job.com is written again with other content: moved $job.log -> $job.log.stale" "$work/err" ||
        fail "stale: no message for $job: $(cat "$work/err")"
done
[ -f "$s/set_2_O1_H.log" ] || fail "stale: the unchanged molecule's output was moved"
(cd "$s" && "$bin" collect >/dev/null 2>&1) || fail "stale: collect"
grep -q '^set_1,.*,missing output,' "$s/affinities.csv" || fail "stale: set_1 row: $(grep set_1 "$s/affinities.csv")"
grep -q '^set_2,.*,ok,' "$s/affinities.csv" || fail "stale: set_2 row: $(grep set_2 "$s/affinities.csv")"
# An output older than its job file (rewritten by hand or by another tool) is stale.
finished_output "$s" set_1_base.com
finished_output "$s" set_1_N1_H.com
touch -d '1 hour ago' "$s/set_2_base.log"
(cd "$s" && "$bin" collect >/dev/null 2>"$work/err") || fail "stale by time: collect"
grep -q '^set_2,.*,stale,set_2_base.log is older than its job file set_2_base.com' "$s/affinities.csv" ||
    grep -q '^set_2,.*,reference missing,.*stale' "$s/affinities.csv" || fail "stale by time: $(grep set_2 "$s/affinities.csv")"
grep -q 'set_2_base.log is older than its job file' "$work/err" || fail "stale by time: not reported: $(cat "$work/err")"
(cd "$s" && PATH="$work/nowhere" "$bin" submit --dry-run >"$work/out" 2>"$work/err") || fail "stale: submit: $(cat "$work/err")"
printf 'set_2_base.com\n' | cmp -s - "$s/jobs.list" || fail "stale by time: jobs.list $(cat "$s/jobs.list")"
grep -q '1 of 4 job files to run, 1 with a stale output' "$work/out" || fail "stale: summary $(cat "$work/out")"
finished_output "$s" set_2_base.com
# A job file changed after the scan (its SHA-256 no longer the manifest's).
sed -i 's/%mem=500MB/%mem=2GB/' "$s/set_2_O1_H.com"
finished_output "$s" set_2_O1_H.com
(cd "$s" && "$bin" collect >/dev/null 2>&1) || fail "changed job: collect"
grep -q "^set_2,.*,stale,set_2_O1_H.com is not the job file the scan wrote" "$s/affinities.csv" ||
    fail "changed job: $(grep set_2 "$s/affinities.csv")"
(cd "$s" && PATH="$work/nowhere" "$bin" submit --dry-run >"$work/out" 2>"$work/err")
[ $? -eq 65 ] || fail "changed job: submit status, expected 65"
grep -q "set_2_O1_H.com is not the job file the scan wrote" "$work/err" || fail "changed job: $(cat "$work/err")"
# Both say how to change the method the right way.
grep -q "do not edit job files but scan again with --method1/--method2 to change the method" "$work/err" ||
    fail "changed job: submit does not say to scan again: $(cat "$work/err")"
grep -q "^set_2,.*,stale,.*scan again with --method1/--method2" "$s/affinities.csv" ||
    fail "changed job: collect does not say to scan again: $(grep set_2 "$s/affinities.csv")"
# A job file gone: reported by collect (its row) and submit (the row), not dropped.
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$s" --groups H "$work/set.xyz" 2>/dev/null || fail "scan to restore"
finished_output "$s" set_2_O1_H.com
rm "$s/set_2_base.com"
(cd "$s" && "$bin" collect >/dev/null 2>"$work/err") || fail "gone job: collect"
grep -q "can not read job file './set_2_base.com'" "$work/err" || fail "gone job: collect message: $(cat "$work/err")"
grep -q '^set_2,.*,reference missing,' "$s/affinities.csv" || fail "gone job: $(grep set_2 "$s/affinities.csv")"
(cd "$s" && PATH="$work/nowhere" "$bin" submit --dry-run >"$work/out" 2>"$work/err")
[ $? -eq 65 ] || fail "gone job: submit status, expected 65"
grep -q "can not read job file './set_2_base.com': No such file or directory (row 3 of './manifest.csv')" "$work/err" ||
    fail "gone job: submit message: $(cat "$work/err")"

# ---- a manifest that is not ours, and scans that read no molecule ----
f="$work/foreign"
mkdir "$f"
printf 'sample,volume\nA1,20\n' >"$f/manifest.csv"
cp "$f/manifest.csv" "$work/foreign.csv"
"$bin" scan -o "$f" "$fixtures/pyridine.xyz" 2>"$work/err"
[ $? -eq 73 ] || fail "foreign manifest: expected status 73"
grep -q "'$f/manifest.csv' is not a manifest of adductprep (line 1: .*--force" "$work/err" || fail "foreign: $(cat "$work/err")"
cmp -s "$work/foreign.csv" "$f/manifest.csv" || fail "foreign manifest changed"
[ "$(ls "$f")" = manifest.csv ] || fail "foreign: files written: $(ls "$f")"
"$bin" scan -o "$f" --force "$fixtures/pyridine.xyz" 2>"$work/err" || fail "--force: status $?"
[ "$(head -n 1 "$f/manifest.csv")" = "$manifest_header,$settings_header" ] || fail "--force: manifest not replaced"
cp "$d/manifest.csv" "$work/before.csv"
"$bin" scan -o "$d" "$work/set.xzy" 2>"$work/err"
[ $? -eq 65 ] || fail "no molecule: expected 65"
grep -q "no molecule could be read: nothing written" "$work/err" || fail "no molecule: $(cat "$work/err")"
cmp -s "$work/before.csv" "$d/manifest.csv" || fail "a scan that read no molecule changed the manifest"

# ---- a manifest naming files outside its folder ----
h="$work/hostile"
mkdir -p "$h/inner"
: >"$h/inner/x.com"
for bad in '../../../etc/passwd' '/etc/passwd' 'inner/x.com' $'x\033y.com' '..'; do
    printf '%s\n%s\n%s,m,1,t,base,,,,,,,0,1,,,written,\n' "$manifest_header_without_digest" \
        'ok.com,m,1,t,adduct,1,N,1,0,H,,1,1,1,,written,' "$bad" >"$h/manifest.csv"
    "$bin" collect "$h" >/dev/null 2>"$work/err"
    [ $? -eq 65 ] || fail "hostile '$bad': collect status, expected 65"
    grep -q "manifest.csv line 3: the file '.*' \(is not a plain name\|holds a control byte\|is not a file name\)" "$work/err" ||
        fail "hostile '$bad': collect message: $(cat "$work/err")"
    (cd "$h" && PATH="$work/nowhere" "$bin" submit --dry-run >/dev/null 2>"$work/err")
    [ $? -eq 65 ] || fail "hostile '$bad': submit status, expected 65"
    grep -q "manifest.csv line 3: the file" "$work/err" || fail "hostile '$bad': submit message: $(cat "$work/err")"
    [ -e "$h/jobs.list" ] && fail "hostile '$bad': jobs.list written"
done
[ -e /etc/passwd.log ] && fail "a file was written beside /etc/passwd"

# ---- --mem, and sites= in the comment line ----
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$work/mem" --mem 8GB --groups H "$fixtures/pyridine.xyz" 2>/dev/null || fail "--mem: status $?"
[ "$(grep -c '^ %mem=8GB$' "$work/mem/pyridine_N1_H.com")" -eq 3 ] || fail "--mem: not three %mem=8GB lines"
(cd "$work/mem" && PATH="$work/nowhere" "$bin" submit --dry-run >/dev/null 2>&1) || fail "--mem: submit"
# 8 GiB = 8192 MiB, and a quarter more: 10240 MiB.
grep -qx '#SBATCH --mem=10240M' "$work/mem/jobs.sbatch" || fail "--mem: submit asked $(grep mem= "$work/mem/jobs.sbatch")"
for bad in 8G 0MB -1GB 8.5GB MB 8gbx ''; do
    "$bin" scan -o "$work/mem2" --mem "$bad" "$fixtures/pyridine.xyz" >/dev/null 2>"$work/err"
    [ $? -eq 2 ] || fail "--mem '$bad': expected status 2"
done
[ -e "$work/mem2" ] && fail "--mem: a usage error wrote a folder"
printf '%s\n' 3 'water sites=all' 'O 0 0 0.1173' 'H 0 0.7572 -0.4692' 'H 0 -0.7572 -0.4692' \
    4 'formaldehyde sites=1' 'C 0 0 -0.529' 'O 0 0 0.676' 'H 0 0.935 -1.116' 'H 0 -0.935 -1.116' >"$work/own.xyz"
"$bin" scan -o "$work/own" --groups H --no-references "$work/own.xyz" 2>"$work/err" || fail "sites=: status $?: $(cat "$work/err")"
[ "$(tail -n +2 "$work/own/manifest.csv" | cut -d, -f1 | tr '\n' ' ')" = "own_1_O1_H.com own_2_C1_H.com " ] ||
    fail "sites=: rows $(cat "$work/own/manifest.csv")"
grep -qx ' formaldehyde - H on C1' "$work/own/own_2_C1_H.com" || fail "sites=: the key is not out of the title"
printf '%s\n' 1 'lone sites=x' 'Ne 0 0 0' 4 'formaldehyde' 'C 0 0 -0.529' 'O 0 0 0.676' 'H 0 0.935 -1.116' 'H 0 -0.935 -1.116' >"$work/bad.xyz"
"$bin" scan -o "$work/badsites" --groups H "$work/bad.xyz" 2>"$work/err"
[ $? -eq 65 ] || fail "sites=x: expected status 65"
grep -q "bad.xyz', the molecule from line 1: sites=x is not auto, all or a list of atom numbers" "$work/err" ||
    fail "sites=x: $(cat "$work/err")"
[ -f "$work/badsites/bad_2_O2_H.com" ] || fail "sites=x: the other molecule was not scanned"

# ---- submit: stand-ins for sbatch (ids from 101 up), squeue and scontrol ----
fake="$work/fake bin"
mkdir -p "$fake"
cat >"$fake/sbatch" <<'EOT'
#!/bin/sh
id=$(($(cat "$WORK/next-id") + 1))
echo "$id" >"$WORK/next-id"
printf '%s|' "$PWD" "$@" >>"$WORK/sbatch-calls"
echo >>"$WORK/sbatch-calls"
echo "$id"
EOT
cat >"$fake/squeue" <<'EOT'
#!/bin/sh
printf '%s\n' "$*" >"$WORK/squeue-call"
printf '%s' "$FAKE_SQUEUE"
EOT
cat >"$fake/scontrol" <<'EOT'
#!/bin/sh
printf 'MaxArraySize            = %s\n' "$FAKE_MAX_ARRAY"
EOT
chmod +x "$fake/sbatch" "$fake/squeue" "$fake/scontrol"
export WORK="$work" FAKE_SQUEUE="" FAKE_MAX_ARRAY=1001
echo 100 >"$work/next-id"
run_submit() {
    rm -f "$work/sbatch-calls"
    (cd "$1" && shift && PATH="$fake:$PATH" "$bin" submit "$@" >"$work/out" 2>"$work/err")
    status=$?
}

# A program with its arguments and set-up lines reach the stand-in program;
# the folder copied elsewhere runs its task in the copy.
cat >"$work/g16 stand-in" <<'EOT'
#!/bin/sh
echo "args [$*] setup [$FROM_SETUP] scratch [$GAUSS_SCRDIR] in $(pwd)"
cat
EOT
chmod +x "$work/g16 stand-in"
p="$work/place one"
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$p" --groups H "$fixtures/pyridine.xyz" 2>/dev/null || fail "place one: scan"
run_submit "$p" --dry-run --program "'$work/g16 stand-in' -m=2GB 'two words'" --setup 'export FROM_SETUP=loaded' \
    --setup 'FROM_SETUP="$FROM_SETUP twice"' --scratch "$work/scratch"
[ "$status" -eq 0 ] || fail "setup: status $status: $(cat "$work/err")"
mkdir "$work/scratch"
cp -r "$p" "$work/place two"
(cd / && SLURM_ARRAY_TASK_ID=1 bash "$work/place two/jobs.sbatch" >/dev/null 2>"$work/err") || fail "copied task: $(cat "$work/err")"
[ -e "$p/$(head -n 1 "$p/jobs.list" | sed 's/\.com$/.log/')" ] && fail "the copy's task wrote into the original folder"
log="$work/place two/$(head -n 1 "$p/jobs.list" | sed 's/\.com$/.log/')"
head -n 1 "$log" | grep -qx "args \[-m=2GB two words\] setup \[loaded twice\] scratch \[$work/scratch/adductprep-[0-9]*-1\] in $work/place two" ||
    fail "the stand-in saw: $(head -n 1 "$log")"
[ -z "$(ls -A "$work/scratch")" ] || fail "scratch folder left: $(ls -A "$work/scratch")"
# A shell line as the program: refused, with the hint.
run_submit "$p" --dry-run --program "module load g16; g16"
[ "$status" -eq 2 ] || fail "shell line as program: status $status, expected 2"
grep -q -- "--setup LINE" "$work/err" || fail "no --setup hint: $(cat "$work/err")"

# Arrays split by MaxArraySize (from scontrol, or --max-array), submitted in order, every id printed.
big="$work/big"
"$bin" scan --method1 HF/STO-3G --method2 HF/STO-3G -o "$big" --groups H,Li,BH3,BF3 --sites all "$fixtures/pyridine.xyz" 2>/dev/null || fail "big: scan"
jobs=$(awk -F, 'NR > 1 && $1 != ""' "$big/manifest.csv" | wc -l)  # 4 classes x 4 groups + base + 3 acids = 20
[ "$jobs" -eq 20 ] || fail "big: $jobs jobs, expected 20"
FAKE_MAX_ARRAY=8 run_submit "$big"
[ "$status" -eq 0 ] || fail "split: status $status: $(cat "$work/err")"
# MaxArraySize 8: task ids 1..7, so 7 + 7 + 6.
cat >"$work/expected" <<EOT
$big|--parsable|jobs.sbatch|
$big|--parsable|--array=1-7|--comment=adductprep jobs.list offset 7|jobs.sbatch|7|
$big|--parsable|--array=1-6|--comment=adductprep jobs.list offset 14|jobs.sbatch|14|
EOT
cmp -s "$work/expected" "$work/sbatch-calls" || fail "split: sbatch called as $(cat "$work/sbatch-calls")"
grep -qx '#SBATCH --array=1-7' "$big/jobs.sbatch" || fail "split: $(grep array= "$big/jobs.sbatch")"
[ "$(wc -l <"$big/jobs.list")" -eq 20 ] || fail "split: jobs.list is not one list of 20"
for line in 'submitted job array 101 (7 tasks, jobs.list lines 1-7)' 'submitted job array 102 (7 tasks, jobs.list lines 8-14)' \
            'submitted job array 103 (6 tasks, jobs.list lines 15-20)'; do
    grep -qxF "$line" "$work/out" || fail "split: '$line' not printed: $(cat "$work/out")"
done
# Every job file in exactly one task: lines 1..20 of jobs.list are the 20 job files once each.
[ "$(sort "$big/jobs.list" | uniq | wc -l)" -eq 20 ] || fail "split: a job file twice in jobs.list"
# --max-array wins over scontrol.
FAKE_MAX_ARRAY=8 run_submit "$big" --max-array 11
[ "$(wc -l <"$work/sbatch-calls")" -eq 2 ] || fail "--max-array 11: $(cat "$work/sbatch-calls")"
run_submit "$big" --max-array 1
[ "$status" -eq 2 ] || fail "--max-array 1: status $status, expected 2"

# Jobs still queued or running from the earlier submit (squeue by the folder's
# job name): lines 1-3 running or pending, 15-20 pending in the third array.
name=$(sed -n 's/^#SBATCH --job-name=//p' "$big/jobs.sbatch")
[[ $name =~ ^adductprep-[0-9a-f]{12}$ ]] || fail "job name: $name"
first_three=$(head -n 3 "$big/jobs.list")
FAKE_SQUEUE=$'104|1|(null)\n104|[2-3]|(null)\n106|[1-6]|adductprep jobs.list offset 14\n' run_submit "$big"
[ "$status" -eq 0 ] || fail "queued: status $status: $(cat "$work/err")"
grep -q -- "--name=$name" "$work/squeue-call" || fail "squeue asked: $(cat "$work/squeue-call")"
grep -q '11 of 20 job files to run (9 still queued or running)' "$work/out" || fail "queued: $(cat "$work/out")"
# The list only grows while tasks are queued: the 11 new lines follow the 20.
[ "$(wc -l <"$big/jobs.list")" -eq 31 ] || fail "queued: jobs.list has $(wc -l <"$big/jobs.list") lines"
[ "$(head -n 3 "$big/jobs.list")" = "$first_three" ] || fail "queued: the first lines changed"
tail -n 11 "$big/jobs.list" | grep -qxF "$(echo "$first_three" | head -n 1)" && fail "queued: a running job submitted again"
grep -qF "|--array=1-11|--comment=adductprep jobs.list offset 20|jobs.sbatch|20|" "$work/sbatch-calls" ||
    fail "queued: sbatch called as $(cat "$work/sbatch-calls")"

finish scan_folders

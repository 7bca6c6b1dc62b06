#!/usr/bin/env bash
# adductprep submit without a cluster: --dry-run writes jobs.list and
# jobs.sbatch for the unfinished jobs only; a fake sbatch on PATH stands for
# Slurm answering with a job id or refusing; sbatch missing; bad manifests,
# bad options and a file that can not be written.
# Usage: submit_script.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
need_gaussian_logs "$src"
make_work

# A scan folder made by hand, so that each case is exact: three job files
# from the single-deck program (%nprocshared=8, %mem=500MB), one of them
# with a blank and an apostrophe in its name, and a refused row.
scan="$work/my scan"
mkdir -p "$scan"
for job in CO.com BH3.com "CO C1_BH3's.com"; do
    (cd "$scan" && deck job.com | "$bin" >/dev/null) || fail "single-deck run for $job: status $?"
    mv "$scan/job.com" "$scan/$job" || fail "no job file for $job"
done
cat >"$scan/manifest.csv" <<EOT
$manifest_header_without_digest
CO.com,CO,1,CO,base,,,,,,,0,1,,,written,
BH3.com,,,BH3,acid,,,,,BH3,,0,1,,,written,
,,,H+,acid,,,,,H,,1,1,,,refused,H+ has no electrons: its energy is 0 and needs no job
CO C1_BH3's.com,CO,1,"CO, BH3 on C1",adduct,1,C,1,0,BH3,,0,1,1,,written,
EOT

# A fake sbatch: notes where and how it was called, then answers as told by
# FAKE_SBATCH (an id, or "refuse").
fake="$work/fake bin"
mkdir -p "$fake"
cat >"$fake/sbatch" <<'EOT'
#!/bin/sh
printf '%s\n' "$PWD" "$@" >"$SBATCH_CALLS"
if [ "$FAKE_SBATCH" = refuse ]; then
    echo "sbatch: error: Batch job submission failed: Invalid partition name specified" >&2
    exit 1
fi
echo "$FAKE_SBATCH"
EOT
# squeue answers with FAKE_SQUEUE (nothing queued by default), scontrol
# with a MaxArraySize of FAKE_MAX_ARRAY.
cat >"$fake/squeue" <<'EOT'
#!/bin/sh
printf '%s\n' "$@" >"$SQUEUE_CALLS"
printf '%s' "$FAKE_SQUEUE"
EOT
cat >"$fake/scontrol" <<'EOT'
#!/bin/sh
[ "$*" = "show config" ] || exit 1
printf 'MaxJobCount             = 10000\nMaxArraySize            = %s\n' "$FAKE_MAX_ARRAY"
EOT
chmod +x "$fake/sbatch" "$fake/squeue" "$fake/scontrol"
export SBATCH_CALLS="$work/sbatch-calls" FAKE_SBATCH="4242;cluster1" SQUEUE_CALLS="$work/squeue-calls" FAKE_SQUEUE="" \
    FAKE_MAX_ARRAY=1001

run_submit() {
    rm -f "$SBATCH_CALLS"
    (cd "$work" && PATH="$fake:$PATH" "$bin" submit "$@" >"$work/out" 2>"$work/err")
    status=$?
}

# Nothing finished: all three written jobs, in manifest order; sbatch untouched.
run_submit --dry-run "my scan"
[ "$status" -eq 0 ] || fail "dry run: status $status: $(cat "$work/err")"
[ -e "$SBATCH_CALLS" ] && fail "dry run called sbatch"
printf '%s\n' CO.com BH3.com "CO C1_BH3's.com" | cmp -s - "$scan/jobs.list" ||
    fail "jobs.list: $(cat "$scan/jobs.list")"
bash -n "$scan/jobs.sbatch" || fail "jobs.sbatch does not parse"
# 8 processors and 500 MB from the job files; 500 + max(500/4, 512) = 1012 MiB.
for line in '#SBATCH --array=1-3' '#SBATCH --cpus-per-task=8' '#SBATCH --mem=1012M'; do
    grep -qxF -- "$line" "$scan/jobs.sbatch" || fail "jobs.sbatch lacks '$line'"
done
grep -q -- '--partition\|--time' "$scan/jobs.sbatch" && fail "partition or time written without being asked for"
grep -qxF "cd '$scan' && sbatch --parsable jobs.sbatch" "$work/out" || fail "dry run's sbatch line: $(cat "$work/out")"
ls -A "$scan" | grep -q '^\.' && fail "a temporary file was left: $(ls -A "$scan")"

# Task 3 as Slurm would run it, with a stand-in program that copies its input:
# the log lands beside the job file, under the job file's stem. The program's
# relative path counts from where submit ran, not from where the task runs;
# the task finds the folder from the script's own place.
cat >"$work/copy program" <<'EOT'
#!/bin/sh
cat
EOT
chmod +x "$work/copy program"
# A blank inside the program's path is quoted, as for a shell.
run_submit --dry-run --program "'./copy program'" "my scan"
(cd /tmp && SLURM_ARRAY_TASK_ID=3 bash "$scan/jobs.sbatch" >/dev/null 2>"$work/task-err") ||
    fail "task 3: status $?: $(cat "$work/task-err")"
cmp -s "$scan/CO C1_BH3's.com" "$scan/CO C1_BH3's.log" || fail "task 3 did not write its job's log"
rm -f "$scan/CO C1_BH3's.log"

# CO finished (.log), BH3 finished (.out, which collect reads too), the adduct
# killed in its second job: only the adduct is left, with the options given.
cat "$logs/CDA-CO.log" "$logs/CDA-CO.log" "$logs/CDA-CO.log" >"$scan/CO.log"
cat "$logs/CDA-BH3.log" "$logs/CDA-BH3.log" "$logs/CDA-BH3.log" >"$scan/BH3.out"
{ cat "$logs/CDA-BH3CO-sp.log"; head -n 1000 "$logs/CDA-BH3CO-sp.log"; } >"$scan/CO C1_BH3's.log"
run_submit --dry-run --max-running 2 --partition=short --time 1:00:00 --cpus 4 --mem 2G "my scan"
[ "$status" -eq 0 ] || fail "dry run with options: status $status: $(cat "$work/err")"
printf '%s\n' "CO C1_BH3's.com" | cmp -s - "$scan/jobs.list" || fail "unfinished only: $(cat "$scan/jobs.list")"
for line in '#SBATCH --array=1-1%2' '#SBATCH --cpus-per-task=4' '#SBATCH --mem=2G' \
            '#SBATCH --partition=short' '#SBATCH --time=1:00:00'; do
    grep -qxF -- "$line" "$scan/jobs.sbatch" || fail "jobs.sbatch lacks '$line'"
done
grep -q "1 of 3 job files to run" "$work/out" || fail "summary: $(cat "$work/out")"

# Submitted: sbatch runs in the scan folder on jobs.sbatch, its id is printed.
run_submit "my scan"
[ "$status" -eq 0 ] || fail "submit: status $status: $(cat "$work/err")"
grep -qxF 'submitted job array 4242 (1 task)' "$work/out" || fail "job id not printed: $(cat "$work/out")"
printf '%s\n' "$scan" --parsable jobs.sbatch | cmp -s - "$SBATCH_CALLS" || fail "sbatch called as: $(cat "$SBATCH_CALLS")"

# Refused: sbatch's message, then ours, status 69.
FAKE_SBATCH=refuse run_submit "my scan"
[ "$status" -eq 69 ] || fail "sbatch refusing: status $status, expected 69"
grep -q 'Invalid partition name specified' "$work/err" || fail "sbatch's message not shown: $(cat "$work/err")"
grep -q '^adductprep submit: sbatch refused .*jobs.sbatch (exit status 1)$' "$work/err" || fail "no message of ours: $(cat "$work/err")"
# An answer that is no job id.
FAKE_SBATCH="Submitted batch job" run_submit "my scan"
[ "$status" -eq 69 ] || fail "sbatch answering no id: status $status, expected 69"

# sbatch missing from PATH.
(cd "$work" && PATH="$work/nowhere" "$bin" submit "my scan" >/dev/null 2>"$work/err")
status=$?
[ "$status" -eq 69 ] || fail "sbatch missing: status $status, expected 69"
grep -q "can not run sbatch: No such file or directory" "$work/err" || fail "sbatch missing: $(cat "$work/err")"

# Everything finished: nothing to run, status 0, nothing written or called.
cat "$logs/CDA-BH3CO-sp.log" "$logs/CDA-BH3CO-sp.log" "$logs/CDA-BH3CO-sp.log" >"$scan/CO C1_BH3's.log"
rm -f "$scan/jobs.list" "$scan/jobs.sbatch"
run_submit "my scan"
[ "$status" -eq 0 ] || fail "nothing to run: status $status"
grep -q '^nothing to run: all 3 job files in my scan have finished$' "$work/out" || fail "nothing to run: $(cat "$work/out")"
[ -e "$SBATCH_CALLS" ] && fail "sbatch called with nothing to run"
[ -e "$scan/jobs.list" ] && fail "jobs.list written with nothing to run"

# The default folder is the current one.
rm "$scan/CO.log"
(cd "$scan" && PATH="$fake:$PATH" "$bin" submit --dry-run >"$work/out" 2>"$work/err") || fail "submit in the current folder: status $?"
printf 'CO.com\n' | cmp -s - "$scan/jobs.list" || fail "current folder: $(cat "$scan/jobs.list")"

# Manifest missing or malformed, a job file missing: 65, naming the file.
mkdir "$work/empty"
run_submit --dry-run empty
[ "$status" -eq 65 ] || fail "no manifest: status $status, expected 65"
grep -q "can not read 'empty/manifest.csv': No such file or directory" "$work/err" || fail "no manifest: $(cat "$work/err")"
printf 'file,molecule\nCO.com,CO\n' >"$work/empty/manifest.csv"
run_submit --dry-run empty
[ "$status" -eq 65 ] || fail "bad manifest header: status $status, expected 65"
grep -q "empty/manifest.csv line 1" "$work/err" || fail "bad manifest: $(cat "$work/err")"
# Rows collect would refuse are refused here too, before any job file is looked at.
{ echo "$manifest_header_without_digest"; echo "CO.com,CO,1,x,dimer,,,,,,,0,1,,,written,"; } >"$work/empty/manifest.csv"
run_submit --dry-run empty
[ "$status" -eq 65 ] || fail "unknown kind: status $status, expected 65"
grep -q "empty/manifest.csv row 1 (CO.com): kind 'dimer' is not adduct, anion, replacement, base or acid" "$work/err" ||
    fail "unknown kind: $(cat "$work/err")"
{ echo "$manifest_header_without_digest"; echo "gone.com,x,1,x,base,,,,,,,0,1,,,written,"; } >"$work/empty/manifest.csv"
run_submit --dry-run empty
[ "$status" -eq 65 ] || fail "job file missing: status $status, expected 65"
grep -q "can not read job file 'empty/gone.com'" "$work/err" || fail "job file missing: $(cat "$work/err")"

# jobs.list can not be replaced (a folder of that name): 74, nothing left behind.
rm -f "$scan/jobs.list"
mkdir "$scan/jobs.list"
run_submit --dry-run "my scan"
[ "$status" -eq 74 ] || fail "jobs.list not writable: status $status, expected 74"
grep -q "jobs.list" "$work/err" || fail "jobs.list not writable: $(cat "$work/err")"
ls -A "$scan" | grep -q '^\.' && fail "a temporary file was left: $(ls -A "$scan")"
rmdir "$scan/jobs.list"

# Usage errors: status 2, one line, nothing written.
rm -f "$scan/jobs.list"
while IFS='|' read -r args why; do
    read -r -a words <<<"$args"
    run_submit "${words[@]}"
    [ "$status" -eq 2 ] || fail "$why ($args): status $status, expected 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$why: not one line: $(cat "$work/err")"
    [ -e "$scan/jobs.list" ] && fail "$why: jobs.list written"
done <<'EOT'
--max-running 0 my|throttle of 0
--max-running=x my|throttle not a number
--cpus -3 my|negative processor count
--cpus 2.5 my|fractional processor count
--mem 4GB my|memory with a Gaussian unit
--partition a;b my|partition with a semicolon
--time 1h;ls my|time with a semicolon
--bogus my|unknown option
my other|two folders
--program|program without a value
EOT
run_submit --partition "a b" "my scan"
[ "$status" -eq 2 ] || fail "partition with a blank: status $status, expected 2"

# A scan without --method1 and --method2: its routes say `method1`, which
# every task would fail on after the queue's wait. Refused before sbatch,
# with the way out; with the methods given, the same scan is submitted.
placeholder="$work/placeholder"
"$bin" scan -o "$placeholder" --groups H "$src/tests/fixtures/scan/pyridine.xyz" 2>/dev/null || fail "placeholder: scan: status $?"
rm -f "$SBATCH_CALLS"
(cd "$placeholder" && PATH="$fake:$PATH" "$bin" submit --dry-run >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 65 ] || fail "placeholder routes: status $status, expected 65"
grep -q "^adductprep submit: \./manifest.csv, row 1: job file 'pyridine_base.com' (and 1 more) still has the placeholder methods 'method1' and 'method2' in its routes, which no program can run; scan again with --method1 and --method2$" "$work/err" ||
    fail "placeholder routes: $(cat "$work/err")"
[ -e "$placeholder/jobs.list" ] || [ -e "$SBATCH_CALLS" ] && fail "placeholder routes: something was written or submitted"
"$bin" scan -o "$placeholder" --groups H --method1 'HF/6-31G*' --method2 'HF/6-31G*' "$src/tests/fixtures/scan/pyridine.xyz" 2>/dev/null ||
    fail "placeholder: scan with methods: status $?"
(cd "$placeholder" && PATH="$fake:$PATH" "$bin" submit --dry-run >"$work/out" 2>"$work/err") || fail "methods given: submit: status $?: $(cat "$work/err")"

"$bin" submit --help >"$work/out" || fail "submit --help: status $?"
grep -q '^usage: adductprep submit' "$work/out" || fail "submit --help: $(head -n 1 "$work/out")"

finish submit_script
echo "submit script checks passed"

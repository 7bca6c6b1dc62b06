#!/usr/bin/env bash
# An untrusted atom count: 2000000000 (or a negative count) followed by a
# short input ends promptly with status 24 and in little memory, since the
# atom arrays grow with the atom lines actually read.
# Usage: huge_atom_count.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1


# Runs the program on the text in $1 with a 10-second limit; prints the exit
# status and the peak resident memory in kB.
measure() {
    /usr/bin/python3 - "$bin" "$1" <<'PY'
import resource, subprocess, sys
binary, text = sys.argv[1], sys.argv[2].encode()
try:
    status = subprocess.run([binary], input=text, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=10).returncode
except subprocess.TimeoutExpired:
    status = "timeout"
print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

short_input=$'2000000000\ntitle\nC 0.0 0.0 0.0\nO 0.0 0.0 1.2\n'
read -r status rss < <(measure "$short_input")
[ "$status" = 24 ] || fail "atom count 2000000000 and two atom lines: status $status, expected 24"
# A sanitizer build needs some tens of MB of its own; sizing the arrays to the
# count would need gigabytes.
[ "$rss" -lt 150000 ] || fail "atom count 2000000000: peak memory ${rss} kB"

# Without a sanitizer the address space can be capped as well: reserving
# 2000000000 atoms up front would fail under a 300 MB limit.
if ! grep -q __asan_init "$bin"; then
    status=$( (ulimit -v 300000; printf '%s' "$short_input" | timeout 10 "$bin" >/dev/null 2>&1; echo $?) )
    [ "$status" = 24 ] || fail "atom count 2000000000 under a 300 MB address-space limit: status $status"
fi

# The diagnostic names the end of file.
err=$(printf '%s' "$short_input" | timeout 10 "$bin" 2>&1 >/dev/null)
[ "$err" = "adductprep: end of file on standard input after line 4 (error 24) while reading atom 3 of 2000000000" ] ||
    fail "unexpected diagnostic: $err"

# Negative counts read no atom lines.
read -r status rss < <(measure $'-2000000000\ntitle\n')
[ "$status" = 24 ] || fail "atom count -2000000000 and a short input: status $status, expected 24"
read -r status rss < <(measure $'-1\n')
[ "$status" = 24 ] || fail "atom count -1 alone: status $status, expected 24"

# A negative count with a whole deck after it: no atoms, so no neighbours.
deck=$'-5\ntitle\nmode\n0\n\nsite\n1\n\nremoval\n0\n\ngroup\nH\n\nfiles\njob.com\njob.chk\n8\n1\n'
out=$(printf '%s' "$deck" | timeout 10 "$bin" 2>&1)
status=$?
[ "$status" = 0 ] || fail "negative count with a deck: status $status"
[ "$out" = " something is wrong - can not find heavyatoms connected to the one to add" ] ||
    fail "negative count with a deck printed: $out"
[ ! -e job.com ] || fail "negative count with a deck wrote a job file"

[ "$failures" -eq 0 ] && echo "huge_atom_count: all checks passed"
[ "$failures" -eq 0 ]

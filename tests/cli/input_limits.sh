#!/usr/bin/env bash
# Input that never ends, lines of any length and input that can not be read:
# a documented status, a clear message and little memory, whatever comes.
# Usage: input_limits.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

sanitized=""
grep -q __asan_init "$bin" && sanitized=yes
# A sanitizer build needs some tens of MB of its own.
memory_limit_kb=20000
[ -z "$sanitized" ] || memory_limit_kb=150000

# Runs the program with standard input from the shell command $1 (after
# cd into the work folder); prints the exit status and the peak resident
# memory in kB. Standard error goes to err.txt.
measure() {
    /usr/bin/python3 - "$bin" "$1" <<'PY'
import resource, subprocess, sys
binary, command = sys.argv[1], sys.argv[2]
feeder = subprocess.Popen(["bash", "-c", command], stdout=subprocess.PIPE)
with open("err.txt", "wb") as err:
    try:
        status = subprocess.run([binary], stdin=feeder.stdout, stdout=subprocess.DEVNULL,
                                stderr=err, timeout=60).returncode
    except subprocess.TimeoutExpired:
        status = "timeout"
# Taken before the feeder is waited for, so that only the program counts.
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
feeder.stdout.close()
feeder.kill()
feeder.wait()
print(status, peak)
PY
}

# A deck line of $2 bytes made of the byte $3 stands where line $1 of the
# formaldehyde deck was (1: the atom count, 2: the title); written through a
# pipe, so that the program never knows how long the input is.
long_line() {
    cat > long_line.py <<'PY'
import sys
lines, where, size, byte = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode()
lines = open(lines, "rb").read().split(b"\n")
out = sys.stdout.buffer
out.write(b"\n".join(lines[:where - 1]) + (b"\n" if where > 1 else b""))
out.write(lines[where - 1])
chunk = byte * (1 << 20)
left = size - len(lines[where - 1])
while left > 0:
    out.write(chunk[:left])
    left -= len(chunk)
out.write(b"\n" + b"\n".join(lines[where:]))
PY
    echo "/usr/bin/python3 long_line.py deck.txt $1 $2 '$3'"
}
deck job.com > deck.txt
mkdir ref && (cd ref && "$bin" < ../deck.txt) || fail "the plain deck failed"

# Each case: what feeds standard input, the status, the start of the diagnostic.
while IFS='|' read -r label feeder expect_status expect_err; do
    rm -f job.com
    read -r status rss < <(measure "$feeder")
    [ "$status" = "$expect_status" ] || fail "$label: status $status, expected $expect_status ($(head -c 300 err.txt))"
    [ "$rss" -lt "$memory_limit_kb" ] || fail "$label: peak memory $rss kB"
    if [ -n "$expect_err" ]; then
        [ "$(cat err.txt)" = "$expect_err" ] || fail "$label: diagnostic '$(head -c 300 err.txt)'"
        [ ! -e job.com ] || fail "$label: a job file was written"
    else
        [ ! -s err.txt ] || fail "$label: diagnostic '$(head -c 300 err.txt)'"
        cmp -s job.com <(cd "$work/ref" && cat job.com) || fail "$label: the job file differs from the plain deck's"
    fi
done <<EOF2
endless NUL bytes|cat /dev/zero|59|adductprep: syntax error on standard input, line 1: a value beyond the first 1048576 bytes of the line (error 59) while reading the atom count (deck value 1 of 9)
a title of 10^9 bytes|$(long_line 2 1000000000 x)|0|
an atom count followed by 10^9 blanks|$(long_line 1 1000000000 ' ')|0|
a count of 100 MB of digits|$(long_line 1 100000000 7)|59|adductprep: syntax error on standard input, line 1: a value beyond the first 1048576 bytes of the line (error 59) while reading the atom count (deck value 1 of 9)
EOF2

# A read that fails is no end of input: the system's reason and status 74.
"$bin" < "$work" > out.txt 2> err.txt
status=$?
[ "$status" = 74 ] || fail "a directory as standard input: status $status, expected 74"
[ "$(cat err.txt)" = "adductprep: read error on standard input after line 0: Is a directory (error 74) while reading the atom count (deck value 1 of 9)" ] ||
    fail "a directory as standard input: '$(cat err.txt)'"
"$bin" <&- > out.txt 2> err.txt
status=$?
[ "$status" = 74 ] || fail "closed standard input: status $status, expected 74"
[ "$(cat err.txt)" = "adductprep: read error on standard input after line 0: Bad file descriptor (error 74) while reading the atom count (deck value 1 of 9)" ] ||
    fail "closed standard input: '$(cat err.txt)'"
# A real end of input stays 24.
head -n 5 deck.txt | "$bin" > out.txt 2> err.txt
status=$?
[ "$status" = 24 ] || fail "cut deck: status $status, expected 24"

# Running out of memory: a diagnostic and status 71, no job file. The atom
# arrays of a piped deck of 3,000,000 atoms outgrow a 40 MB address space
# (not under a sanitizer, which reserves terabytes of address space).
if [ -z "$sanitized" ]; then
    /usr/bin/python3 - > many.inp <<'PY'
import sys
n = 3000000
out = sys.stdout
out.write(f"{n}\ntitle\n")
out.write("C 0.0 0.0 0.0\n" * n)
out.write("mode\n0\n\nsite\n1\n\nremoval\n0\n\ngroup\nH\n\nfiles\nmany.com\nmany.chk\n8\n1\n")
PY
    status=$( (ulimit -v 40000; cat many.inp | "$bin" > out.txt 2> err.txt; echo $?) )
    [ "$status" = 71 ] || fail "out of memory: status $status, expected 71 ($(head -c 300 err.txt))"
    [ "$(cat err.txt)" = "adductprep: out of memory (error 71)" ] || fail "out of memory: '$(head -c 300 err.txt)'"
    [ ! -e many.com ] || fail "out of memory: a job file was written"
fi

[ "$failures" -eq 0 ] && echo "input_limits: all checks passed"
[ "$failures" -eq 0 ]

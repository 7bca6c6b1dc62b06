#!/usr/bin/env bash
# A job file that can not be written and a standard output that can not be
# written: a diagnostic, a non-zero status, no partial job file, and never a
# silent success.
# Usage: full_disk.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
make_work_with_mount
cd "$work" || exit 1


# /dev/full as the job file: the write fails at the end of the run.
deck /dev/full 2 | "$bin" >out.txt 2>err.txt
status=$?
[ "$status" -ne 0 ] || fail "/dev/full as the job file: status 0"
[ "$status" = 74 ] || fail "/dev/full as the job file: status $status, expected 74"
grep -q "can not write '/dev/full'" err.txt || fail "/dev/full as the job file: diagnostic '$(cat err.txt)'"
[ ! -s out.txt ] || fail "/dev/full as the job file: standard output '$(cat out.txt)'"
[ -c /dev/full ] || fail "/dev/full is no longer a character device"

# A tiny file system, already full: the job file can not be written and no
# partial file is left behind. Needs the right to mount; skipped otherwise.
mkdir -p small
if mount -t tmpfs -o size=16k,mode=0755 tmpfs small 2>/dev/null; then
    mounted=$work/small
    dd if=/dev/zero of=small/filler bs=4096 count=64 2>/dev/null
    (cd small && deck formaldehyde_h.com 2 | "$bin" >../out.txt 2>../err.txt)
    status=$?
    [ "$status" = 74 ] || fail "full tmpfs: status $status, expected 74"
    grep -q "can not write 'formaldehyde_h.com'" err.txt || fail "full tmpfs: diagnostic '$(cat err.txt)'"
    [ ! -e small/formaldehyde_h.com ] || fail "full tmpfs: a partial job file was left behind"
    # With room again the same deck succeeds.
    rm -f small/filler
    (cd small && deck formaldehyde_h.com 2 | "$bin" >../out.txt 2>../err.txt)
    status=$?
    [ "$status" = 0 ] && [ -s small/formaldehyde_h.com ] || fail "tmpfs with room: status $status"
    umount small && mounted=""
else
    echo "full tmpfs: skipped (can not mount a tmpfs here)"
fi

# Standard output on /dev/full: a run that prints a message record must not
# end with status 0 as if all went well.
deck job.com 9 | "$bin" >/dev/full 2>err.txt
status=$?
[ "$status" -ne 0 ] || fail "standard output on /dev/full: status 0 after a message"
grep -q "can not write standard output" err.txt || fail "standard output on /dev/full: diagnostic '$(cat err.txt)'"
[ ! -e job.com ] || fail "the run with a message wrote a job file"
# The same run with standard output readable shows the message it lost.
deck job.com 9 | "$bin" >out.txt 2>err.txt
[ "$(cat out.txt)" = " site atom out of range:           9" ] || fail "message: '$(cat out.txt)'"

# A run that prints nothing has nothing to lose on /dev/full.
deck job.com 2 | "$bin" >/dev/full 2>err.txt
status=$?
[ "$status" = 0 ] && [ -s job.com ] || fail "silent run with standard output on /dev/full: status $status"

# Standard error on /dev/full as well: the status still tells.
deck /dev/full 2 | "$bin" >/dev/null 2>/dev/full
status=$?
[ "$status" = 74 ] || fail "/dev/full as job file and standard error: status $status"

[ "$failures" -eq 0 ] && echo "full_disk: all checks passed"
[ "$failures" -eq 0 ]

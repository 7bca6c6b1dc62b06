#!/usr/bin/env bash
# A job file (and error.dat) is complete or absent, whatever happens around
# the run: the file system cases, each against the real program. Signals
# and a second run during a large write: atomic_large_write.sh.
# Usage: atomic_files.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
make_work_with_mount
cd "$work" || exit 1
umask 022

# Temporary files the program left in directory $1 (".NAME.XXXXXX").
leftovers() { find "$1" -maxdepth 1 -name '.*.??????' -printf '%f\n'; }

# A carbon with four carbon neighbours: the run refuses into error.dat.
crowded_deck() {
    printf '%s\n' 5 crowded 'C 0 0 0' 'C 0.89 0.89 0.89' 'C -0.89 -0.89 0.89' 'C -0.89 0.89 -0.89' \
        'C 0.89 -0.89 -0.89' mode 0 '' site 1 '' removal 0 '' group H '' files job.com job.chk 8 1
}

# The reference job file of the formaldehyde deck, written into an empty directory.
mkdir ref && (cd ref && deck job.com | "$bin" && crowded_deck | "$bin")
[ -s ref/job.com ] && [ -s ref/error.dat ] || fail "reference runs wrote no job file or error.dat"

# ---- a table of names that are already taken ----
# Each case: name, how to prepare it, what the run must end with.
check_taken_name() {
    local label=$1 name=$2 expect_status=$3
    local status
    (cd case && if [ "$name" = error.dat ]; then crowded_deck; else deck "$name"; fi | "$bin" >../out.txt 2>../err.txt)
    status=$?
    [ "$status" = "$expect_status" ] || fail "$label: status $status, expected $expect_status ($(cat err.txt))"
    [ -z "$(leftovers case)" ] || fail "$label: temporary files left: $(leftovers case)"
}

# A symlink at the name is replaced by the new file; its target is untouched.
for name in job.com error.dat; do
    rm -rf case && mkdir case && printf 'victim\n' > case/victim && ln -s victim "case/$name"
    check_taken_name "symlink $name" "$name" 0
    [ "$(cat case/victim)" = victim ] || fail "symlink $name: the link's target was written"
    [ -f "case/$name" ] && [ ! -L "case/$name" ] || fail "symlink $name: the name is not a regular file now"
    cmp -s "case/$name" "ref/$name" || fail "symlink $name: the new file differs from the reference"
done

# A dangling symlink: the file is created in its place, nothing where it pointed.
rm -rf case && mkdir case && ln -s nowhere case/job.com
check_taken_name "dangling symlink" job.com 0
[ ! -e case/nowhere ] || fail "dangling symlink: its target was created"
cmp -s case/job.com ref/job.com || fail "dangling symlink: the job file differs from the reference"

# An existing file keeps its permission bits; a new one gets 0666 less the umask.
rm -rf case && mkdir case && printf 'old\n' > case/job.com && chmod 640 case/job.com
check_taken_name "existing file, mode 640" job.com 0
[ "$(stat -c %a case/job.com)" = 640 ] || fail "existing file: mode $(stat -c %a case/job.com), expected 640"
cmp -s case/job.com ref/job.com || fail "existing file: not replaced by the new job"
[ "$(stat -c %a ref/job.com)" = 644 ] || fail "new file: mode $(stat -c %a ref/job.com), expected 644"

# An existing directory is refused and left as it was.
rm -rf case && mkdir -p case/job.com && printf 'inside\n' > case/job.com/file
check_taken_name "directory at the name" job.com 74
grep -q "can not create 'job.com': Is a directory" err.txt || fail "directory: diagnostic '$(cat err.txt)'"
[ "$(cat case/job.com/file)" = inside ] || fail "directory: its content changed"

# A named pipe is written directly: the reader gets the whole job.
rm -rf case && mkdir case && mkfifo case/job.com
(cat case/job.com > piped.txt) &
reader=$!
check_taken_name "named pipe" job.com 0
wait "$reader"
cmp -s piped.txt ref/job.com || fail "named pipe: the reader did not get the job file"
[ -p case/job.com ] || fail "named pipe: the pipe was replaced"

# /dev/stdout: to a pipe, and to a file standard output was redirected to.
deck /dev/stdout | "$bin" 2>err.txt | cat > stdout.txt
cmp -s stdout.txt ref/job.com || fail "/dev/stdout into a pipe: $(head -c 200 err.txt)"
deck /dev/stdout | "$bin" > stdout.txt 2>err.txt
cmp -s stdout.txt ref/job.com || fail "/dev/stdout into a file: $(head -c 200 err.txt)"
[ -L /dev/stdout ] || [ -c /dev/stdout ] || fail "/dev/stdout was replaced"

# ---- a full disk with an old job file present ----
mkdir -p small
if mount -t tmpfs -o size=16k,mode=0755 tmpfs small 2>/dev/null; then
    mounted=$work/small
    printf 'old job\n' > small/job.com
    ln -s victim small/link.com && printf 'victim\n' > small/victim
    dd if=/dev/zero of=small/filler bs=4096 count=64 2>/dev/null
    for name in job.com link.com; do
        (cd small && deck "$name" | "$bin" >../out.txt 2>../err.txt)
        status=$?
        [ "$status" = 74 ] || fail "full disk, $name: status $status, expected 74"
        grep -q "can not write '$name': No space left on device" err.txt || fail "full disk, $name: '$(cat err.txt)'"
        [ -z "$(leftovers small)" ] || fail "full disk, $name: temporary files left: $(leftovers small)"
    done
    [ "$(cat small/job.com)" = "old job" ] || fail "full disk: the old job file changed"
    [ -L small/link.com ] && [ "$(cat small/victim)" = victim ] || fail "full disk: the symlink or its target changed"
    umount small && mounted=""
else
    echo "full disk: skipped (can not mount a tmpfs here)"
fi

# ---- another user's symlink in a sticky, world-writable directory ----
if [ "$(id -u)" = 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    chmod 755 "$work" && mkdir shared && chmod 1777 shared
    printf 'secret\n' > rootfile && chmod 600 rootfile
    for name in job.com error.dat; do
        setpriv --reuid=65534 --regid=65534 --clear-groups ln -s "$work/rootfile" "shared/$name" ||
            fail "sticky directory: could not plant the symlink $name"
        (cd shared && if [ "$name" = error.dat ]; then crowded_deck; else deck "$name"; fi | "$bin" >/dev/null 2>../err.txt)
        [ "$(cat rootfile)" = secret ] && [ "$(stat -c %a rootfile)" = 600 ] ||
            fail "sticky directory: another user's symlink $name led the run into a file of root's"
        [ ! -L "shared/$name" ] || fail "sticky directory: the symlink $name is still there ($(cat err.txt))"
    done
else
    echo "another user's symlink: skipped (needs root and setpriv)"
fi

[ "$failures" -eq 0 ] && echo "atomic_files: all checks passed"
[ "$failures" -eq 0 ]

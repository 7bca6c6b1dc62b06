#!/usr/bin/env bash
# Job files that can not be created: status 29 for a missing directory, 9 for
# permission denied, a diagnostic and no crash for "~/" without HOME; a run
# that stops early leaves an existing file of the job file's name untouched.
# Usage: file_errors.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1


# A directory of the path does not exist.
deck no/such/dir/job.com | "$bin" >out.txt 2>err.txt
status=$?
[ "$status" = 29 ] || fail "missing directory: status $status, expected 29"
grep -q "can not create 'no/such/dir/job.com'" err.txt || fail "missing directory: diagnostic '$(cat err.txt)'"
[ ! -e no ] || fail "missing directory: something was created"

# Control bytes of the name are shown escaped, never sent to the terminal.
deck "$(printf 'no/\033[2Jdir/x.com')" | "$bin" >out.txt 2>err.txt
status=$?
[ "$status" = 29 ] || fail "name with an escape byte: status $status, expected 29"
[ "$(cat err.txt)" = "adductprep: can not create 'no/\x1b[2Jdir/x.com': No such file or directory" ] ||
    fail "name with an escape byte: diagnostic '$(cat -v err.txt)'"

# A file where the path needs a directory.
touch plain
deck plain/job.com | "$bin" >out.txt 2>err.txt
status=$?
[ "$status" = 29 ] || fail "a file used as a directory: status $status, expected 29"

# Permission denied: a directory the run may not write in. Root may write
# anywhere, so the program then runs as an unprivileged user in a directory
# owned by root.
mkdir locked
cp "$bin" ./adductprep && chmod 755 ./adductprep
as_user=()
can_test=yes
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$work" locked
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # A container may not let root change its user.
    "${as_user[@]}" true 2>/dev/null || can_test=""
else
    chmod 555 locked
fi
if [ -n "$can_test" ]; then
    (cd locked && deck job.com | "${as_user[@]}" ../adductprep >../out.txt 2>../err.txt)
    status=$?
    [ "$status" = 9 ] || fail "permission denied: status $status, expected 9 ($(cat err.txt))"
    grep -q "can not create 'job.com'" err.txt || fail "permission denied: diagnostic '$(cat err.txt)'"
    [ ! -e locked/job.com ] || fail "permission denied: a job file exists"
else
    echo "permission denied: skipped (can not run as an unprivileged user here)"
fi

# "~/" names go under HOME; without HOME there is nowhere to go.
mkdir home
deck '~/in_home.com' | HOME=$work/home "$bin" >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] && [ -s home/in_home.com ] || fail "~/ under HOME: status $status, no file"
deck '~/in_home.com' | env -u HOME "$bin" >out.txt 2>err.txt
status=$?
[ "$status" -ne 0 ] && [ "$status" -lt 128 ] || fail "~/ without HOME: status $status"
grep -q "HOME is not set" err.txt || fail "~/ without HOME: diagnostic '$(cat err.txt)'"
[ ! -e '~' ] || fail "~/ without HOME: a directory named ~ appeared"

# A run that stops before the job file leaves an existing file as it was,
# whether it stops on unreadable input or with a message.
printf 'previous content\n' >kept.com
deck kept.com | head -n 21 | "$bin" >out.txt 2>err.txt
status=$?
[ "$status" = 24 ] || fail "cut-off deck: status $status, expected 24"
[ "$(cat kept.com)" = "previous content" ] || fail "cut-off deck touched the existing job file"
deck kept.com | sed '11s/.*/7/' | "$bin" >out.txt 2>err.txt
[ "$(cat out.txt)" = " site atom out of range:           7" ] || fail "site 7: '$(cat out.txt)'"
[ "$(cat kept.com)" = "previous content" ] || fail "a run with a message touched the existing job file"
# A run that succeeds replaces it whole.
printf '%0100000d\n' 0 >kept.com
deck kept.com | "$bin" >out.txt 2>err.txt
[ "$(wc -l <kept.com)" = 29 ] && [ "$(head -c 11 kept.com)" = " %mem=500MB" ] ||
    fail "the old content of an existing job file was not replaced"
# A file this user may not write is not replaced behind its back (root may).
if [ "$(id -u)" != 0 ]; then
    printf 'read-only\n' >ro.com && chmod 444 ro.com
    deck ro.com | "$bin" >out.txt 2>err.txt
    status=$?
    [ "$status" = 9 ] && [ "$(cat ro.com)" = read-only ] || fail "read-only job file: status $status"
fi

# A quoted name with blanks and non-ASCII bytes names the file on disk.
deck "'job file caf$(printf '\303\251').com'" | "$bin" >out.txt 2>err.txt
[ -s "job file café.com" ] || fail "quoted name with blanks and UTF-8: no file ($(ls))"

[ "$failures" -eq 0 ] && echo "file_errors: all checks passed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# What the real binary says on standard error: a molecule piped in without
# its deck, -v and --verbose, a cut job file name; standard output, files and
# statuses as without them.
# Usage: messages.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
make_work
cd "$work" || exit 1

# A plain .xyz file: the molecule and nothing after it.
molecule >molecule.xyz
"$bin" <molecule.xyz >out.txt 2>err.txt
status=$?
[ "$status" = 24 ] || fail "molecule only: status $status, expected 24"
[ "$(cat err.txt)" = "adductprep: end of file on standard input after line 6 (error 24): the 17-line control deck after the molecule is missing" ] ||
    fail "molecule only: diagnostic '$(cat err.txt)'"
[ -s out.txt ] && fail "molecule only: wrote on standard output"

# -v and --verbose: one line on standard error, the same job file.
deck plain.com | "$bin" >out.txt 2>err.txt || fail "plain run: status $?"
[ -s err.txt ] && fail "plain run: wrote on standard error: $(cat err.txt)"
for option in -v --verbose; do
    deck verbose.com | "$bin" "$option" >out.txt 2>err.txt || fail "$option: status $?"
    [ "$(cat err.txt)" = "adductprep: built H on O2 (1 heavy neighbour, 0 hydrogens), bond 0.96 A, no hydrogen removed, charge 1, multiplicity 1, wrote verbose.com" ] ||
        fail "$option: standard error '$(cat err.txt)'"
    [ -s out.txt ] && fail "$option: wrote on standard output"
    cmp -s plain.com verbose.com || fail "$option: the job file differs from the plain run's"
    rm -f verbose.com
done

# A name longer than its field: written under the cut name, with a warning.
deck formaldehyde_proton_adduct_job.com | "$bin" >out.txt 2>err.txt || fail "long name: status $?"
[ "$(cat err.txt)" = "adductprep: warning: job file name 'formaldehyde_proton_adduct_job.com' cut to 25 characters: 'formaldehyde_proton_adduc'" ] ||
    fail "long name: standard error '$(cat err.txt)'"
[ -f formaldehyde_proton_adduc ] || fail "long name: no file under the cut name"

finish messages
echo "messages: all checks passed"

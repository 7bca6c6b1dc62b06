#!/usr/bin/env bash
# A deck of 200,000 atoms through a pipe: the size of the input is not known
# up front, so the atom arrays start small and grow as the lines come. The job
# file must hold every atom of the deck, in order, each coordinate rounded to
# 7 decimals - the expected lines are computed here from the deck itself.
# Usage: piped_atoms.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

atoms=200000
# h-axial: a proton on the first formaldehyde's oxygen, along the C=O axis;
# no hydrogen moves, so the molecule block is the deck's atoms as they are.
/usr/bin/python3 "$src/bench/make_deck.py" "$atoms" --kind h-axial --job piped.com > deck.inp || exit 1

cat deck.inp | "$bin" > out.txt 2> err.txt
status=$?
[ "$status" = 0 ] || fail "piped deck: status $status ($(head -c 300 err.txt))"
[ ! -s out.txt ] || fail "piped deck printed: $(head -c 300 out.txt)"
[ ! -s err.txt ] || fail "piped deck: standard error: $(head -c 300 err.txt)"
[ -s piped.com ] || fail "piped deck: no job file"

/usr/bin/python3 - "$atoms" deck.inp piped.com <<'PY' || fail "piped deck: the job file does not hold the deck's atoms"
import sys
from decimal import Decimal, ROUND_HALF_EVEN

atoms, deck_path, job_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
deck = open(deck_path).read().split("\n")
job = open(job_path).read().split("\n")

def field(text):
    # The decimal text of the deck, rounded to 7 decimals (it has 6, so the
    # value needs no rounding beyond what the double already holds: the
    # double nearest to the 6-decimal text rounds back to it).
    value = Decimal(text).quantize(Decimal("0.0000001"), rounding=ROUND_HALF_EVEN)
    shown = f"{value:.7f}"
    if shown == "-0.0000000":
        shown = "0.0000000"
    return shown.rjust(14)

first = job.index(" 1 1") + 1  # charge and multiplicity: a proton added
for k in range(atoms):
    symbol, x, y, z = deck[2 + k].split()
    expected = f"{symbol:<2}" + "".join("    " + field(v) for v in (x, y, z))
    if job[first + k] != expected:
        print(f"atom {k + 1}: expected {expected!r}, found {job[first + k]!r}")
        sys.exit(1)
added = job[first + atoms]
if not added.startswith("H ") or job[first + atoms + 1].strip() != "":
    print(f"after the atoms: {added!r}, {job[first + atoms + 1]!r}")
    sys.exit(1)
PY

# The same deck from a file (arrays sized once from the file's size) gives
# the same job file.
mkdir from_file && (cd from_file && "$bin" < ../deck.inp > out.txt 2> err.txt)
cmp -s piped.com from_file/piped.com || fail "the piped run and the run from a file wrote different job files"

[ "$failures" -eq 0 ] && echo "piped_atoms: all checks passed"
[ "$failures" -eq 0 ]

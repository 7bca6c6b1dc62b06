# Every chemistry deck (and every bundled example) through the built program
# and through the independent Python model: the job file, standard output
# and error.dat must agree byte for byte. A deck that keeps expected files
# beside it (<name>.com, <name>.out) must also match them, so a stale
# expected file can not hide behind an agreeing pair. Decks named
# bare_site_* run with --bare-sites on both sides.
#
# Usage: bash oracle_agreement.sh <adductprep binary> <source dir>
set -u

program=$(realpath "$1")
source_dir=$(realpath "$2")
oracle=$source_dir/tests/oracle/oracle.py
python=/usr/bin/python3
[ -x "$python" ] || python=python3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
checked=0

fail() {
    echo "FAIL $1: $2"
    failures=$((failures + 1))
}

# Byte comparison of two files, with a short diff on failure.
same() {
    local deck=$1 what=$2 expected=$3 got=$4
    if ! cmp -s "$expected" "$got"; then
        fail "$deck" "$what differs (expected < > got)"
        diff "$expected" "$got" | head -20
        return 1
    fi
    return 0
}

check_deck() {
    local deck=$1
    local name
    name=$(basename "$deck" .inp)
    local work=$scratch/$name
    mkdir -p "$work/run" "$work/oracle"
    local options=()
    case $name in bare_site_*) options=(--bare-sites) ;; esac

    # The oracle: job file on its standard output, the program's messages on
    # its standard error, then "error.dat:" and that file when one is written.
    if ! "$python" "$oracle" "${options[@]}" <"$deck" >"$work/oracle/job" 2>"$work/oracle/messages"; then
        fail "$name" "the oracle could not run the deck"
        return
    fi
    if grep -qx 'error.dat:' "$work/oracle/messages"; then
        sed '/^error\.dat:$/,$d' "$work/oracle/messages" >"$work/oracle/stdout"
        sed '1,/^error\.dat:$/d' "$work/oracle/messages" >"$work/oracle/error.dat"
    else
        cp "$work/oracle/messages" "$work/oracle/stdout"
    fi

    # The program, in a directory of its own so that every file it creates
    # can be found; HOME points there too for "~/" names.
    local status=0
    (cd "$work/run" && HOME="$work/run" "$program" "${options[@]}" <"$deck" >"$work/stdout" 2>"$work/stderr") || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$name" "exit status $status"
    fi
    if [ -s "$work/stderr" ]; then
        fail "$name" "standard error: $(head -c 200 "$work/stderr")"
    fi
    same "$name" "standard output" "$work/oracle/stdout" "$work/stdout"

    if [ -f "$work/oracle/error.dat" ]; then
        if [ -f "$work/run/error.dat" ]; then
            same "$name" "error.dat" "$work/oracle/error.dat" "$work/run/error.dat"
        else
            fail "$name" "error.dat expected but not written"
        fi
    elif [ -f "$work/run/error.dat" ]; then
        fail "$name" "error.dat written but not expected"
    fi

    local jobs
    jobs=$(find "$work/run" -type f ! -name error.dat | wc -l)
    if [ -s "$work/oracle/job" ]; then
        if [ "$jobs" -ne 1 ]; then
            fail "$name" "expected one job file, found $jobs"
        else
            same "$name" "job file" "$work/oracle/job" "$(find "$work/run" -type f ! -name error.dat)"
        fi
    elif [ "$jobs" -ne 0 ]; then
        fail "$name" "a job file was written although the run should stop"
    fi

    # Expected files kept beside the deck.
    local dir
    dir=$(dirname "$deck")
    if [ -f "$dir/$name.out" ]; then
        same "$name" "stored $name.out" "$dir/$name.out" "$work/oracle/stdout"
    fi
    if [ -f "$dir/$name.com" ]; then
        same "$name" "stored $name.com" "$dir/$name.com" "$work/oracle/job"
    elif [ -s "$work/oracle/job" ] && [ -f "$dir/$name.out" ]; then
        fail "$name" "the oracle writes a job file but $name.com is missing"
    fi
    checked=$((checked + 1))
}

for deck in "$source_dir"/tests/fixtures/chemistry/*.inp "$source_dir"/examples/*.inp; do
    [ -f "$deck" ] || continue
    check_deck "$deck"
done

if [ "$checked" -eq 0 ]; then
    echo "FAIL: no decks found under $source_dir"
    exit 1
fi
echo "$checked decks checked, $failures failures"
[ "$failures" -eq 0 ]

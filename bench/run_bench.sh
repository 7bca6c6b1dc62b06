#!/usr/bin/env bash
# Times adductprep against `cat deck > file` on the same decks, in one run:
# the bundled formaldehyde example and generated grids of 10,000, 100,000 and
# 1,000,000 atoms. Prints medians, ratios, time per atom and peak memory, and
# checks them against the targets (a missed target is reported, not fatal:
# timings are not tests).
#
#   run_bench.sh BUILD_DIR SOURCE_DIR
#
# Environment: BENCH_REPS_SMALL (default 301), BENCH_REPS_LARGE (default 11),
# BENCH_SIZES (default "10000 100000 1000000"), BENCH_KIND (deck kind of
# make_deck.py, default bf3-replace), BENCH_PROGRAM (another adductprep
# binary to time, for a before-and-after comparison).
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
reps_small=${BENCH_REPS_SMALL:-301}
reps_large=${BENCH_REPS_LARGE:-11}
sizes=${BENCH_SIZES:-"10000 100000 1000000"}
kind=${BENCH_KIND:-bf3-replace}

if [ ! -x /usr/bin/time ]; then
    echo "installing /usr/bin/time (Debian package time)"
    apt-get install -y time > /dev/null
fi
python=/usr/bin/python3
[ -x "$python" ] || python=python3

decks="$build/decks"
work="$build/bench-run"
mkdir -p "$decks" "$work"
for n in $sizes; do
    deck="$decks/grid_${kind}_$n.inp"
    if [ ! -s "$deck" ] || [ "$source/bench/make_deck.py" -nt "$deck" ]; then
        echo "generating $deck"
        "$python" "$source/bench/make_deck.py" "$n" --kind "$kind" > "$deck.tmp"
        mv "$deck.tmp" "$deck"
    fi
done

program=$(realpath "${BENCH_PROGRAM:-$build/adductprep}")
timer="$build/bench/bench_timer"
echo
echo "machine: $(nproc) cores, $(uname -sr); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program: $program ($(stat -c %s "$program") bytes)"
echo

# Peak resident size in kB of one run of adductprep, from /usr/bin/time -v.
peak_kib() {
    (cd "$work" && /usr/bin/time -v "$program" < "$1" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
}

value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<< " $2"; }

# Wall times are medians; "cpu" is the median of user plus system time of
# each process, which shows how much of a ratio is the machine being busy.
printf '%-20s %8s %5s %10s %11s %7s %9s %9s %8s %8s\n' \
    deck atoms reps "cat ms" "adductprep" ratio "cat cpu" "adp cpu" "ns/atom" "peak MB"
results=()
run_one() {
    local name=$1 deck=$2 atoms=$3 reps=$4
    local line cat_ms prog_ms ratio per_atom peak
    line=$("$timer" "$reps" "$deck" "$work" "$program")
    cat_ms=$(value cat_ms "$line")
    prog_ms=$(value adductprep_ms "$line")
    ratio=$(value ratio "$line")
    per_atom=$(awk -v t="$prog_ms" -v n="$atoms" 'BEGIN { printf "%.1f", t * 1e6 / n }')
    peak=$(peak_kib "$deck")
    printf '%-20s %8s %5s %10s %11s %7s %9s %9s %8s %8s\n' "$name" "$atoms" "$reps" "$cat_ms" "$prog_ms" "$ratio" \
        "$(value cat_cpu_ms "$line")" "$(value adductprep_cpu_ms "$line")" "$per_atom" \
        "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')"
    results+=("$name $atoms $ratio $per_atom $peak")
}

run_one formaldehyde_h "$source/examples/formaldehyde_h.inp" 4 "$reps_small"
for n in $sizes; do
    run_one "grid_$n" "$decks/grid_${kind}_$n.inp" "$n" "$reps_large"
done

# Targets.
echo
status_line() { if [ "$1" = 1 ]; then echo "met   : $2"; else echo "MISSED: $2"; fi; }
for r in "${results[@]}"; do
    set -- $r
    case "$1" in
        formaldehyde_h)
            status_line "$(awk -v r="$3" 'BEGIN { print (r <= 1.5) }')" "formaldehyde: $3 x cat (at most 1.5)" ;;
    esac
done
ratio_1m=""; per_100k=""; per_1m=""; peak_1m=""
for r in "${results[@]}"; do
    set -- $r
    [ "$2" = 1000000 ] && { ratio_1m=$3; per_1m=$4; peak_1m=$5; }
    [ "$2" = 100000 ] && per_100k=$4
done
if [ -n "$ratio_1m" ]; then
    status_line "$(awk -v r="$ratio_1m" 'BEGIN { print (r <= 8) }')" "1,000,000 atoms: $ratio_1m x cat (at most 8)"
    status_line "$(awk -v k="$peak_1m" 'BEGIN { print (k <= 65536) }')" \
        "1,000,000 atoms: peak $(awk -v k="$peak_1m" 'BEGIN { printf "%.1f", k / 1024 }') MB (at most 64)"
fi
if [ -n "$per_1m" ] && [ -n "$per_100k" ]; then
    growth=$(awk -v a="$per_1m" -v b="$per_100k" 'BEGIN { printf "%.2f", a / b }')
    status_line "$(awk -v g="$growth" 'BEGIN { print (g <= 1.3) }')" \
        "time per atom at 1,000,000 / at 100,000: $growth (at most 1.3)"
fi

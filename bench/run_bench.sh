#!/usr/bin/env bash
# Times adductprep against `cat deck > file` on the same decks, in one run:
# the bundled formaldehyde example, generated grids of 10,000, 100,000 and
# 1,000,000 atoms, and a carbon surrounded by as many hydrogens (the removal
# that scores every hydrogen). Prints medians, ratios, time per atom and peak
# memory, and checks them against the targets (a missed target is reported,
# not fatal: timings are not tests).
#
#   run_bench.sh BUILD_DIR SOURCE_DIR
#
# Environment: BENCH_REPS_SMALL (default 301), BENCH_REPS_LARGE (default 11),
# BENCH_SIZES (default "10000 100000 1000000"), BENCH_KIND (deck kind of
# make_deck.py, default bf3-replace), BENCH_HYDROGEN_SIZES (default the same
# as BENCH_SIZES; empty skips the many-hydrogens decks), BENCH_PROGRAM
# (another adductprep binary to time, for a before-and-after comparison).
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
reps_small=${BENCH_REPS_SMALL:-301}
reps_large=${BENCH_REPS_LARGE:-11}
sizes=${BENCH_SIZES:-"10000 100000 1000000"}
kind=${BENCH_KIND:-bf3-replace}
hydrogen_sizes=${BENCH_HYDROGEN_SIZES-$sizes}

if [ ! -x /usr/bin/time ]; then
    echo "installing /usr/bin/time (Debian package time)"
    apt-get install -y time > /dev/null
fi
python=/usr/bin/python3
[ -x "$python" ] || python=python3

decks="$build/decks"
work="$build/bench-run"
mkdir -p "$decks" "$work"
make_deck() {
    local deck="$decks/$1_$2.inp"
    if [ ! -s "$deck" ] || [ "$source/bench/make_deck.py" -nt "$deck" ]; then
        echo "generating $deck"
        "$python" "$source/bench/make_deck.py" "$2" --kind "$1" > "$deck.tmp"
        mv "$deck.tmp" "$deck"
    fi
}
for n in $sizes; do make_deck "$kind" "$n"; done
for n in $hydrogen_sizes; do make_deck many-hydrogens "$n"; done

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
    run_one "grid_$n" "$decks/${kind}_$n.inp" "$n" "$reps_large"
done
for n in $hydrogen_sizes; do
    run_one "hydrogens_$n" "$decks/many-hydrogens_$n.inp" "$n" "$reps_large"
done

# Targets.
echo
status_line() { if [ "$1" = 1 ]; then echo "met   : $2"; else echo "MISSED: $2"; fi; }
# Time per atom must not grow with size: the largest deck of a series against
# the one a tenth of its size (or the nearest smaller one).
check_growth() {
    local series=$1 r sizes_of big small per_big per_small growth
    # "size per_atom" of each deck of the series, by size.
    sizes_of=$(for r in "${results[@]}"; do
        set -- $r
        case "$1" in "${series}"_*) echo "$2 $4" ;; esac
    done | sort -n)
    [ "$(wc -l <<< "$sizes_of")" -ge 2 ] || return 0
    read -r big per_big < <(tail -n 1 <<< "$sizes_of")
    read -r small per_small < <(awk -v b="$big" '$1 * 10 <= b { line = $0 } END { print line }' <<< "$sizes_of")
    [ -n "$small" ] || read -r small per_small < <(head -n 1 <<< "$sizes_of")
    growth=$(awk -v a="$per_big" -v b="$per_small" 'BEGIN { printf "%.2f", a / b }')
    status_line "$(awk -v g="$growth" 'BEGIN { print (g <= 1.3) }')" \
        "$series: time per atom at $big / at $small atoms: $growth (at most 1.3)"
}
for r in "${results[@]}"; do
    set -- $r
    case "$1" in
        formaldehyde_h)
            status_line "$(awk -v r="$3" 'BEGIN { print (r <= 1.0) }')" "formaldehyde: $3 x cat (at most 1.0)" ;;
        grid_1000000)
            status_line "$(awk -v k="$5" 'BEGIN { print (k <= 65536) }')" \
                "1,000,000 atoms: peak $(awk -v k="$5" 'BEGIN { printf "%.1f", k / 1024 }') MB (at most 64)" ;;
    esac
done
check_growth grid
check_growth hydrogens

#!/usr/bin/env bash
# The command line: --help, -h and --version answer without reading standard
# input; anything else is a one-line usage error with status 2; no argument
# at all is the plain run on the deck.
# Usage: options.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


# Runs the binary with the given arguments while standard input never ends:
# an option that read its input would hang until the timeout (status 124).
run_on_endless_input() {
    yes 'never read' | timeout 10 "$bin" "$@" >"$work/out" 2>"$work/err"
    status=${PIPESTATUS[1]}
}

version=$(sed -n 's/^project(adductprep VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$version" = "1.0.0" ] || fail "version in CMakeLists.txt is '$version', the documentation says 1.0.0"

# --help and -h: usage on standard output, nothing on standard error, status 0.
for option in --help -h; do
    run_on_endless_input "$option"
    [ "$status" -eq 0 ] || fail "$option: status $status, expected 0"
    [ -s "$work/err" ] && fail "$option: wrote on standard error: $(cat "$work/err")"
    head -n 1 "$work/out" | grep -qxF 'usage: adductprep [--bare-sites] [-v | --verbose] < deck' || fail "$option: first line is not the usage line"
    for part in 'H, Li, BH3 or BF3' '0 add, 1 remove a hydrogen, 2 remove and add' 'man adductprep' '--version'; do
        grep -qF -- "$part" "$work/out" || fail "$option: usage text does not mention '$part'"
    done
    awk 'length > 79 { bad = 1 } END { exit bad }' "$work/out" || fail "$option: usage line wider than 79 columns"
    cp "$work/out" "$work/usage$option"
done
cmp -s "$work/usage--help" "$work/usage-h" || fail "-h and --help print different texts"

# The same with standard input closed and with /dev/null: nothing is read.
"$bin" --help <&- >/dev/null 2>&1 || fail "--help with standard input closed: status $?"
"$bin" --help </dev/null >/dev/null 2>&1 || fail "--help with /dev/null as input: status $?"

# --version: exactly one line.
run_on_endless_input --version
[ "$status" -eq 0 ] || fail "--version: status $status, expected 0"
[ "$(cat "$work/out")" = "adductprep 1.0.0" ] || fail "--version printed '$(cat "$work/out")'"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "--version: not exactly one line"
[ -s "$work/err" ] && fail "--version wrote on standard error"

# Help that can not be written is not a success.
"$bin" --help >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 74 ] || fail "--help to a full disk: status $status, expected 74"
grep -q '^adductprep: can not write standard output' "$work/err" || fail "--help to a full disk: no diagnostic"
# The same in every command, each naming itself.
for command in scan collect submit report; do
    "$bin" "$command" --help >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 74 ] || fail "$command --help to a full disk: status $status, expected 74"
    grep -qx "adductprep $command: can not write standard output: No space left on device" "$work/err" ||
        fail "$command --help to a full disk: diagnostic '$(cat "$work/err")'"
done

# Unknown arguments: one line on standard error naming the argument, status 2,
# nothing on standard output, no file written, standard input not read.
cd "$work" || exit 1
while IFS='|' read -r shown args; do
    read -r -a argv <<<"$args"
    run_on_endless_input "${argv[@]}"
    [ "$status" -eq 2 ] || fail "[$args]: status $status, expected 2"
    [ -s "$work/out" ] && fail "[$args]: wrote on standard output"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "[$args]: standard error is not one line: $(cat "$work/err")"
    expected="adductprep: unexpected argument '$shown'; usage: adductprep < deck, or adductprep --help"
    [ "$(cat "$work/err")" = "$expected" ] || fail "[$args]: standard error is '$(cat "$work/err")'"
done <<'EOF'
--bogus|--bogus
-x|-x
deck.inp|deck.inp
--HELP|--HELP
-help|-help
--|--
EOF

# --help (and the program's --version) go alone, the same in every command:
# with any other argument, before or after, one line and status 2, no help.
while IFS='|' read -r expected args; do
    read -r -a argv <<<"$args"
    run_on_endless_input "${argv[@]}"
    [ "$status" -eq 2 ] || fail "[$args]: status $status, expected 2"
    [ -s "$work/out" ] && fail "[$args]: wrote on standard output"
    [ "$(cat "$work/err")" = "$expected" ] || fail "[$args]: standard error is '$(cat "$work/err")'"
done <<'EOF'
adductprep: --help goes alone; usage: adductprep < deck, or adductprep --help|--help extra
adductprep: --version goes alone; usage: adductprep < deck, or adductprep --help|--version -h
adductprep: --help goes alone; usage: adductprep < deck, or adductprep --help|--help --version
adductprep scan: --help goes alone; usage: adductprep scan [options] FILE..., or adductprep scan --help|scan --help extra
adductprep scan: --help goes alone; usage: adductprep scan [options] FILE..., or adductprep scan --help|scan --anions -h
adductprep collect: --help goes alone; usage: adductprep collect [DIR], or adductprep collect --help|collect --help extra
adductprep collect: --help goes alone; usage: adductprep collect [DIR], or adductprep collect --help|collect dir -h
adductprep submit: --help goes alone; usage: adductprep submit [options] [DIR], or adductprep submit --help|submit --help extra
adductprep submit: --help goes alone; usage: adductprep submit [options] [DIR], or adductprep submit --help|submit --dry-run --help
adductprep report: --help goes alone; usage: adductprep report [DIR], or adductprep report --help|report --help extra
adductprep report: --help goes alone; usage: adductprep report [DIR], or adductprep report --help|report dir -h
EOF
ls -A | grep -qvE '^(out|err|usage--help|usage-h)$' && fail "an option run left a file: $(ls -A)"

# One walker reads every command line: "--name=value" only for long options,
# the next argument taken as the value whatever it is, "--" ending the
# options of scan, collect and report only, the first problem in argument
# order reported; each command keeps its own words for it. (The argument
# first: a usage text holds a '|'.)
while IFS='|' read -r args expected; do
    read -r -a argv <<<"$args"
    run_on_endless_input "${argv[@]}"
    [ "$status" -eq 2 ] || fail "[$args]: status $status, expected 2"
    [ "$(cat "$work/err")" = "$expected" ] || fail "[$args]: standard error is '$(cat "$work/err")'"
done <<'EOF'
scan -o=x a.xyz|adductprep scan: unknown option '-o=x'; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan --anions=1 a.xyz|adductprep scan: unknown option '--anions=1'; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan --nproc= a.xyz|adductprep scan: --nproc: '' is not a positive integer; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan --groups --anions a.xyz|adductprep scan: --groups: '--anions' is not H, Li, BH3 or BF3; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan a.xyz -o|adductprep scan: -o needs a value; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan --nproc 0 --bogus|adductprep scan: --nproc: '0' is not a positive integer; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan --bogus --nproc 0|adductprep scan: unknown option '--bogus'; usage: adductprep scan [options] FILE..., or adductprep scan --help
scan --anions --|adductprep scan: no molecule file given; usage: adductprep scan [options] FILE..., or adductprep scan --help
collect dir --units|adductprep collect: unexpected argument '--units'; usage: adductprep collect [--units kj|kcal] [DIR] [--mixed-settings], or adductprep collect --help
collect --units=kj=kj|adductprep collect: unexpected argument 'kj=kj'; usage: adductprep collect [--units kj|kcal] [DIR] [--mixed-settings], or adductprep collect --help
collect -- a b|adductprep collect: unexpected argument 'b'; usage: adductprep collect [--units kj|kcal] [DIR] [--mixed-settings], or adductprep collect --help
submit --dry-run -- dir|adductprep submit: unexpected argument '--'; usage: adductprep submit [options] [DIR], or adductprep submit --help
submit -|adductprep submit: unexpected argument '-'; usage: adductprep submit [options] [DIR], or adductprep submit --help
submit --dry-run=1|adductprep submit: unexpected argument '--dry-run=1'; usage: adductprep submit [options] [DIR], or adductprep submit --help
submit --partition=a=b|adductprep submit: --partition 'a=b' is not a partition name; usage: adductprep submit [options] [DIR], or adductprep submit --help
submit dir --cpus|adductprep submit: --cpus needs a value; usage: adductprep submit [options] [DIR], or adductprep submit --help
report -- a b|adductprep report: unexpected argument 'b'; usage: adductprep report [DIR], or adductprep report --help
report --version|adductprep report: unexpected argument '--version'; usage: adductprep report [DIR], or adductprep report --help
--verbose=1|adductprep: unexpected argument '--verbose=1'; usage: adductprep < deck, or adductprep --help
--bogus --help|adductprep: unexpected argument '--bogus'; usage: adductprep < deck, or adductprep --help
EOF

# An empty argument and one with a line feed still give one line.
run_on_endless_input ""
[ "$status" -eq 2 ] && [ "$(cat "$work/err")" = "adductprep: unexpected argument ''; usage: adductprep < deck, or adductprep --help" ] ||
    fail "empty argument: status $status, '$(cat "$work/err")'"
run_on_endless_input "$(printf 'two\nlines')"
[ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "'two?lines'" "$work/err" ||
    fail "argument with a line feed: status $status, '$(cat "$work/err")'"

# No argument: the run itself, reading the deck on standard input.
mkdir "$work/run" && cd "$work/run" || exit 1
"$bin" <"$src/examples/formaldehyde_h.inp" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "plain run: status $status"
[ -s "$work/out" ] && fail "plain run printed: $(cat "$work/out")"
[ -s "$work/err" ] && fail "plain run diagnosed: $(cat "$work/err")"
if [ -f formaldehyde_h.com ]; then
    # The proton goes 0.96 Angstrom beyond the oxygen on the C-O axis: z = 0.676 + 0.96.
    grep -qx 'H         0.0000000         0.0000000         1.6360000' formaldehyde_h.com ||
        fail "plain run: the added proton is not at (0, 0, 1.636)"
    [ "$(head -n 1 formaldehyde_h.com)" = " %mem=500MB" ] || fail "plain run: job file does not start with %mem"
    [ "$(grep -c -- '^--Link1--$' formaldehyde_h.com)" -eq 2 ] || fail "plain run: not three jobs"
else
    fail "plain run wrote no formaldehyde_h.com"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "options: all checks passed"

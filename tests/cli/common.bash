# Shared by the shell-driven tests (sourced, not a test of its own).

failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The formaldehyde deck with job file name $1 and site atom $2 (default 2).
deck() {
    printf '%s\n' 4 formaldehyde \
        'C    0.000000    0.000000   -0.529000' 'O    0.000000    0.000000    0.676000' \
        'H    0.000000    0.935000   -1.116000' 'H    0.000000   -0.935000   -1.116000' \
        'run mode' 0 '' 'site atom' "${2:-2}" '' 'removal atom' 0 '' 'group' H '' 'files' "$1" job.chk 8 1
}

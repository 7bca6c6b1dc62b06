# Shared by the shell-driven tests (sourced, not a test of its own).

failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The end of a test named $1: how many checks failed, and the status.
finish() {
    if [ "$failures" -eq 0 ]; then
        echo "$1: all checks passed"
        exit 0
    fi
    echo "$1: $failures failure(s)"
    exit 1
}

# A fresh work folder in $work, removed at exit (made writable again first,
# for the tests that take permissions away inside it).
make_work() {
    work=$(mktemp -d) || exit 1
    trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
}

# As make_work, for the tests that mount a small file system inside the work
# folder: its mount point goes in $mounted and is unmounted at exit.
make_work_with_mount() {
    work=$(mktemp -d) || exit 1
    mounted=""
    trap '[ -z "$mounted" ] || umount "$mounted" 2>/dev/null; rm -rf "$work"' EXIT
}

# The real Gaussian outputs in the source tree ($1), in $logs; a test that
# needs them fails at once without them.
need_gaussian_logs() {
    logs="$1/tests/data/gaussian-logs"
    if [ ! -f "$logs/CDA-BH3CO-sp.log" ]; then
        echo "FAIL: the real Gaussian outputs are missing: expected $logs"
        exit 1
    fi
}

# The coordinates of the first input orientation of the Gaussian output $1,
# one "x y z" line per atom with seven decimals, as a job file holding that
# geometry writes them: job 1 of an output must start from its job file's.
input_orientation() {
    awk '/Input orientation:/ { block = 1; next }
        block && /^ -+$/ { if (++dashes == 3) exit; next }
        block && dashes == 2 { printf "%.7f %.7f %.7f\n", $4, $5, $6 }' "$1"
}

# The header line of manifest.csv, as adductprep scan writes it, up to the
# job file's digest; the route settings and the relax columns follow.
manifest_header='file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message,job_sha256'
# The header of manifests written before the job_sha256 column, still read:
# for manifests made by hand in the tests, without digests.
manifest_header_without_digest='file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message'

# The columns after those: each job's route settings, what scan --relax
# found, and the program the job file is for.
settings_header='method1,method2,solvent,nproc,mem,relax_status,relax_energy_hartree,relax_bond_length,program,relax_enthalpy_hartree,relax_gibbs_hartree,coordination,same_as,conformers'

# The formaldehyde deck with job file name $1 and site atom $2 (default 2).
deck() {
    printf '%s\n' 4 formaldehyde \
        'C    0.000000    0.000000   -0.529000' 'O    0.000000    0.000000    0.676000' \
        'H    0.000000    0.935000   -1.116000' 'H    0.000000   -0.935000   -1.116000' \
        'run mode' 0 '' 'site atom' "${2:-2}" '' 'removal atom' 0 '' 'group' H '' 'files' "$1" job.chk 8 1
}

# Formaldehyde alone, as an XYZ file: the molecule part of the deck.
molecule() {
    deck job.com | head -n 6
}

# What a quantum-chemistry program writes and reads is known only in its own
# folder, qm/<program>/: outside it, no code (comments and the --help texts
# aside, which may name a program as documentation) holds one of the
# programs' words below, and nothing but the registry qm/programs.hpp
# includes a header of such a folder. Everything else reaches a program
# through its description (qm/program.hpp).
#
# The check runs on the source tree, then on copies of it with one violation
# planted each, every one of which it must find.
# Run as: program_words.sh <adductprep binary> <source dir> (the binary is unused).
source "$(dirname "$0")/common.bash"

src=${2:?usage: program_words.sh <adductprep binary> <source dir>}

# Words of the programs' files and runs, as extended regular expressions.
# Gaussian: its input's separator and Link 0 lines, its output's energy and
# end lines, its executable and scratch variable, its name. xtb: its
# optimised geometry's file, its energy box, its command-line options. ORCA:
# its job separator, blocks, energy and end lines. NWChem: its energy lines,
# its tasks, its solvation block.
program_words='--Link1--|SCF Done|%nprocshared|%nproc\b|%mem\b|Normal termination|Error termination|\bg16\b|GAUSS_SCRDIR|[Gg]aussian|xtbopt|TOTAL ENERGY|--alpb|--uhf|--chrg|\$new_job|%maxcore|%pal\b|FINAL SINGLE POINT|ORCA TERMINATED|Total DFT energy|Total SCF energy|task (scf|dft)|\bcosmo\b'
# The file extensions of the programs' jobs and outputs (.com, .log, .out)
# are looked for in string literals only: ".out" is also a member's name.

# The code of a C++ file as "line:text": comments removed, the --help texts
# (a string_view constant named *usage* or *help*, up to its ';') left out,
# string and character literals kept.
code_of() {
    awk '
    {
        line = $0
        if (in_help) { if (line ~ /;[[:space:]]*$/) in_help = 0; next }
        if (!in_block && line ~ /constexpr[[:space:]]+std::string_view[[:space:]]+[A-Za-z_]*(usage|help)[A-Za-z_]*[[:space:]]*=/) {
            if (line !~ /;[[:space:]]*$/) in_help = 1
            next
        }
        out = ""; quote = ""; n = length(line)
        for (i = 1; i <= n; i++) {
            c = substr(line, i, 1); two = substr(line, i, 2)
            if (in_block) { if (two == "*/") { in_block = 0; i++ } continue }
            if (quote != "") {
                out = out c
                if (c == "\\") { out = out substr(line, i + 1, 1); i++ }
                else if (c == quote) quote = ""
                continue
            }
            if (two == "//") break
            if (two == "/*") { in_block = 1; i++; continue }
            # A quote opens a literal, unless it is a digit separator (10'"'"'000).
            if (c == "\"" || (c == "'"'"'" && substr(line, i - 1, 1) !~ /[0-9]/)) quote = c
            out = out c
        }
        print FNR ":" out
    }' "$1"
}

# The one use of a program's folder outside the registry: the relaxations
# of `scan --relax` run xtb itself, with its own command line and files,
# rather than writing a job for a cluster.
relaxer_include() {
    [[ $1 == workflow/relaxation.[ch]pp && $2 =~ \#[[:space:]]*include[[:space:]]*\"qm/xtb/ ]]
}

# Fails when a place of the tree at $1 breaks the rule; prints each.
check_tree() {
    local root=$1 found=0 file rel hit code
    while IFS= read -r file; do
        rel=${file#"$root"/}
        case $rel in
            qm/*/*) continue ;;           # a program's own folder
            qm/programs.hpp) continue ;;  # the registry: one include and one line per program
        esac
        code=$(code_of "$file")
        while IFS= read -r hit; do
            [ -n "$hit" ] || continue
            relaxer_include "$rel" "$hit" && continue
            echo "  $rel:$hit"
            found=$((found + 1))
        done < <(grep -E -e "$program_words|^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*\"qm/[^/\"]+/" <<< "$code"
                 # Extensions in string literals; Slurm's own record of a task is none of the programs'.
                 sed 's/slurm-%A_%a\.out//g' <<< "$code" | awk '{
                     text = $0
                     while (match(text, /"([^"\\]|\\.)*"/)) {
                         if (substr(text, RSTART, RLENGTH) ~ /\.(com|log|out)([^A-Za-z0-9_]|$)/) { print $0; break }
                         text = substr(text, RSTART + RLENGTH)
                     }
                 }')
    done < <(for layer in chem formats io qm workflow cli; do
                 [ ! -d "$root/$layer" ] || find "$root/$layer" \( -name '*.hpp' -o -name '*.cpp' \) -type f
             done | sort)
    [ "$found" -eq 0 ]
}

# The tree itself.
if ! report=$(check_tree "$src"); then
    fail "program words outside their program's folder:"
    echo "$report"
fi

# Planted violations, each in a copy of the file it goes into (the file
# itself passed above); and text the rule allows, which must pass.
make_work
plant() {
    rm -rf "$work/tree" && mkdir -p "$work/tree/$(dirname "$1")"
    cp "$src/$1" "$work/tree/$1"
    printf '%s\n' "$2" >> "$work/tree/$1"
}
planted=(
    'workflow/reaction_energies.cpp|static const char* energy_mark = "SCF Done:";'
    'workflow/job_outputs.cpp|static const char* second_output = ".out";'
    'cli/submit.cpp|static const char* default_program_name = "g16";'
    'workflow/slurm_script.cpp|static const char* link = "--Link1--";'
    'chem/build.cpp|static const char* memory_line = "%mem=500MB";'
    'workflow/report.hpp|#include "qm/gaussian/job_file.hpp"'
    'cli/collect.cpp|static const char* log_name = "x.log";'
    'workflow/relaxation.cpp|static const char* solvent = "--alpb";'
    'workflow/manifest.cpp|bool is_gaussian_memory(const char*);'
    'workflow/scan_requests.cpp|#include "qm/xtb/xtb_job.hpp"'
)
for entry in "${planted[@]}"; do
    plant "${entry%%|*}" "${entry#*|}"
    if check_tree "$work/tree" > /dev/null; then
        fail "a planted '${entry#*|}' in ${entry%%|*} was not found"
    fi
done
allowed=(
    'workflow/manifest.cpp|// a comment may say Gaussian writes SCF Done lines to name.log'
    'workflow/manifest.cpp|/* so may a block comment: g16 < name.com > name.log */'
    'workflow/manifest.cpp|constexpr std::string_view test_usage = "runs g16 on name.com, writes name.log\n";'
    'workflow/manifest.cpp|int member(const Io& io) { return io.out.error; } long n = 10'"'"'000; // "a.log"'
    'workflow/manifest.cpp|static const char* slurm_record = "#SBATCH --output=slurm-%A_%a.out";'
)
for entry in "${allowed[@]}"; do
    plant "${entry%%|*}" "${entry#*|}"
    if ! report=$(check_tree "$work/tree"); then
        fail "'${entry#*|}' in ${entry%%|*} is allowed, but was taken for a program word:"
        echo "$report"
    fi
done

finish program_words

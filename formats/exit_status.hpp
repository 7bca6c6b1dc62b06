#pragma once
// Every exit status of the program, in one table; the README's "Exit
// statuses" section lists the same numbers with what each means. The table
// sits in formats/, the lowest folder whose code ends a run with a status
// (the deck reader's errors carry one); the chemistry core has none.
namespace adductprep {

// Refusals of the chemistry end with status 0: the presence of the job file
// tells success from failure.
inline constexpr int status_ok = 0;
inline constexpr int status_usage = 2;                // a command-line argument or option value not understood
inline constexpr int status_permission_denied = 9;
inline constexpr int status_end_of_file = 24;         // the deck ended early
inline constexpr int status_no_directory = 29;
inline constexpr int status_syntax_error = 59;        // a deck value that is not a number
inline constexpr int status_conversion_error = 64;    // a deck number out of range
inline constexpr int status_bad_manifest = 65;        // collect, submit: manifest, job file or output unreadable
inline constexpr int status_unreadable_molecule = 65; // scan: a molecule file that can not be read
inline constexpr int status_sbatch_unavailable = 69;  // submit: sbatch missing, refusing, or answering nonsense
inline constexpr int status_program_missing = 69;     // scan --relax: xtb not on PATH
inline constexpr int status_foreign_manifest = 73;    // scan: DIR/manifest.csv is not adductprep's
inline constexpr int status_internal_error = 70;      // a failure that should not happen
inline constexpr int status_out_of_memory = 71;
inline constexpr int status_file_error = 74;          // any other failure to create or write a file, or to read standard input
inline constexpr int status_read_error = 74;          // standard input could not be read

}  // namespace adductprep

#pragma once
// Every exit status of the program, in one table; the README's "Exit
// statuses" section lists the same numbers with what each means. The table
// sits in formats/, the lowest folder whose code ends a run with a status
// (the deck reader's errors carry one); the chemistry core has none.
#include <cstddef>
#include <iterator>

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

// What went wrong, as far as the exit status is concerned; an `Error`
// (formats/error.hpp) carries one.
enum class ErrorKind : unsigned char {
    usage,              // a command-line argument or option value not understood
    permission_denied,  // creating or replacing a file this user may not write
    end_of_file,        // the deck ended early
    no_directory,       // a folder of a path to create does not exist
    syntax,             // a deck value that is not a number
    conversion,         // a deck number out of range
    unreadable_input,   // a manifest, table, job file, output or molecule file that can not be read as one
    program_missing,    // a program to run (sbatch, squeue, xtb) missing or failing
    internal,           // a failure that should not happen
    out_of_memory,
    foreign_manifest,   // scan: DIR/manifest.csv is not adductprep's
    file,               // any other failure to create, write or read a file or a stream
};

// The exit status of each kind, in the order of `ErrorKind`.
inline constexpr int kind_statuses[] = {
    status_usage,
    status_permission_denied,
    status_end_of_file,
    status_no_directory,
    status_syntax_error,
    status_conversion_error,
    status_bad_manifest,
    status_program_missing,
    status_internal_error,
    status_out_of_memory,
    status_foreign_manifest,
    status_file_error,
};
static_assert(std::size(kind_statuses) == static_cast<std::size_t>(ErrorKind::file) + 1);

constexpr int exit_status(ErrorKind kind) { return kind_statuses[static_cast<std::size_t>(kind)]; }

}  // namespace adductprep

// adductprep: reads a molecule and a control deck on standard input and
// writes a three-job Gaussian input file for an adduct or an anion.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "app/atomic_file.hpp"
#include "app/collect.hpp"
#include "app/io.hpp"
#include "app/scan.hpp"
#include "app/single_deck.hpp"
#include "app/status.hpp"
#include "app/submit.hpp"

namespace {

constexpr std::string_view usage_text =
    "usage: adductprep [--bare-sites] [-v | --verbose] < deck\n"
    "       adductprep scan [options] FILE...  jobs for every site and group\n"
    "       adductprep collect [DIR]      affinities from finished Gaussian jobs\n"
    "       adductprep submit [DIR]       run unfinished jobs as a Slurm job array\n"
    "       adductprep --help | -h | --version\n"
    "\n"
    "Reads one molecule and a control deck on standard input, attaches H+, Li+,\n"
    "BH3 or BF3 to one atom and/or removes one hydrogen, and writes a three-job\n"
    "Gaussian input file (the built geometry, a re-optimisation, a THF solvation).\n"
    "\n"
    "Standard input, line by line:\n"
    "  atom count\n"
    "  title (ignored)\n"
    "  one line per atom: symbol x y z (Angstrom)\n"
    "  label, run mode: 0 add, 1 remove a hydrogen, 2 remove and add\n"
    "  label, label, site atom (number of the atom that gets the group)\n"
    "  label, label, removal atom (number of the atom that loses a hydrogen)\n"
    "  label, label, group to add: H, Li, BH3 or BF3\n"
    "  label, label, job file name, checkpoint file name,\n"
    "  processor count, solvent model (1 PCM, 2 SMD)\n"
    "\n"
    "Writes the job file named in the deck. A problem with the molecule or the\n"
    "deck prints a message on standard output and writes no job file, with\n"
    "status 0 (a site with four or more heavy neighbours writes error.dat\n"
    "instead). Unreadable input or a file that can not be written: a diagnostic\n"
    "on standard error and status 24, 59, 64, 29, 9, 71 or 74.\n"
    "\n"
    "Options:\n"
    "  --bare-sites   a site with hydrogens and no heavy neighbour (water,\n"
    "                 ammonia) takes its first hydrogen as the heavy neighbour\n"
    "  -v, --verbose  one line on standard error saying what was built\n"
    "  --help, -h     this text;  --version   the version.\n"
    "  COMMAND --help tells about a command.\n"
    "Manual: man adductprep (doc/adductprep.1), or README.md in the sources.\n";

// False when the text could not be written whole (a closed pipe, a full disk).
bool write_text(int fd, std::string_view text) {
    // A write of zero bytes counts as failure so the loop cannot spin; only EINTR is retried.
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

// Help and version go to standard output; a failed write must not pass for success.
int print_and_exit(std::string_view text) {
    if (write_text(STDOUT_FILENO, text)) return 0;
    // errno is saved before the diagnostic writes below can change it.
    const int error = errno;
    write_text(STDERR_FILENO, "adductprep: can not write standard output: ");
    write_text(STDERR_FILENO, std::strerror(error));
    write_text(STDERR_FILENO, "\n");
    return adductprep::status_file_error;
}

// One line on standard error. Control bytes of the argument become '?' so
// that the message stays on one line, and a long argument is cut.
int usage_error(std::string_view argument) {
    // The argument is copied into a fixed array, so the message needs no allocation; a 100-byte
    // argument shows its first 60 bytes followed by "...'".
    constexpr std::size_t shown_length = 60;
    std::array<char, shown_length> shown{};
    const std::size_t n = std::min(argument.size(), shown_length);
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(argument[i]);
        shown[i] = (byte < 0x20 || byte == 0x7f) ? '?' : argument[i];
    }
    write_text(STDERR_FILENO, "adductprep: unexpected argument '");
    write_text(STDERR_FILENO, std::string_view(shown.data(), n));
    write_text(STDERR_FILENO, argument.size() > shown_length ? "...'" : "'");
    write_text(STDERR_FILENO, "; usage: adductprep < deck, or adductprep --help\n");
    return adductprep::status_usage;
}

int run_process(const adductprep::RunOptions& options) {
    adductprep::Io io;
    // Standard input, output and error are wired into Io here; run sees only Io, which run_on_text
    // fills from memory instead.
    io.input = adductprep::lines_from_fd(STDIN_FILENO);
    io.out = adductprep::sink_to_fd(STDOUT_FILENO);
    io.err = adductprep::sink_to_fd(STDERR_FILENO);
    // HOME is copied only when it is set; otherwise io.home keeps Io's default.
    if (const char* home = std::getenv("HOME")) io.home = home;
    const int status = adductprep::run(io, options);
    // The exit status is the one finish_streams returns after the buffered streams, given run's
    // status.
    return adductprep::finish_streams(io, status);
}

int run_command(int argc, char** argv) {
    // Subcommands are chosen by the first argument alone and get the whole argv, so the option
    // loop below never sees their arguments.
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "collect") return adductprep::run_collect(argc, argv);
    if (command == "submit") return adductprep::run_submit(argc, argv);
    if (command == "scan") return adductprep::run_scan(argc, argv);
    adductprep::RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool help = option == "--help" || option == "-h";
        const bool version = option == "--version";
        if (help || version) {
            // Help and version must stand alone, and the other argument is the one named: for "-v
            // --help", i is 2 and argv[1] "-v" is reported. An unknown argument before them is
            // rejected on an earlier pass instead.
            if (argc > 2) return usage_error(argv[i == 1 ? 2 : 1]);
            // ADDUCTPREP_VERSION is a string macro joined to the literals at compile time.
            return print_and_exit(help ? usage_text : "adductprep " ADDUCTPREP_VERSION "\n");
        }
        if (option == "--bare-sites") {
            options.bare_sites = true;
        } else if (option == "-v" || option == "--verbose") {
            options.verbose = true;
        } else {
            return usage_error(option);
        }
    }
    // Options may come in any order and may repeat; input is read only after every argument has
    // been accepted.
    return run_process(options);
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever escapes a command still ends with a diagnostic, a listed
    // status and no temporary file left behind.
    try {
        return run_command(argc, argv);
    } catch (const std::bad_alloc&) {
        // Out of memory gets its own status, and the message is a literal written straight to the
        // descriptor, so reporting it allocates nothing.
        adductprep::remove_pending_temporary();
        write_text(STDERR_FILENO, "adductprep: out of memory (error 71)\n");
        return adductprep::status_out_of_memory;
    } catch (const std::exception& e) {
        adductprep::remove_pending_temporary();
        write_text(STDERR_FILENO, "adductprep: ");
        write_text(STDERR_FILENO, e.what());
        write_text(STDERR_FILENO, "\n");
    } catch (...) {
        adductprep::remove_pending_temporary();
        write_text(STDERR_FILENO, "adductprep: unexpected failure\n");
    }
    // Any exception other than bad_alloc reaches this line with the internal-error status, after
    // its message.
    return adductprep::status_internal_error;
}

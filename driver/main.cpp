// adductprep: reads a molecule and a control deck on standard input and
// writes a three-job Gaussian input file for an adduct or an anion.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string_view>

#include "driver/io.hpp"
#include "driver/run.hpp"
#include "driver/stop.hpp"

namespace {

constexpr std::string_view usage_text =
    "usage: adductprep < deck\n"
    "\n"
    "Reads one molecule and a control deck on standard input and writes a\n"
    "three-job Gaussian input file (single point, re-optimisation, THF\n"
    "solvation) for a proton, Li+, BH3 or BF3 adduct, or for the anion left\n"
    "by removing one hydrogen, or both.\n"
    "\n"
    "Standard input, line by line:\n"
    "  atom count\n"
    "  title (ignored)\n"
    "  one line per atom: symbol x y z (Angstrom)\n"
    "  label, run mode (0 add, 1 remove a hydrogen, 2 remove and add)\n"
    "  label, label, site atom (number of the atom that gets the group)\n"
    "  label, label, removal atom (number of the atom that loses a hydrogen)\n"
    "  label, label, group to add: H, Li, BH3 or BF3\n"
    "  label, label, job file name, checkpoint file name,\n"
    "  processor count, solvent model (1 PCM, 2 SMD)\n"
    "\n"
    "Messages go to standard output; no job file is written after one.\n"
    "Options: --help, -h   this text;  --version   the version.\n"
    "Manual: man adductprep, or README.md in the source tree.\n";

void write_text(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}

int run_process() {
    adductprep::Io io;
    io.input = adductprep::lines_from_fd(STDIN_FILENO);
    io.out = adductprep::sink_to_fd(STDOUT_FILENO);
    io.err = adductprep::sink_to_fd(STDERR_FILENO);
    if (const char* home = std::getenv("HOME")) io.home = home;
    const int status = adductprep::run(io);
    return adductprep::finish_streams(io, status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view option = argv[1];
        if (argc == 2 && (option == "--help" || option == "-h")) {
            write_text(STDOUT_FILENO, usage_text);
            return 0;
        }
        if (argc == 2 && option == "--version") {
            write_text(STDOUT_FILENO, "adductprep " ADDUCTPREP_VERSION "\n");
            return 0;
        }
        write_text(STDERR_FILENO, "adductprep: unknown argument; usage: adductprep < deck (see adductprep --help)\n");
        return adductprep::status_usage;
    }
    try {
        return run_process();
    } catch (const std::exception& e) {
        write_text(STDERR_FILENO, "adductprep: ");
        write_text(STDERR_FILENO, e.what());
        write_text(STDERR_FILENO, "\n");
    } catch (...) {
        write_text(STDERR_FILENO, "adductprep: unexpected failure\n");
    }
    return 1;
}

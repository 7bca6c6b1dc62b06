#pragma once
// The three-job input file: the built geometry, a re-optimisation from the
// checkpoint, and a solvation job in THF (PCM or SMD).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/outcome.hpp"
#include "chem/vec3.hpp"
#include "formats/sink.hpp"
#include "qm/program.hpp"

namespace adductprep {

// Writes the three jobs of a geometry that was not refused: the molecule's
// atoms less the removed hydrogen, then the added atoms.
void write_job_text(Sink& sink, const Outcome& geometry, const JobSettings& settings);

// True when each coordinate fits the job file's field: right-justified in 14
// columns with 7 decimals. A wider number would come out as asterisks, which
// no reader can use.
bool fits_job_field(Vec3 position);

// The line between two jobs of one file.
void write_separator_line(Sink& sink);

// What an output is checked against: a job file read back (one this program
// wrote, possibly with its placeholders replaced).
struct JobFileFacts {
    std::vector<std::string> methods;  // of each job's route, as method_of_route gives it
    std::optional<int> charge;         // of the first job's molecule
    std::optional<int> multiplicity;
    std::vector<std::string> symbols;  // the first job's atoms, in order, as written
};

JobFileFacts read_job_text(std::string_view text);

}  // namespace adductprep

#pragma once
// The three-job input file: the built geometry, a re-optimisation from the
// checkpoint, and a solvation job in THF (PCM or SMD).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/outcome.hpp"
#include "formats/sink.hpp"

namespace adductprep {

// Everything of a job file that is not the geometry.
struct JobSettings {
    std::string checkpoint_name;       // after %chk=, as given (the deck's 25-column field)
    std::int32_t processor_count = 0;  // after %nprocshared=
    std::int32_t solvent_model = 0;    // 1 PCM, 2 SMD, anything else: no route line
    std::string title = "Vuver Title";
    std::string method1 = "method1";   // words the user replaces with a method and basis
    std::string method2 = "method2";
    std::string memory = "500MB";      // after %mem=, as given (a Gaussian size: number and unit)
};

// Writes the three jobs of a geometry that was not refused: the molecule's
// atoms less the removed hydrogen, then the added atoms.
void write_job_text(Sink& sink, const Outcome& geometry, const JobSettings& settings);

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

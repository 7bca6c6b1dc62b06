#pragma once
// The output of one written row of a scan folder, found, read and checked
// against its job file the way collect takes it: not stale, its job file
// the scan's, every job ended normally with its energies, and the atoms,
// charge, multiplicity, methods and starting geometry those of the job
// (output_mismatch). collect takes the energies; scan --start-from the
// final geometry.
#include <string>
#include <vector>

#include "qm/output.hpp"
#include "qm/program.hpp"
#include "workflow/manifest.hpp"
#include "workflow/reaction_energies.hpp"

namespace adductprep {

struct CheckedOutput {
    // Status ok with the energies, or the status and message collect
    // reports for the row; `output` names the output read, if any.
    SpeciesEnergy energy;
    OutputLog log;  // the output as read; its jobs only when energy.status is ok
};

// The row's output in `folder` (its job file's stem with each of the
// program's output extensions in turn, the first that exists).
CheckedOutput read_checked_output(const std::string& folder, const ManifestRow& row, const Program& program,
                                  std::vector<char>& buffer);

}  // namespace adductprep

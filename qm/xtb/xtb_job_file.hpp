#pragma once
// An xtb job file: the geometry in XYZ form (what xtb reads), its comment
// line holding the rest of the command line, so one file says all of the
// job. It runs as `xtb name.xyz $(sed -n 2p name.xyz) > name.out`: one
// GFN2-xTB optimisation with the charge, the unpaired electrons, ALPB THF
// when the settings ask for a solvent, and -P for the processor count.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "chem/outcome.hpp"
#include "chem/vec3.hpp"
#include "formats/sink.hpp"
#include "qm/job.hpp"
#include "qm/program.hpp"

namespace adductprep {

void write_xtb_job(Sink& sink, const Outcome& geometry, const JobSettings& settings);

// The job file holds no title (its comment line is the command line): the
// title is the manifest's only, control bytes dropped.
std::string xtb_title_text(std::string_view text);

// Every finite coordinate: the file holds each in its shortest exact form.
bool xtb_position_fits(Vec3 position);

// A job file read back: the method, charge and unpaired electrons of its
// command line, its atoms, and as resources the processors of -P (or
// --parallel); xtb takes no memory size.
JobDescription read_xtb_job_file(std::string_view text);
// xtb's job file holds no memory size, so any value will do: it is not written.
bool xtb_memory_size(std::string_view value);
// A solvent xtb's ALPB has no parameters for; the method words are xtb's own (GFN2-xTB).
std::optional<std::string> xtb_settings_problem(const JobSettings& settings);

}  // namespace adductprep

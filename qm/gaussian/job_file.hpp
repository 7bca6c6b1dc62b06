#pragma once
// The three-job input file: the built geometry, a re-optimisation from the
// checkpoint (with frequencies when asked), and a solvation job in the
// settings' solvent (PCM or SMD; THF unless told).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/outcome.hpp"
#include "chem/vec3.hpp"
#include "formats/sink.hpp"
#include "qm/gaussian/output_log.hpp"
#include "qm/program.hpp"

namespace adductprep {

// Writes the three jobs of a geometry that was not refused: the molecule's
// atoms less the removed hydrogen, then the added atoms.
void write_job_text(Sink& sink, const Outcome& geometry, const JobSettings& settings);

// True when each coordinate fits the job file's field: right-justified in 14
// columns with 7 decimals. A wider number would come out as asterisks, which
// no reader can use.
bool fits_job_field(Vec3 position);

// A solvent the solvation job can not name (methods are the user's own words).
std::optional<std::string> gaussian_settings_problem(const JobSettings& settings);

// The line between two jobs of one file.
void write_separator_line(Sink& sink);

// A job file read back: the facts (its methods as method_of_route gives
// them), the first job's geometry (Link 0 lines (%...), the route from its
// '#' line to a blank line, the title to a blank line, the charge and
// multiplicity line, then one Cartesian atom "symbol x y z" per line, up to
// a blank line, the end of the file or "--Link1--"; the error names the
// first line that is not what such a file holds there), and the largest
// %nprocshared (or %nproc) and %mem of its jobs.
JobDescription read_job_file(std::string_view text);

// A comment or molecule name as a title may hold it: "termination" in any
// letter case becomes "end" (the output reader looks for it), control bytes
// are dropped.
std::string gaussian_title_text(std::string_view text);

// The checkpoint field of a job named `job_name`, as a deck gives it: padded
// with blanks to 25 characters, or longer names in full.
std::string gaussian_checkpoint_field(std::string_view job_name);

}  // namespace adductprep

#pragma once
// An ORCA input of three jobs joined by $new_job: the built geometry
// optimised at method 1; a re-optimisation at method 2 from job 1's geometry
// with every bond of the built geometry held at its length (and frequencies
// when asked); a single point at method 2 in the solvent (CPCM, or SMD).
// Jobs 2 and 3 read the geometry the job before wrote to NAME.xyz.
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

void write_orca_job(Sink& sink, const Outcome& geometry, const JobSettings& settings);

// Why ORCA jobs can not be written with these settings: a method or basis
// not of the form METHOD/BASIS or not one the writer knows (the message
// lists the ones it knows).
std::optional<std::string> orca_settings_problem(const JobSettings& settings);

// Every finite coordinate: the file holds each in its shortest exact form.
bool orca_position_fits(Vec3 position);

// A title holds no control character (the ORCA input keeps it on one line).
std::string orca_title_text(std::string_view text);

// An input read back: the method of each job (see orca_method_of_keywords),
// the first job's charge, multiplicity and atoms; its geometry; %pal nprocs
// and %maxcore (MB per process) of the jobs, the largest of each.
JobDescription read_orca_job_file(std::string_view text);
// Its facts alone (the output reader checks the input ORCA echoes).
JobFileFacts read_orca_job_facts(std::string_view text);
// A size the writer turns into %maxcore: "500MB", "4GB".
bool orca_memory_size(std::string_view value);

// The method of a job's "!" keywords, lower case: "b3lyp/6-31g*" - the first
// keyword that is neither a basis set nor a word of the job type, then the
// first basis set; the keyword alone without a basis.
std::string orca_method_of_keywords(std::string_view keywords);

}  // namespace adductprep

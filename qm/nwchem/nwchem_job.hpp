#pragma once
// An NWChem input of three jobs as tasks in sequence, each starting from the
// geometry the task before left: the built geometry optimised at method 1; a
// re-optimisation at method 2 with every bond of the built geometry held at
// its length (`geometry adjust` with constant bonds), followed by a
// frequency task when asked; a single point at method 2 in COSMO with the
// solvent's dielectric constant. `echo` makes the output repeat the input,
// so the output names the methods each task ran.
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

void write_nwchem_job(Sink& sink, const Outcome& geometry, const JobSettings& settings);

// Why NWChem jobs can not be written with these settings (a method or basis
// the writer does not know, SMD), naming what it can.
std::optional<std::string> nwchem_settings_problem(const JobSettings& settings);

bool nwchem_position_fits(Vec3 position);

// A title holds no control character (the NWChem input keeps it on one line).
std::string nwchem_title_text(std::string_view text);

// What each job of an input asks for. A frequency task right after another
// task belongs to that task's job (it computes the frequencies of the
// geometry that job ended at).
struct NwchemTask {
    std::string line;    // "task dft optimize", lower case
    std::string method;  // "b3lyp/6-31g*", "hf/sto-3g"
    bool frequencies = false;
};
struct NwchemInput {
    std::vector<NwchemTask> tasks;  // in order, frequency tasks included
    std::optional<int> charge;      // the charge directive (0 without one)
    std::optional<int> multiplicity;
    JobGeometry geometry;           // the first geometry block
    long long memory_mib = 0;       // of the memory directive
    std::optional<Error> problem;
};
NwchemInput read_nwchem_input(std::string_view text);

// An input read back: the methods of its jobs, charge, multiplicity, the
// first geometry block; as resources one process per job (NWChem runs
// without mpirun here) and the memory directive.
JobDescription read_nwchem_job_file(std::string_view text);
bool nwchem_memory_size(std::string_view value);

}  // namespace adductprep

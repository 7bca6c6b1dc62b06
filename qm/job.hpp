#pragma once
// What is read back from a job file (one this program wrote, possibly
// edited by the user since), whatever the program it is for.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chem/vec3.hpp"
#include "formats/error.hpp"

namespace adductprep {

// What an output is checked against.
struct JobFileFacts {
    std::vector<std::string> methods;  // of each job, lower case, as the program's output reader names them
    std::optional<int> charge;         // of the first job's molecule
    std::optional<int> multiplicity;
    std::vector<std::string> symbols;  // the first job's atoms, in order, as written
    // The first job's coordinates, Angstrom, when every atom line gives
    // three numbers (empty otherwise: nothing to check them against).
    std::vector<Vec3> positions;
};

// The geometry of the first job.
struct JobGeometry {
    std::vector<std::string> symbols;  // the element part of each atom's label ("C" of "C12"), as written
    std::vector<Vec3> positions;       // Angstrom, in job-file order
};

// What a job file asks for: the largest processor count and memory of its jobs.
struct JobResources {
    long cpus = 0;             // 0: no processor count given
    long long memory_mib = 0;  // 0: no memory given; rounded up to whole MiB
};

// All that is read back from a job file, in one reading by the program's
// own reader (Program::read_job_file): what its output is checked against
// (collect, scan's check of a folder it writes into), the first job's
// geometry (report's pictures) and what a cluster task must give it
// (submit). The geometry and the resources each come with the problem that
// keeps them from being used instead, naming the line; the facts take what
// they can and never fail.
struct JobDescription {
    JobFileFacts facts;
    std::variant<JobGeometry, Error> geometry = Error{};
    std::variant<JobResources, Error> resources = JobResources{};
};

}  // namespace adductprep

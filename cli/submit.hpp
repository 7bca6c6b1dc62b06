#pragma once
// `adductprep submit [DIR]`: runs the unfinished jobs of a scan folder as one
// Slurm job array. Reads DIR/manifest.csv, keeps the written job files whose
// Gaussian output (<stem>.log beside the job file) is missing or not
// finished, writes DIR/jobs.list and DIR/jobs.sbatch and submits the array
// with sbatch.
#include <string>
#include <vector>

#include "cli/collect.hpp"

namespace adductprep {

// argv[1] is "submit".
int run_submit(int argc, char** argv);

// Job files of `folder` (relative to it, in manifest order, each once) whose
// output (<stem>.log, else <stem>.out, as `collect` reads them) is missing or
// does not hold three normally ended jobs.
struct Selection {
    std::vector<std::string> to_run;
    std::size_t written = 0;  // job files the manifest lists
    std::size_t stale = 0;    // of `to_run`, those whose output is older than the job file
};

}  // namespace adductprep

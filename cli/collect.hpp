#pragma once
// `adductprep collect [DIR]`: reads DIR/manifest.csv and the Gaussian
// outputs beside the job files, writes DIR/affinities.csv and
// DIR/affinities.svg.

#include "formats/exit_status.hpp"

namespace adductprep {

// argv[1] is "collect". Returns the exit status.
int run_collect(int argc, char** argv);

}  // namespace adductprep

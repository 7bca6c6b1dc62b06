#pragma once
// `adductprep collect [DIR]`: reads DIR/manifest.csv and the Gaussian
// outputs beside the job files, writes DIR/affinities.csv and
// DIR/affinities.svg.

namespace adductprep {

inline constexpr int status_bad_manifest = 65;

// argv[1] is "collect". Returns the exit status.
int run_collect(int argc, char** argv);

}  // namespace adductprep

#pragma once
// `adductprep report [DIR]`: reads DIR/manifest.csv, the job files it lists
// and, when collect has run, DIR/affinities.csv and DIR/species.csv; writes
// DIR/report.html, one page that opens anywhere without a network.

namespace adductprep {

// argv[1] is "report". Returns the exit status.
int run_report(int argc, char** argv);

}  // namespace adductprep

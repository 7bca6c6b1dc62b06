#pragma once
// `adductprep scan [options] FILE...`: every site x every group of the
// molecules in XYZ files, the anions and replacements at the acidic sites,
// and the reference jobs, one job file each, with DIR/manifest.csv.

namespace adductprep {

// argv[1] is "scan". Returns the exit status: 0, 2 (usage), 65 (a molecule
// file can not be read), 74 (a file can not be written).
int run_scan(int argc, char** argv);

}  // namespace adductprep

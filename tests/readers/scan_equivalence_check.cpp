// scan_equivalence_check FOLDER XYZ_FILE... [-- SCAN_OPTION...]
// Runs the scan of the XYZ files into FOLDER/out in this process and checks
// every adduct, anion and replacement row against a single-deck run (see
// tests/scan_equivalence.hpp). Prints one line per difference, then the
// (kind, status) pairs met as "met KIND STATUS" and "checked N"; exits 1 on
// any difference, 2 when the scan itself fails.
#include <cstdio>
#include <string>
#include <vector>

#include "scan_equivalence.hpp"

int main(int argc, char** argv) {
    using namespace adductprep::testing;
    if (argc < 3) {
        std::fprintf(stderr, "usage: scan_equivalence_check FOLDER XYZ_FILE... [-- SCAN_OPTION...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<std::string> files, options;
    bool in_options = false;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (!in_options && word == "--") {
            in_options = true;
            continue;
        }
        (in_options ? options : files).push_back(word);
    }
    XyzBlocks blocks;
    for (const std::string& file : files) blocks.merge(xyz_blocks(file));
    const ScanRun scan = scan_in_process(folder, files, options);
    if (scan.status != 0) {
        std::printf("the scan ended with status %d\n", scan.status);
        return 2;
    }
    const EquivalenceReport report = check_scan(folder, scan.rows, blocks);
    for (const std::string& problem : report.problems) std::printf("%s\n", problem.c_str());
    for (const auto& [kind, status] : report.kinds) std::printf("met %s %s\n", kind.c_str(), status.c_str());
    std::printf("checked %zu\n", report.checked);
    return report.problems.empty() ? 0 : 1;
}

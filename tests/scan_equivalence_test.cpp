// The scan against single-deck runs on the example molecules: every heavy
// atom, every member of a symmetry class, every atom bearing a hydrogen, with
// anions, replacements and acid sites everywhere (see scan_equivalence.hpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "scan_equivalence.hpp"

namespace adductprep::testing {
namespace scan_equivalence_test {

TEST(ScanEquivalence, ExamplesEverySiteAndClassMember) {
    std::string pattern = (std::filesystem::temp_directory_path() / "adductprep-scan-equivalence.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // Each example deck's molecule lines, verbatim, as an XYZ file.
    std::vector<std::string> files;
    XyzBlocks blocks;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ADDUCTPREP_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".inp") continue;
        const std::vector<std::string> lines = split_lines(whole_file(entry.path()));
        const std::vector<std::string> molecule(lines.begin(), lines.begin() + 2 + std::stol(lines[0]));
        const std::filesystem::path xyz = folder / (entry.path().stem().string() + ".xyz");
        std::ofstream out(xyz, std::ios::binary);
        for (const std::string& line : molecule) out << line << '\n';
        out.close();
        files.push_back(xyz.string());
        blocks[entry.path().stem().string()] = molecule;
    }
    ASSERT_GT(files.size(), 5u);
    const ScanRun scan = scan_in_process(
        folder, files, {"--sites", "all", "--all-equivalent", "--anions", "--replace", "--acid-sites", "all"});
    ASSERT_EQ(scan.status, 0);
    const EquivalenceReport report = check_scan(folder, scan.rows, blocks);
    for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
    EXPECT_GT(report.checked, 100u);
    EXPECT_TRUE(report.kinds.contains({"adduct", "refused"}) || report.kinds.contains({"anion", "refused"}) ||
                report.kinds.contains({"replacement", "refused"}))
        << "no refusal met: the test would not see one differ";
    std::filesystem::remove_all(folder);
}

}  // namespace scan_equivalence_test
}  // namespace adductprep::testing

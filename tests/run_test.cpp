// Whole runs in-process: the worked formaldehyde example, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/run.hpp"

namespace adductprep {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The proton on the oxygen of formaldehyde, 0.96 Angstrom beyond it on the
// C-O axis. Trailing blanks are spelt out: the "%chk=" lines carry 7 after the
// 18-character name, the empty-looking lines two, the last line three.
const std::string formaldehyde_job =
    " %mem=500MB\n"
    " %nprocshared=           8\n"
    " %chk=formaldehyde_h.chk       \n"
    " # method1 \n"
    "  \n"
    " Vuver Title\n"
    "  \n"
    " 1 1\n"
    "C          0.0000000         0.0000000        -0.5290000\n"
    "O          0.0000000         0.0000000         0.6760000\n"
    "H          0.0000000         0.9350000        -1.1160000\n"
    "H          0.0000000        -0.9350000        -1.1160000\n"
    "H         0.0000000         0.0000000         1.6360000\n"
    "  \n"
    "--Link1--\n"
    " %mem=500MB\n"
    " %nprocshared=           8\n"
    " %chk=formaldehyde_h.chk       \n"
    " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
    " 1) Integral(Grid=UltraFineGrid)\n"
    "  \n"
    " * * F\n"
    "  \n"
    "--Link1--\n"
    " %mem=500MB\n"
    " %nprocshared=           8\n"
    " %chk=formaldehyde_h.chk       \n"
    " # guess=read geom=allcheck method2 scrf=(pcm,solvent=thf)\n"
    "   \n";

TEST(Run, FormaldehydeWorkedExample) {
    const RunResult result = run_on_text(read_file(ADDUCTPREP_TEST_DATA "/fixtures/formaldehyde_h.inp"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files.at("formaldehyde_h.com"), formaldehyde_job);
}

}  // namespace
}  // namespace adductprep

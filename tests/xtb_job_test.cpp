// The xtb command line, its input file and the reading of its real output
// (tests/fixtures/xtb, made with xtb 6.5.1; see the README there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qm/xtb/xtb_job.hpp"
#include "qm/xtb/xtb_output.hpp"

namespace adductprep {
namespace xtb_job_test {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/fixtures/xtb/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

std::vector<XtbAtom> water() {
    return {{"O", {0, 0, 0.1173}}, {"H", {0, 0.7572, -0.4692}}, {"H", {0, -0.7572, -0.4692}}};
}

std::vector<XtbAtom> acetone() {
    return {{"C", {0, 0, 0}},      {"C", {1.5, 0, 0}},     {"C", {-0.75, 1.3, 0}}, {"O", {-0.6, -1.1, 0}},
            {"H", {1.9, 1.0, 0}},  {"H", {1.9, -0.5, 0.9}}, {"H", {1.9, -0.5, -0.9}}, {"H", {-1.8, 1.2, 0}},
            {"H", {-0.4, 1.8, 0.9}}, {"H", {-0.4, 1.8, -0.9}}};
}

TEST(XtbJob, CommandLineCarriesChargeUnpairedElectronsAndSolvent) {
    const std::vector<std::string> expected{"start.xyz", "--opt", "--chrg", "-1", "--uhf", "2", "--alpb", "thf"};
    EXPECT_EQ(xtb_arguments(XtbSettings{}, -1, 2), expected);
    XtbSettings gas;
    gas.solvent.clear();
    const std::vector<std::string> gas_expected{"start.xyz", "--opt", "--chrg", "1", "--uhf", "0"};
    EXPECT_EQ(xtb_arguments(gas, 1, 0), gas_expected);
}

TEST(XtbJob, InputKeepsEveryDigitOfTheCoordinates) {
    const std::vector<XtbAtom> atoms{{"Cl", {0.1, -2.5e-7, 1234.5678901234}}, {"H", {0, 0, 0}}};
    EXPECT_EQ(xtb_input_text(atoms), "2\n\nCl 0.1 -2.5e-07 1234.5678901234\nH 0 0 0\n");
}

TEST(XtbJob, ReadsConvergedEnergyAndGeometry) {
    const XtbResult result = read_xtb_result(fixture("water.out"), fixture("water_xtbopt.xyz"), water());
    ASSERT_EQ(result.end, XtbEnd::converged) << result.reason;
    // "| TOTAL ENERGY               -5.081364111726 Eh   |" in the output.
    EXPECT_EQ(result.energy, -5.081364111726);
    ASSERT_EQ(result.positions.size(), 3u);
    EXPECT_EQ(result.positions[0].z, 0.10323403592376);
    EXPECT_EQ(result.positions[2].y, -0.77570152713787);
}

TEST(XtbJob, AnOptimisationOutOfCyclesIsNotConverged) {
    const XtbResult result =
        read_xtb_result(fixture("acetone_3_cycles.out"), fixture("acetone_3_cycles_xtbopt.xyz"), acetone());
    EXPECT_EQ(result.end, XtbEnd::not_converged);
    EXPECT_EQ(result.energy, -13.542779564067);  // the last TOTAL ENERGY box
    EXPECT_EQ(result.positions.size(), 10u);
}

TEST(XtbJob, AFatalErrorGivesXtbsOwnReason) {
    const std::vector<XtbAtom> pair{{"H", {0, 0, 0}}, {"H", {0, 0, 0}}};
    const XtbResult result = read_xtb_result(fixture("two_atoms_on_one_spot.out"), std::nullopt, pair);
    EXPECT_EQ(result.end, XtbEnd::failed);
    EXPECT_EQ(result.reason,
              "xtb stopped: Some atoms in the start geometry are *very* close; XTB REFUSES TO CONTINUE WITH THIS "
              "CALCULATION!; Found *very* short distance of  0.000E+00 for H1-H2");
}

TEST(XtbJob, AGeometryThatIsNotTheInputsIsRefused) {
    const std::string output = fixture("water.out");
    struct Case {
        const char* geometry;
        const char* reason;
    };
    const Case cases[] = {
        {"3\n\nO 0 0 0\nH 0 1 0\n", "xtbopt.xyz: it ends after 2 of 3 atoms"},
        {"2\n\nO 0 0 0\nH 0 1 0\n", "xtbopt.xyz: line 1 does not give 3 atoms"},
        {"3\n\nO 0 0 0\nO 0 1 0\nH 0 0 1\n", "xtbopt.xyz: line 4 is not atom 2 (H) with three coordinates"},
        {"3\n\nO 0 0 0\nH 0 1 x\nH 0 0 1\n", "xtbopt.xyz: line 4 is not atom 2 (H) with three coordinates"},
    };
    for (const Case& c : cases) {
        const XtbResult result = read_xtb_result(output, std::string(c.geometry), water());
        EXPECT_EQ(result.end, XtbEnd::failed) << c.geometry;
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(result.positions.empty());
    }
    EXPECT_EQ(read_xtb_result(output, std::nullopt, water()).reason,
              "xtb wrote no optimised geometry (xtbopt.xyz)");
    EXPECT_EQ(read_xtb_result("", std::string("3\n\n"), water()).reason, "xtb's output has no total energy");
}

// A flat H3O+ with --ohess: the optimiser keeps the plane, the Hessian
// finds the umbrella mode imaginary and xtb pushes the geometry along it.
TEST(XtbJob, AHessianGivesTheLowestFrequencyTheThermochemistryAndThePushedGeometry) {
    const std::vector<XtbAtom> hydronium{
        {"O", {0, 0, 0}}, {"H", {0.96, 0, 0}}, {"H", {-0.48, 0.831, 0}}, {"H", {-0.48, -0.831, 0}}};
    const std::string output = fixture("hydronium_planar_ohess.out");
    const XtbResult result = read_xtb_result(output, fixture("hydronium_planar_xtbopt.xyz"), hydronium,
                                             fixture("hydronium_planar_xtbhess.xyz"));
    ASSERT_EQ(result.end, XtbEnd::converged) << result.reason;
    EXPECT_EQ(result.energy, -5.084128379297);
    ASSERT_TRUE(result.lowest_frequency && result.enthalpy && result.free_energy);
    EXPECT_EQ(*result.lowest_frequency, -804.53);
    EXPECT_EQ(*result.enthalpy, -5.051448617896);
    EXPECT_EQ(*result.free_energy, -5.072649602700);
    // The optimised geometry is flat; the pushed one has O and the H on
    // opposite sides of the old plane (the umbrella).
    ASSERT_EQ(result.displaced.size(), 4u);
    EXPECT_NEAR(result.positions[0].z, 0.0, 1e-6);
    EXPECT_EQ(result.displaced[0].z, 0.10548899824241);
    for (std::size_t h = 1; h < 4; ++h) EXPECT_LT(result.displaced[h].z, -0.14);
    // The frequencies of the last block, twelve of them (3N), as printed.
    const XtbOutputFacts facts = scan_xtb_output(output);
    ASSERT_EQ(facts.frequencies.size(), 12u);
    EXPECT_EQ(facts.frequencies[6], -804.53);
    EXPECT_EQ(facts.frequencies[11], 3386.05);
    // xtb's second printing of a block may be interrupted by what it found
    // of the symmetry; the values after it belong to the block.
    const XtbOutputFacts interrupted = scan_xtb_output(
        " projected vibrational frequencies (cm-1)\neigval :  -0.00 0.00\nMolecule has no symmetry elements\n"
        "It seems to be the C1 point group\neigval :  -107.70   273.54\n reduced masses (amu)\n");
    EXPECT_EQ(interrupted.frequencies, (std::vector<double>{-0.0, 0.0, -107.70, 273.54}));
    // Without a Hessian none of it.
    const XtbResult plain = read_xtb_result(fixture("water.out"), fixture("water_xtbopt.xyz"), water());
    EXPECT_FALSE(plain.lowest_frequency || plain.enthalpy || plain.free_energy);
    EXPECT_TRUE(plain.displaced.empty());
}

TEST(XtbJob, AHessianIsAskedForWithOhess) {
    XtbSettings settings;
    settings.hessian = true;
    EXPECT_EQ(xtb_arguments(settings, 0, 0)[1], "--ohess");
    // xtb reads an optimisation level as the word after --ohess.
    settings.very_tight = true;
    const std::vector<std::string> tight = xtb_arguments(settings, 0, 0);
    EXPECT_EQ(std::vector<std::string>(tight.begin() + 1, tight.begin() + 4),
              (std::vector<std::string>{"--ohess", "vtight", "--chrg"}));
}

}  // namespace xtb_job_test
}  // namespace adductprep

// Sites with a lone pair to give: the molecules of tests/fixtures/molecules
// (built from SMILES by from_smiles.py, atom numbers in SMILES order, then the
// hydrogens), and the two angle limits probed on either side.
#include "chem/donor_sites.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "workflow/scan_requests.hpp"
#include "formats/xyz_format.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace donor_sites_test {

// Reads the named fixture .xyz under ADDUCTPREP_TEST_DATA. A read error fails the test. If no
// molecule was read, an empty Molecule comes back, so the caller's ASSERT_GE on the atom count
// stops that case.
Molecule fixture_molecule(const std::string& name) {
    std::ifstream in(std::string(ADDUCTPREP_TEST_DATA) + "/fixtures/molecules/" + name + ".xyz");
    std::stringstream text;
    text << in.rdbuf();
    MoleculeFile file = read_xyz(name, text.str());
    EXPECT_FALSE(file.error);
    return file.molecules.empty() ? Molecule{} : file.molecules.front().molecule;
}

// atom is a 1-based atom number in the fixture's order: SMILES atoms first, then the hydrogens.
// why only labels the trace.
struct Case {
    const char* molecule;
    std::int32_t atom;
    DonorVerdict verdict;
    const char* why;
};

TEST(DonorSites, LonePairsWhereAChemistWouldLookForThem) {
    const Case cases[] = {
        {"nitromethane", 2, DonorVerdict::planar_nitrogen, "nitro N: C and two O in a plane"},
        {"nitromethane", 3, DonorVerdict::donor, "a nitro oxygen"},
        {"nitrobenzene", 2, DonorVerdict::planar_nitrogen, "nitro N"},
        {"pyridine_n_oxide", 2, DonorVerdict::planar_nitrogen, "N-oxide N: two ring C and O"},
        {"pyridine_n_oxide", 1, DonorVerdict::donor, "the N-oxide oxygen"},
        {"pyrrole", 4, DonorVerdict::planar_nitrogen, "pyrrole N-H: its pair is in the ring"},
        {"indole", 5, DonorVerdict::planar_nitrogen, "indole N-H"},
        {"caffeine", 2, DonorVerdict::planar_nitrogen, "N-methyl of the imidazole ring"},
        {"caffeine", 9, DonorVerdict::planar_nitrogen, "amide-type N between the carbonyls"},
        {"caffeine", 13, DonorVerdict::planar_nitrogen, "amide-type N"},
        {"caffeine", 4, DonorVerdict::donor, "the imine-type N of the imidazole ring"},
        {"dimethylformamide", 2, DonorVerdict::planar_nitrogen, "amide N"},
        {"dimethylformamide", 5, DonorVerdict::donor, "amide O"},
        {"methyl_azide", 3, DonorVerdict::linear_nitrogen, "azide centre: N-N-N in a line"},
        {"methyl_azide", 2, DonorVerdict::donor, "the bent N bonded to carbon"},
        {"methyl_azide", 4, DonorVerdict::donor, "the terminal N"},
        {"methyl_isocyanide", 2, DonorVerdict::linear_nitrogen, "isonitrile N: C-N-C in a line"},
        {"methyl_isocyanide", 3, DonorVerdict::donor, "isonitrile C: one neighbour, no hydrogen"},
        {"methyl_isocyanide", 1, DonorVerdict::not_a_donor_element, "the methyl carbon"},
        {"carbon_monoxide", 1, DonorVerdict::donor, "CO binds through carbon"},
        {"carbon_monoxide", 2, DonorVerdict::donor, "and its oxygen keeps its pair"},
        {"acetonitrile", 3, DonorVerdict::donor, "nitrile N: one neighbour"},
        {"acetonitrile", 2, DonorVerdict::not_a_donor_element, "nitrile C: two neighbours"},
        {"pyridine", 4, DonorVerdict::donor, "pyridine N: two neighbours at 117 degrees"},
        {"trimethylamine", 2, DonorVerdict::donor, "a pyramidal amine"},
        {"phosphine", 1, DonorVerdict::donor, "phosphorus"},
        {"phosphine", 2, DonorVerdict::hydrogen, "a hydrogen"},
        // Atom numbers in SMILES order: O=S1(=O)CCCC1, O=P(OC)(OC)OC, CS(=O)C.
        {"sulfolane", 2, DonorVerdict::no_lone_pair_left, "sulfone S: two C and two O"},
        {"sulfolane", 1, DonorVerdict::donor, "a sulfone oxygen"},
        {"trimethyl_phosphate", 2, DonorVerdict::no_lone_pair_left, "phosphate P: four O"},
        {"trimethyl_phosphate", 1, DonorVerdict::donor, "the phosphoryl oxygen"},
        {"trimethyl_phosphate", 3, DonorVerdict::donor, "an ester oxygen"},
        {"dimethyl_sulfoxide", 2, DonorVerdict::donor, "sulfoxide S: three neighbours, one lone pair"},
        {"dimethyl_sulfoxide", 3, DonorVerdict::donor, "the sulfoxide oxygen"},
    };
    // Each case reloads its fixture. The ASSERT_GE skips the verdict check when the atom number
    // lies beyond the molecule.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.molecule) + " atom " + std::to_string(c.atom) + ": " + c.why);
        const Molecule m = fixture_molecule(c.molecule);
        ASSERT_GE(atom_count(m), c.atom);
        EXPECT_EQ(donor_site(m, c.atom).verdict, c.verdict);
    }
}

// A nitrogen with three carbons at 1.47 A, each bond at the same angle
// `degrees` from the other two: the bonds lie on a cone about z whose
// half-angle phi has cos^2 phi = (cos(degrees) + 1/2) / (3/2), so the angle
// sum is 3 * degrees.
Molecule pyramid(double degrees) {
    // Three unit bonds at polar angle phi, with azimuths 120 degrees apart, have a mutual dot
    // product of (3 cos^2 phi - 1) / 2; setting that to cos(degrees) gives the formula. For
    // example, 109.47 degrees gives cos^2 phi = (-1/3 + 1/2) / 1.5 = 1/9, so cos phi = 1/3. At 120
    // degrees cos phi is 0 and the carbons lie flat. The root is real only for degrees up to 120.
    const double pi = 3.14159265358979323846;
    const double cos_phi = std::sqrt((std::cos(degrees * pi / 180.0) + 0.5) / 1.5);
    const double sin_phi = std::sqrt(1.0 - cos_phi * cos_phi);
    Molecule m = testing::molecule_of({{"N", {}}});
    for (int k = 0; k < 3; ++k) {
        // The azimuths are 0, 120 and 240 degrees about z. The -cos_phi puts every carbon below
        // the nitrogen, so the nitrogen sits at the apex.
        const double a = 2.0 * pi / 3.0 * k;
        add_atom(m, {'C', ' '}, Vec3{sin_phi * std::cos(a), sin_phi * std::sin(a), -cos_phi} * 1.47);
    }
    return m;
}

// A nitrogen between two carbons at 1.47 A, `degrees` apart.
Molecule bent(double degrees) {
    // The carbons sit at x = plus and minus sin(half) with the same y = cos(half), so each makes
    // half the angle with +y. For example, 170.1 degrees puts them 85.05 degrees to either side.
    const double half = degrees / 2.0 * 3.14159265358979323846 / 180.0;
    Molecule m = testing::molecule_of({{"N", {}}});
    add_atom(m, {'C', ' '}, Vec3{std::sin(half), std::cos(half), 0.0} * 1.47);
    add_atom(m, {'C', ' '}, Vec3{-std::sin(half), std::cos(half), 0.0} * 1.47);
    return m;
}

TEST(DonorSites, TheAngleLimitsAreFiveAndTenDegrees) {
    // For three neighbours, degrees reports the angle sum. The planar cut lies between sums 354.9
    // and 355.2, just under 360 less 5. For two neighbours, degrees reports the single angle, and
    // the linear cut lies between 169.9 and 170.1, near 180 less 10.
    EXPECT_NEAR(donor_site(pyramid(118.3), 1).degrees, 354.9, 1e-9);
    EXPECT_EQ(donor_site(pyramid(118.3), 1).verdict, DonorVerdict::donor);  // sum 354.9
    EXPECT_EQ(donor_site(pyramid(118.4), 1).verdict, DonorVerdict::planar_nitrogen);  // 355.2
    EXPECT_EQ(donor_site(pyramid(110.5), 1).verdict, DonorVerdict::donor);  // trimethylamine-like, 331.5
    EXPECT_NEAR(donor_site(bent(169.9), 1).degrees, 169.9, 1e-9);
    EXPECT_EQ(donor_site(bent(169.9), 1).verdict, DonorVerdict::donor);
    EXPECT_EQ(donor_site(bent(170.1), 1).verdict, DonorVerdict::linear_nitrogen);
    EXPECT_EQ(donor_site(bent(120.0), 1).verdict, DonorVerdict::donor);
}

TEST(DonorSites, AutoSitesFollowTheRule) {
    // Default choices: in nitromethane the carbon (1) is not a donor element and the planar nitro
    // N (2) is left out, so only the oxygens 3 and 4 remain.
    ScanChoices choices;  // --sites auto
    EXPECT_EQ(adduct_sites(fixture_molecule("nitromethane"), choices), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(adduct_sites(fixture_molecule("methyl_isocyanide"), choices), (std::vector<std::int32_t>{3}));
    // Both atoms of carbon monoxide are offered, as the verdict table gives donor for each.
    EXPECT_EQ(adduct_sites(fixture_molecule("carbon_monoxide"), choices), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(adduct_sites(fixture_molecule("pyrrole"), choices).empty());
    // Two solvents: their oxygens alone (O=S1(=O)CCCC1, O=P(OC)(OC)OC).
    EXPECT_EQ(adduct_sites(fixture_molecule("sulfolane"), choices), (std::vector<std::int32_t>{1, 3}));
    // In O=P(OC)(OC)OC, atoms 1, 3, 5 and 7 are the oxygens. P (2) has no lone pair left and the
    // carbons 4, 6 and 8 are not offered.
    EXPECT_EQ(adduct_sites(fixture_molecule("trimethyl_phosphate"), choices), (std::vector<std::int32_t>{1, 3, 5, 7}));
    // all_heavy offers nitromethane's carbon and planar nitrogen as well, but none of the
    // hydrogens numbered 5 to 7.
    choices.sites = SiteChoice::all_heavy;  // --sites all still offers every heavy atom
    EXPECT_EQ(adduct_sites(fixture_molecule("nitromethane"), choices), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// An atom that auto would offer gets an empty note. Otherwise the note names the verdict, and the
// planar case prints its angle sum to one decimal.
TEST(DonorSites, AnAtomAskedForByNumberSaysWhyAutoWouldNotOfferIt) {
    EXPECT_EQ(not_offered_note(fixture_molecule("nitromethane"), 2),
              "not offered by --sites auto: N with three neighbours in a plane (angles sum 360.0 degrees) has no "
              "lone pair to give");
    EXPECT_EQ(not_offered_note(fixture_molecule("nitromethane"), 3), "");
    const std::string azide = not_offered_note(fixture_molecule("methyl_azide"), 3);
    // The prefix is checked with rfind at position 0, because the angle that follows the opening
    // parenthesis depends on the fixture geometry.
    EXPECT_EQ(azide.rfind("not offered by --sites auto: N with two neighbours in a line (", 0), 0u) << azide;
    EXPECT_EQ(not_offered_note(fixture_molecule("methyl_isocyanide"), 1),
              "not offered by --sites auto: a carbon gives a lone pair only with one neighbour and no hydrogen");
    EXPECT_EQ(not_offered_note(fixture_molecule("phosphine"), 2), "not offered by --sites auto: a hydrogen");
    EXPECT_EQ(not_offered_note(fixture_molecule("sulfolane"), 2),
              "not offered by --sites auto: S with 4 neighbours has no lone pair left to give");
    // Phosphine has four atoms, so 9 is no atom at all and the note stays empty.
    EXPECT_EQ(not_offered_note(fixture_molecule("phosphine"), 9), "");  // not an atom: the chemistry refuses it
}

}  // namespace donor_sites_test
}  // namespace adductprep

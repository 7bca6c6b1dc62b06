// Matching each adduct, anion and replacement with its base and acid, the
// arithmetic and the units; the table's text.
#include <gtest/gtest.h>

#include "workflow/affinity_table.hpp"
#include "workflow/reaction_energies.hpp"

namespace adductprep {
namespace {

ManifestRow row(std::string file, std::string molecule, std::string kind, std::string site, std::string group,
                std::string status = "written") {
    ManifestRow r;
    r.file = std::move(file);
    r.molecule = std::move(molecule);
    r.title = r.file;
    r.kind = std::move(kind);
    r.site = std::move(site);
    if (!r.site.empty()) r.site_element = "C";
    r.group = std::move(group);
    r.status = std::move(status);
    return r;
}

SpeciesEnergy ok(double gas, double thf) { return SpeciesEnergy{"ok", "", gas, thf}; }
SpeciesEnergy none(std::string status) { return SpeciesEnergy{std::move(status), "why", 0, 0}; }

// The real BH3 + CO -> BH3CO set (HF/6-31G*, SCF Done lines of the CDA logs):
// E(CO) = -112.737784595, E(BH3) = -26.3723828175, E(BH3CO) = -139.142410953.
// E(CO) + E(BH3) = -139.1101674125, so the affinity is
// -139.1101674125 - (-139.142410953) = 0.0322435405 hartree
// = 0.0322435405 * 2625.4996 = 84.6554026853 kJ/mol = 84.6554026853 / 4.184 = 20.2331268 kcal/mol.
TEST(ReactionEnergies, BoraneAffinityOfCarbonMonoxide) {
    const std::vector<ManifestRow> rows = {row("CO.com", "CO", "base", "", ""), row("BH3.com", "", "acid", "", "BH3"),
                                           row("CO_C1_BH3.com", "CO", "adduct", "1", "BH3")};
    // THF energies made up: -112.8 - 26.4 - (-139.2222435405) = 0.0222435405 hartree.
    const std::vector<SpeciesEnergy> energies = {ok(-112.737784595, -112.8), ok(-26.3723828175, -26.4),
                                                 ok(-139.142410953, -139.2222435405)};
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 1u);
    const Reaction& r = result[0];
    EXPECT_EQ(r.status, "ok");
    EXPECT_NEAR(*r.energy_gas, 0.0322435405, 1e-10);
    EXPECT_NEAR(kj_per_mol(*r.energy_gas), 84.6554026853, 1e-6);
    EXPECT_NEAR(kcal_per_mol(*r.energy_gas), 20.2331268, 1e-6);
    EXPECT_NEAR(*r.energy_thf, 0.0222435405, 1e-10);

    const std::string table = affinity_table_text(result);
    EXPECT_EQ(table.substr(0, 2), "# ");
    EXPECT_NE(table.find("electronic energies"), std::string::npos);
    EXPECT_EQ(table.substr(0, table.find('\n')).find(','), std::string::npos) << "no comma in the comment line";
    EXPECT_NE(table.find("\nCO,CO_C1_BH3.com,adduct,1,C,BH3,-139.1424109530,-139.2222435405,-112.7377845950,"
                         "-112.8000000000,-26.3723828175,-26.4000000000,84.66,20.23,58.40,13.96,,,ok,\n"),
              std::string::npos)
        << table;
    // THF: 0.0222435405 * 2625.4996 = 58.40 kJ/mol = 13.96 kcal/mol.
}

TEST(ReactionEnergies, SignsOfDeprotonationAndReplacement) {
    const std::vector<ManifestRow> rows = {
        row("m.com", "m", "base", "", ""),           row("Li.com", "", "acid", "", "Li"),
        row("m_C1_anion.com", "m", "anion", "1", ""), row("m_C1_Li.com", "m", "replacement", "1", "Li"),
        row("m_C1_H.com", "m", "adduct", "1", "H"),
    };
    const std::vector<SpeciesEnergy> energies = {ok(-10.5, -10.75), ok(-7.25, -7.5), ok(-10.0, -10.5),
                                                 ok(-17.875, -18.5), ok(-10.875, -11.0)};
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 3u);
    // Anion: E(anion) + 0 - E(base) = -10.0 + 10.5 = +0.5 (costs energy); THF -10.5 + 10.75 = 0.25.
    EXPECT_EQ(result[0].kind, "anion");
    EXPECT_EQ(*result[0].energy_gas, 0.5);
    EXPECT_EQ(*result[0].energy_thf, 0.25);
    EXPECT_EQ(kj_per_mol(0.5), 1312.7498);
    // Replacement: -17.875 + 0 - (-10.5) - (-7.25) = -0.125; THF -18.5 + 10.75 + 7.5 = -0.25.
    EXPECT_EQ(*result[1].energy_gas, -0.125);
    EXPECT_EQ(*result[1].energy_thf, -0.25);
    // Proton affinity needs no acid row: E(H+) = 0, so -10.5 + 0 + 10.875 = 0.375.
    EXPECT_EQ(result[2].status, "ok");
    EXPECT_EQ(*result[2].energy_gas, 0.375);
    EXPECT_EQ(*result[2].acid_gas, 0.0);
    // 0.375 hartree = 984.56235 kJ/mol = 235.31604923... kcal/mol.
    const std::string table = affinity_table_text(result);
    EXPECT_NE(table.find(",984.56,235.32,"), std::string::npos) << table;
    EXPECT_NE(table.find(",-328.19,-78.44,"), std::string::npos) << table;  // -0.125 hartree
}

ManifestRow relaxed(ManifestRow r, std::string status, std::string energy) {
    r.relax_status = std::move(status);
    r.relax_energy_hartree = std::move(energy);
    return r;
}

// GFN2-xTB energies of scan --relax (gas phase, xtb 6.5.1): water -5.070544374391,
// H3O+ -5.088191634252; ammonia -4.426243794222, NH4+ -4.494876744704.
// Proton affinities, E(H+) = 0: water 5.088191634252 - 5.070544374391 = 0.017647259861 hartree
// = 46.33 kJ/mol = 11.07 kcal/mol; ammonia 0.068632950482 hartree = 180.20 kJ/mol (180.1958) = 43.07 kcal/mol.
TEST(ReactionEnergies, XtbAffinitiesComeFromTheRelaxationsWithoutGaussianOutputs) {
    const std::vector<ManifestRow> rows = {
        relaxed(row("w.com", "w", "base", "", ""), "converged", "-5.070544374391"),
        relaxed(row("w_O1_H.com", "w", "adduct", "1", "H"), "converged", "-5.088191634252"),
        relaxed(row("a.com", "a", "base", "", ""), "converged", "-4.426243794222"),
        relaxed(row("a_N1_H.com", "a", "adduct", "1", "H"), "moved", "-4.494876744704"),
        relaxed(row("a_N1_Li.com", "a", "adduct", "1", "Li"), "converged", "-4.4"),
        relaxed(row("Li.com", "", "acid", "", "Li"), "failed", ""),
        relaxed(row("a_N1_BH3.com", "a", "adduct", "1", "BH3"), "not converged", "-7.2"),
        relaxed(row("BH3.com", "", "acid", "", "BH3"), "converged", "-2.7"),
    };
    const std::vector<SpeciesEnergy> energies(rows.size(), none("missing output"));
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0].status, "missing output");
    EXPECT_NEAR(*result[0].energy_xtb, 0.017647259861, 1e-12);
    EXPECT_NEAR(*result[1].energy_xtb, 0.068632950482, 1e-12);  // moved: still an energy
    EXPECT_FALSE(result[2].energy_xtb) << "the Li+ relaxation failed";
    EXPECT_FALSE(result[3].energy_xtb) << "a relaxation that did not converge gives no affinity";
    const std::string table = affinity_table_text(result);
    EXPECT_NE(table.find("0.0000000000,0.0000000000,,,,,46.33,11.07,missing output,why\n"), std::string::npos) << table;
    EXPECT_NE(table.find(",180.20,43.07,missing output,"), std::string::npos) << table;
    EXPECT_NE(table.find("xtb_kj_mol,xtb_kcal_mol,status,message\n"), std::string::npos);
}

TEST(ReactionEnergies, MissingReferencesAndUnfinishedJobs) {
    const std::vector<ManifestRow> rows = {
        row("a.com", "a", "base", "", ""),
        row("b.com", "b", "base", "", ""),
        row("BF3.com", "", "acid", "", "BF3", "refused"),
        row("a_C1_BH3.com", "a", "adduct", "1", "BH3"),  // no BH3 acid row
        row("a_C1_BF3.com", "a", "adduct", "1", "BF3"),  // the BF3 acid was refused
        row("c_C1_H.com", "c", "adduct", "1", "H"),      // no base row for c
        row("b_C1_H.com", "b", "adduct", "1", "H"),      // the base b did not finish
        row("a_C2_H.com", "a", "adduct", "2", "H"),      // its own job failed
        row("a_C3_H.com", "a", "adduct", "3", "H", "refused"),  // not listed
    };
    const std::vector<SpeciesEnergy> energies = {ok(-1, -1), none("not finished"), none("ok"), ok(-2, -2),
                                                 ok(-2, -2), ok(-2, -2), ok(-2, -2), none("failed"), none("x")};
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 5u);
    const char* expected[] = {"reference missing", "reference missing", "reference missing", "reference missing",
                              "failed"};
    for (std::size_t i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result[i].status, expected[i]);
        EXPECT_FALSE(result[i].energy_gas);
        EXPECT_FALSE(result[i].energy_thf);
    }
    EXPECT_NE(result[0].message.find("no row for the acid BH3"), std::string::npos) << result[0].message;
    EXPECT_NE(result[1].message.find("refused"), std::string::npos) << result[1].message;
    EXPECT_NE(result[2].message.find("no row for the base c"), std::string::npos) << result[2].message;
    EXPECT_NE(result[3].message.find("b.com: not finished"), std::string::npos) << result[3].message;
    EXPECT_TRUE(result[0].gas);  // its own energy is still shown
    EXPECT_FALSE(result[4].gas);
    const std::string table = affinity_table_text(result);
    EXPECT_NE(table.find("\na,a_C2_H.com,adduct,2,C,H,,,-1.0000000000,-1.0000000000,0.0000000000,0.0000000000,,,,,,,failed,why\n"),
              std::string::npos)
        << table;
}

OutputLog jobs(std::vector<JobOutput> list) { return OutputLog{std::move(list), std::nullopt}; }
JobOutput done(double e) { return JobOutput{JobEnd::normal, e, 10}; }

TEST(ReactionEnergies, EnergiesOfAnOutputComeFromJobsTwoAndThree) {
    const SpeciesEnergy good = species_energy(jobs({done(-1), done(-2), done(-3)}), "x.log");
    EXPECT_EQ(good.status, "ok");
    EXPECT_EQ(good.gas, -2);
    EXPECT_EQ(good.thf, -3);

    const struct {
        OutputLog log;
        const char* status;
        const char* message;
    } cases[] = {
        {jobs({done(-1), done(-2)}), "not finished", "x.log: 2 of 3 jobs ended normally"},
        {jobs({done(-1), done(-2), JobOutput{}}), "not finished", "x.log: 2 of 3 jobs ended normally"},
        {jobs({}), "not finished", "x.log: 0 of 3 jobs ended normally"},
        {jobs({done(-1), JobOutput{JobEnd::failed, -2.0, 5}}), "failed", "x.log: job 2 ended with an error termination"},
        {jobs({done(-1), JobOutput{JobEnd::normal, std::nullopt, 0}, done(-3)}), "unreadable",
         "x.log: job 2 has no 'SCF Done' line"},
        {OutputLog{{done(-1), done(-2), done(-3)}, OutputLogProblem{42, "bad"}}, "unreadable", "x.log line 42: bad"},
    };
    for (const auto& c : cases) {
        const SpeciesEnergy e = species_energy(c.log, "x.log");
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.message, c.message);
    }
}

TEST(ReactionEnergies, ManifestProblems) {
    EXPECT_FALSE(manifest_problem({row("a.com", "a", "base", "", ""), row("", "", "acid", "", "H", "refused")}));
    const struct {
        std::vector<ManifestRow> rows;
        const char* part;
    } cases[] = {
        {{row("a.com", "a", "molecule", "", "")}, "kind 'molecule'"},
        {{row("a.com", "a", "base", "", "", "done")}, "status 'done'"},
        {{row("", "a", "base", "", "")}, "without a file name"},
        {{row("a.com", "a", "base", "", ""), row("b.com", "a", "base", "", "")}, "second base row"},
        {{row("a.com", "", "acid", "", "Li"), row("b.com", "", "acid", "", "Li")}, "second acid row"},
        {{row("a.com", "a", "adduct", "1", "")}, "no group"},
    };
    for (const auto& c : cases) {
        const auto problem = manifest_problem(c.rows);
        ASSERT_TRUE(problem) << c.part;
        EXPECT_NE(problem->find(c.part), std::string::npos) << *problem;
    }
}

TEST(ReactionEnergies, FixedText) {
    EXPECT_EQ(fixed_text(84.655, 2), "84.66");  // 84.655 is stored a little above
    EXPECT_EQ(fixed_text(-0.001, 2), "0.00");
    EXPECT_EQ(fixed_text(-26.3723828175, 10), "-26.3723828175");
    EXPECT_EQ(fixed_text(-1e-12, 10), "0.0000000000");
}

}  // namespace
}  // namespace adductprep

// Matching each adduct, anion and replacement with its base and acid, the
// arithmetic and the units; the table's text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "workflow/affinity_table.hpp"
#include "qm/gaussian/job_file.hpp"
#include "qm/gaussian/program.hpp"
#include "qm/xtb/program.hpp"
#include "workflow/reaction_energies.hpp"

namespace adductprep {
namespace reaction_energies_test {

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

SpeciesEnergy ok(double gas, double thf, std::string method = "b3lyp/6-31g(d)") {
    SpeciesEnergy e = without_energy("ok", "");
    e.gas = gas;
    e.thf = thf;
    e.method_gas = method;
    e.method_thf = "m062x/6-311+g(d,p)";
    return e;
}
SpeciesEnergy none(std::string status) { return without_energy(status, "why"); }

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
    EXPECT_EQ(table.substr(0, table.find('\n')), affinity_header) << "the header is the first line";
    EXPECT_NE(table.find("\nCO,CO_C1_BH3.com,adduct,1,C,BH3,,CO_C1_BH3.com,CO.com,BH3.com,b3lyp/6-31g(d),"
                         "\"m062x/6-311+g(d,p)\",84.66,20.23,58.40,13.96,,,,,,,,,,,,,,,,,,,ok,\n"),
              std::string::npos)
        << table;
    const std::string species = species_table_text(rows, energies);
    EXPECT_EQ(species.substr(0, species.find('\n')), species_header);
    EXPECT_NE(species.find("\nCO_C1_BH3.com,,CO,adduct,1,C,BH3,,,0,b3lyp/6-31g(d),\"m062x/6-311+g(d,p)\","
                           "-139.1424109530,-139.2222435405,,,,,,,,,ok,\n"),
              std::string::npos)
        << species;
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
    EXPECT_EQ(result[2].acid_file, "");
    // 0.375 hartree = 984.56235 kJ/mol = 235.31604923... kcal/mol.
    const std::string table = affinity_table_text(result);
    EXPECT_NE(table.find(",984.56,235.32,"), std::string::npos) << table;
    EXPECT_NE(table.find(",-328.19,-78.44,"), std::string::npos) << table;  // -0.125 hartree
}

SpeciesEnergy with_atoms(SpeciesEnergy e, std::vector<int> atomic_numbers) {
    e.atomic_numbers = std::move(atomic_numbers);
    e.atoms = e.atomic_numbers.size();
    return e;
}

// Every reaction balances, element by element: an adduct's output from
// another molecule than its base (a molecule file rescanned under the same
// name with other atoms) gives no number.
TEST(ReactionEnergies, TheAtomsOfEveryReactionBalance) {
    const std::vector<int> acetone = {6, 6, 6, 8, 1, 1, 1, 1, 1, 1};
    const std::vector<int> ammonia = {7, 1, 1, 1};
    const auto plus = [](std::vector<int> a, std::vector<int> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<ManifestRow> rows = {
        row("mol_base.com", "mol", "base", "", ""),          row("acid_Li.com", "", "acid", "", "Li"),
        row("mol_O4_Li.com", "mol", "adduct", "4", "Li"),    row("mol_N1_Li.com", "mol", "adduct", "1", "Li"),
        row("mol_N1_H.com", "mol", "adduct", "1", "H"),      row("mol_N1_anion.com", "mol", "anion", "1", ""),
        row("mol_N1_Li_replace.com", "mol", "replacement", "1", "Li"),
    };
    const std::vector<SpeciesEnergy> energies = {
        with_atoms(ok(-56.5, -56.6), ammonia),
        with_atoms(ok(-7.25, -7.3), {3}),
        with_atoms(ok(-200.0, -200.1), plus(acetone, {3})),          // acetone's adduct against ammonia
        with_atoms(ok(-63.875, -63.9), plus(ammonia, {3})),
        with_atoms(ok(-56.875, -56.9), plus(ammonia, {1})),
        with_atoms(ok(-56.0, -56.1), {7, 1, 1}),
        with_atoms(ok(-63.25, -63.3), {7, 1, 1, 3}),
    };
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0].status, "mismatch");
    EXPECT_EQ(result[0].message,
              "the atoms do not balance: the adduct mol_O4_Li.com has C3 H6 Li O, the base mol_base.com has H3 N, "
              "the acid acid_Li.com has Li");
    EXPECT_FALSE(result[0].energy_gas);
    for (std::size_t i = 1; i < result.size(); ++i) {
        SCOPED_TRACE(result[i].file);
        EXPECT_EQ(result[i].status, "ok") << result[i].message;
    }
    // One hydrogen too many in the anion: it does not balance either.
    std::vector<SpeciesEnergy> wrong = energies;
    wrong[5] = with_atoms(ok(-56.0, -56.1), ammonia);
    EXPECT_EQ(reactions(rows, wrong)[3].status, "mismatch");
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
    EXPECT_NE(table.find(",,,,,,,,,,46.33,11.07,,,,,converged,,,,missing output,why\n"), std::string::npos) << table;  // no Gaussian numbers
    EXPECT_NE(table.find(",180.20,43.07,,,,,moved,,,,missing output,"), std::string::npos) << table;
    EXPECT_NE(table.find("best_by,status,message\n"), std::string::npos);
}

ManifestRow with_thermochemistry(ManifestRow r, std::string enthalpy, std::string gibbs) {
    r.relax_enthalpy_hartree = std::move(enthalpy);
    r.relax_gibbs_hartree = std::move(gibbs);
    return r;
}

// xtb's enthalpies and free energies give the affinity as enthalpy and
// free energy, the free proton at its translational values (298.15 K, 1 atm).
TEST(ReactionEnergies, XtbEnthalpiesAndFreeEnergiesCountTheFreeProton) {
    const std::vector<ManifestRow> rows = {
        with_thermochemistry(relaxed(row("w.com", "w", "base", "", ""), "converged", "-5.07"), "-5.05", "-5.07"),
        with_thermochemistry(relaxed(row("w_O1_H.com", "w", "adduct", "1", "H"), "converged", "-5.09"), "-5.06", "-5.08"),
        with_thermochemistry(relaxed(row("w_O1_anion.com", "w", "anion", "1", "H"), "converged", "-4.50"), "-4.49", "-4.51"),
        with_thermochemistry(relaxed(row("BF3.com", "", "acid", "", "BF3"), "converged", "-15.6"), "-15.59", "-15.62"),
        with_thermochemistry(relaxed(row("w_O1_BF3.com", "w", "adduct", "1", "BF3"), "converged", "-20.7"), "-20.65", "-20.69"),
    };
    const std::vector<SpeciesEnergy> energies(rows.size(), none("missing output"));
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 3u);
    const double h = proton_enthalpy(298.15), g = proton_gibbs(298.15, 1.0);
    EXPECT_DOUBLE_EQ(*result[0].enthalpy_xtb, (-5.05 + h) - -5.06);
    EXPECT_DOUBLE_EQ(*result[0].gibbs_xtb, (-5.07 + g) - -5.08);
    EXPECT_DOUBLE_EQ(*result[1].enthalpy_xtb, (-4.49 + h) - -5.05);  // the anion releases a proton
    EXPECT_DOUBLE_EQ(*result[2].enthalpy_xtb, (-5.05 + -15.59) - -20.65);
    EXPECT_DOUBLE_EQ(*result[2].gibbs_xtb, (-5.07 + -15.62) - -20.69);
    EXPECT_EQ(result[2].relax_status, "converged");
}

// Without the program's numbers the best row and the order come from xtb's
// enthalpy (else its energy); a row that relaxed into another's minimum is
// ranked there, never best.
TEST(ReactionEnergies, XtbNumbersRankWhenTheProgramHasNone) {
    const auto reaction = [](std::string site, std::string group, std::optional<double> gas, std::optional<double> h,
                             std::optional<double> e, std::string same_as = "") {
        Reaction r;
        r.molecule = "m";
        r.kind = "adduct";
        r.site = std::move(site);
        r.group = std::move(group);
        r.energy_gas = gas;
        r.enthalpy_xtb = h;
        r.energy_xtb = e;
        r.same_as = std::move(same_as);
        return r;
    };
    std::vector<Reaction> table = {
        reaction("1", "Li", std::nullopt, 0.05, 0.07),
        reaction("2", "Li", std::nullopt, 0.08, 0.06),       // larger enthalpy affinity: best, though its energy is smaller
        reaction("3", "Li", std::nullopt, 0.09, 0.09, "m_O2_Li.com"),  // O2's minimum: not ranked
        reaction("1", "H", std::nullopt, std::nullopt, 0.20),
        reaction("2", "H", std::nullopt, std::nullopt, 0.30),
        reaction("1", "BF3", 0.01, 0.5, 0.5),                // the program's number decides
        reaction("2", "BF3", 0.02, 0.1, 0.1),
    };
    rank_reactions(table);
    std::vector<std::string> order;
    for (const Reaction& r : table) {
        std::string entry = r.group;
        entry += r.site;
        if (r.best) entry += '*';
        entry += ' ';
        entry += r.best_by;
        order.push_back(entry);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"H2* xtb energy", "H1 xtb energy", "Li2* xtb enthalpy",
                                               "Li1 xtb enthalpy", "Li3 xtb enthalpy", "BF32* electronic gas",
                                               "BF31 electronic gas"}));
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
    const std::string table = affinity_table_text(result);
    EXPECT_NE(table.find("\na,a_C2_H.com,adduct,2,C,H,,a_C2_H.com,a.com,,,,,,,,,,,,,,,,,,,,,,,,,,failed,why\n"),
              std::string::npos)
        << table;
    // Species keep their own energies in species.csv, whatever their reactions lack.
    const std::string species = species_table_text(rows, energies);
    EXPECT_NE(species.find("\na_C1_BH3.com,,a,adduct,1,C,BH3,,,0,b3lyp/6-31g(d),\"m062x/6-311+g(d,p)\",-2.0000000000,"
                           "-2.0000000000,"),
              std::string::npos)
        << species;
    EXPECT_NE(species.find("\na_C2_H.com,,a,adduct,2,C,H,,,,,,,,,,,,,,,,failed,why\n"), std::string::npos) << species;
    EXPECT_EQ(species.find("a_C3_H.com"), std::string::npos) << "refused rows have no species";
}

OutputLog jobs(std::vector<JobOutput> list) { return OutputLog{std::move(list), std::nullopt}; }
JobOutput done(double e) {
    JobOutput job;
    job.end = JobEnd::normal;
    job.scf_energy = e;
    job.scf_line = 10;
    return job;
}
JobOutput with_end(JobEnd end, std::optional<double> e) {
    JobOutput job = done(0);
    job.end = end;
    job.scf_energy = e;
    return job;
}

TEST(ReactionEnergies, EnergiesOfAnOutputComeFromJobsTwoAndThree) {
    const SpeciesEnergy good = species_energy(jobs({done(-1), done(-2), done(-3)}), "x.log", gaussian_program);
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
        {jobs({done(-1), with_end(JobEnd::failed, -2.0)}), "failed", "x.log: job 2 ended with an error termination"},
        {jobs({done(-1), with_end(JobEnd::normal, std::nullopt), done(-3)}), "unreadable",
         "x.log: job 2 has no 'SCF Done' line"},
        {OutputLog{{done(-1), done(-2), done(-3)}, Error{42, "bad"}}, "unreadable", "x.log line 42: bad"},
    };
    for (const auto& c : cases) {
        const SpeciesEnergy e = species_energy(c.log, "x.log", gaussian_program);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.message, c.message);
    }
}

// A program of one job: the plan names it for both energies, and a shorter
// output than the plan's is unfinished, never read past its end.
TEST(ReactionEnergies, OneJobProgramTakesBothEnergiesFromItsJob) {
    JobOutput only = done(-5.25);
    only.method = "gfn2-xtb";
    const SpeciesEnergy e = species_energy(jobs({only}), "x.out", xtb_job_program);
    EXPECT_EQ(e.status, "ok");
    EXPECT_EQ(e.gas, -5.25);
    EXPECT_EQ(e.thf, -5.25);
    EXPECT_EQ(e.method_thf, "gfn2-xtb");
    EXPECT_FALSE(e.enthalpy_gas);
    EXPECT_EQ(species_energy(jobs({}), "x.out", xtb_job_program).message, "x.out: 0 of 1 jobs ended normally");
    EXPECT_EQ(species_energy(jobs({only}), "x.log", gaussian_program).message, "x.log: 1 of 3 jobs ended normally");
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

std::string real_log(const std::string& name) {
    const std::string path = std::string(ADDUCTPREP_SOURCE_DIR) + "/tests/data/gaussian-logs/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "missing " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string three_times(const std::string& name) {
    const std::string text = real_log(name);
    return text + text + text;
}

// A job file as the scan writes it, with method1 and method2 replaced.
// The input orientation of CDA-BH3CO-sp.log (B H H H C O), as a job file
// holding that geometry writes it (seven decimals).
const std::vector<std::string> bh3co_lines = {
    "     0.0645670        -0.0278960         0.0136390", "     0.0311670        -0.0231730         1.2160420",
    "     1.1634750         0.0525090        -0.4681790", "    -0.6677850        -0.8242430        -0.5122490",
    "    -0.6118700         1.4018290        -0.3755260", "    -1.0725790         2.3740820        -0.6407470"};

// A job file of `symbols`; the atoms of BH3-CO in the real output's
// geometry (`moved`: the first atom off by that much in x), other lists at
// the origin.
std::string job_text(const std::string& charge_line, const std::vector<std::string>& symbols,
                     const std::string& method1 = "HF/6-31G*", const std::string& method2 = "HF/6-31G*",
                     const std::string& first_x = "     0.0645670") {
    std::string text = " %mem=500MB\n %nprocshared=           8\n %chk=x.chk\n # " + method1 +
                       " \n  \n Vuver Title\n  \n " + charge_line + "\n";
    const bool bh3co = symbols == std::vector<std::string>{"B", "H", "H", "H", "C", "O"};
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const std::string& s = symbols[i];
        std::string xyz = bh3co ? bh3co_lines[i] : "          0.0000000         0.0000000         0.0000000";
        if (bh3co && i == 0) xyz = first_x + xyz.substr(14);
        text += s + (s.size() == 1 ? " " : "") + xyz + "\n";
    }
    text += "  \n--Link1--\n %mem=500MB\n %nprocshared=           8\n %chk=x.chk\n"
            " # guess=read geom=allcheck " + method1 + " opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
            " 1) Integral(Grid=UltraFineGrid)\n  \n * * F\n  \n--Link1--\n %mem=500MB\n %nprocshared=           8\n"
            " %chk=x.chk\n # guess=read geom=allcheck " + method2 + " scrf=(pcm,solvent=thf)\n  \n";
    return text;
}

ManifestRow neutral(ManifestRow r) {
    r.charge = "0";
    r.multiplicity = "1";
    return r;
}

TEST(ReactionEnergies, JobFileReadBack) {
    const JobFileFacts facts =
        read_job_file(job_text("-1 1", {"C", "Cl", "B", "H"}, "B3LYP/6-31+G(d)", "M062X/6-311+G(d,p)")).facts;
    EXPECT_EQ(facts.charge, -1);
    EXPECT_EQ(facts.multiplicity, 1);
    EXPECT_EQ(facts.symbols, (std::vector<std::string>{"C", "Cl", "B", "H"}));
    EXPECT_EQ(facts.methods, (std::vector<std::string>{"b3lyp/6-31+g(d)", "b3lyp/6-31+g(d)", "m062x/6-311+g(d,p)"}));
}

// The BH3-CO adduct's real output (B H H H C O, 0 1, HF/6-31G*) against job
// files and manifest rows that differ from it in one thing each.
TEST(ReactionEnergies, AnOutputIsCheckedAgainstItsJob) {
    const OutputLog adduct = read_output_log(three_times("CDA-BH3CO-sp.log"));
    const OutputLog water = read_output_log(three_times("basicGaussian16-water_hf_solvent_pcm.log"));
    const std::vector<std::string> bh3co = {"B", "H", "H", "H", "C", "O"};
    const ManifestRow row_ok = neutral(row("CO_C1_BH3.com", "CO", "adduct", "1", "BH3"));
    ManifestRow row_cation = row_ok;
    row_cation.charge = "1";
    EXPECT_FALSE(output_mismatch(adduct, read_job_file(job_text("0 1", bh3co)).facts, row_ok, "a.log"));
    // Within what six printed decimals can tell apart.
    const JobFileFacts printed =
        read_job_file(job_text("0 1", bh3co, "HF/6-31G*", "HF/6-31G*", "     0.0645674")).facts;
    EXPECT_FALSE(output_mismatch(adduct, printed, row_ok, "a.log"));
    EXPECT_EQ(read_job_file(job_text("0 1", bh3co)).facts.positions.size(), 6u);
    EXPECT_EQ(adduct.jobs[0].input_positions.size(), 6u);
    const struct {
        const OutputLog* log;
        std::string job;
        const ManifestRow* row;
        const char* message;
    } cases[] = {
        {&water, job_text("0 1", bh3co), &row_ok, "w.log: output has 3 atoms (O H H), the job 6 (B H H H C O)"},
        {&adduct, job_text("0 1", {"C", "O", "B", "H", "H", "H"}), &row_ok,
         "w.log: atom 1 is B in the output, C in the job (B H H H C O against C O B H H H)"},
        {&adduct, job_text("1 1", bh3co), &row_ok, "w.log: output has charge and multiplicity 0 1, the job file 1 1"},
        {&adduct, job_text("0 1", bh3co), &row_cation, "w.log: output has charge and multiplicity 0 1, the manifest row 1 1"},
        {&adduct, job_text("0 1", bh3co, "B3LYP/6-31G(d)"), &row_ok,
         "w.log: job 1 ran hf/6-31g*, the job file asks for b3lyp/6-31g(d)"},
        {&adduct, job_text("0 1", bh3co, "HF/6-31G*", "M062X/6-311+G(d,p)"), &row_ok,
         "w.log: job 3 ran hf/6-31g*, the job file asks for m062x/6-311+g(d,p)"},
        // The output of a sibling job: the same atoms, started elsewhere.
        {&adduct, job_text("0 1", bh3co, "HF/6-31G*", "HF/6-31G*", "     0.1645670"), &row_ok,
         "w.log: job 1 did not start from the job file's geometry: atom 1 (B) is at 0.064567 -0.027896 "
         "0.013639 in the output, 0.164567 -0.027896 0.013639 in CO_C1_BH3.com"},
    };
    for (const auto& c : cases) {
        const auto mismatch = output_mismatch(*c.log, read_job_file(c.job).facts, *c.row, "w.log");
        ASSERT_TRUE(mismatch) << c.message;
        EXPECT_EQ(*mismatch, c.message);
    }
}

// H = E + thermal correction to enthalpy, G = E + thermal correction to Gibbs
// free energy, the corrections of the job that ran frequencies.
TEST(ReactionEnergies, EnthalpyAndFreeEnergyOfTheFrequencyRuns) {
    // Every job a frequency run: job 2's corrections for gas, job 3's for THF.
    // G = -382.308266602 + 0.143352 = -382.164914602 (Gaussian prints -382.164915).
    const SpeciesEnergy g16 = species_energy(read_output_log(three_times("basicGaussian16-dvb_ir.out")), "d.log", gaussian_program);
    ASSERT_EQ(g16.status, "ok");
    EXPECT_NEAR(*g16.gibbs_gas, -382.164915, 5e-7);
    EXPECT_NEAR(*g16.enthalpy_gas, -382.121307, 5e-7);
    EXPECT_EQ(*g16.gibbs_gas, -382.308266602 + 0.143352);
    EXPECT_EQ(*g16.enthalpy_thf, -382.308266602 + 0.186960);
    EXPECT_EQ(g16.thermal_job_gas, 2);
    EXPECT_EQ(g16.thermal_job_thf, 3);
    EXPECT_EQ(g16.temperature, 298.15);
    EXPECT_EQ(g16.pressure, 1.0);
    const SpeciesEnergy g09 = species_energy(read_output_log(three_times("basicGaussian09-dvb_ir.out")), "d.log", gaussian_program);
    EXPECT_EQ(*g09.gibbs_gas, -382.308266580 + 0.143335);
    EXPECT_EQ(*g09.enthalpy_gas, -382.308266580 + 0.186976);

    // The usual set-up: frequencies in job 1 only. Job 2 here is the real
    // optimisation (last SCF Done -382.308266602), job 3 the frequency run's
    // output again; the gas column takes job 1's corrections on job 2's
    // energy, and so does THF, as job 3 has its own.
    const std::string ir = real_log("basicGaussian16-dvb_ir.out");
    const std::string gopt = real_log("basicGaussian16-dvb_gopt.out");
    const SpeciesEnergy first = species_energy(read_output_log(ir + gopt + gopt), "d.log", gaussian_program);
    ASSERT_EQ(first.status, "ok");
    EXPECT_EQ(first.thermal_job_gas, 1);
    EXPECT_EQ(first.thermal_job_thf, 1);
    EXPECT_EQ(*first.enthalpy_gas, -382.308266602 + 0.186960);
    EXPECT_EQ(*first.gibbs_thf, -382.308266602 + 0.143352);

    // No frequencies anywhere: electronic energies only.
    const SpeciesEnergy none_here = species_energy(read_output_log(gopt + gopt + gopt), "d.log", gaussian_program);
    EXPECT_FALSE(none_here.enthalpy_gas);
    EXPECT_FALSE(none_here.gibbs_thf);
    EXPECT_EQ(none_here.thermal_job_gas, 0);
}

// A free proton: H = 5/2 RT = 2.5 * 8.314462618 * 298.15 J/mol = 6.1974
// kJ/mol. Sackur-Tetrode, worked separately (Python, CODATA 2018 constants,
// proton mass 1.67262192369e-27 kg): S = 108.836 J/(mol K) at 1 atm, so
// G = 6.1974 - 298.15 * 0.108836 = -26.252 kJ/mol. At 1 bar S is R ln
// 1.01325 higher, 108.945 J/(mol K), and G = -26.285 kJ/mol = -6.28 kcal/mol,
// the gas-phase proton of the proton-solvation literature.
TEST(ReactionEnergies, FreeProton) {
    EXPECT_NEAR(kj_per_mol(proton_enthalpy(298.15)), 6.1974, 1e-4);
    EXPECT_NEAR(kj_per_mol(proton_gibbs(298.15, 1.0)), -26.252, 1e-3);
    EXPECT_NEAR(kcal_per_mol(proton_gibbs(298.15, 100000.0 / 101325.0)), -6.28, 0.005);
    // Higher pressure, less entropy: RT ln 10 = 5.708 kJ/mol more at 10 atm.
    EXPECT_NEAR(kj_per_mol(proton_gibbs(298.15, 10.0) - proton_gibbs(298.15, 1.0)), 5.708, 1e-3);
}

// A lone atom, from the gas-phase entropy tables of NIST-JANAF (4th ed.,
// 1998): Li(g) S = 138.782 J/(mol K) at 298.15 K and 1 bar, which holds
// R ln 2 = 5.763 of its doublet ground state; Li+ (a singlet) keeps the
// 133.019 of translation, 132.910 at 1 atm (R ln 1.01325 = 0.109 less).
// Ne(g): 146.328 J/(mol K) at 1 bar, a singlet.
TEST(ReactionEnergies, LoneAtomTranslationAndSpin) {
    const double kelvin = 298.15, bar = 100000.0 / 101325.0, energy = -7.25;
    const auto entropy = [&](const AtomThermochemistry& t) {
        return (t.enthalpy - t.free_energy) * kj_per_mol_per_hartree * 1000 / kelvin;
    };
    const auto lithium_cation = lone_atom_thermochemistry(3, 1, energy, kelvin, 1.0);
    ASSERT_TRUE(lithium_cation.has_value());
    EXPECT_NEAR(lithium_cation->enthalpy - energy, proton_enthalpy(kelvin), 1e-15);
    EXPECT_NEAR(entropy(*lithium_cation), 132.910, 0.02);
    EXPECT_NEAR(entropy(*lone_atom_thermochemistry(3, 2, energy, kelvin, bar)), 138.782, 0.02);
    EXPECT_NEAR(entropy(*lone_atom_thermochemistry(10, 1, 0.0, kelvin, bar)), 146.328, 0.02);
    EXPECT_FALSE(lone_atom_thermochemistry(43, 1, 0.0, kelvin, 1.0).has_value());  // Tc: no standard weight
    EXPECT_FALSE(lone_atom_thermochemistry(92, 1, 0.0, kelvin, 1.0).has_value());  // beyond the table
}

SpeciesEnergy thermo(double gas, double h, double g, double kelvin = 298.15) {
    SpeciesEnergy e = ok(gas, gas - 0.01);
    e.enthalpy_gas = gas + h;
    e.gibbs_gas = gas + g;
    e.enthalpy_thf = gas - 0.01 + h;
    e.gibbs_thf = gas - 0.01 + g;
    e.temperature = kelvin;
    e.pressure = 1.0;
    return e;
}

TEST(ReactionEnergies, EnthalpyAndFreeEnergyOfReactions) {
    const std::vector<ManifestRow> rows = {
        row("m.com", "m", "base", "", ""),          row("BF3.com", "", "acid", "", "BF3"),
        row("m_O1_BF3.com", "m", "adduct", "1", "BF3"), row("m_O1_anion.com", "m", "anion", "1", ""),
        row("m_O1_H.com", "m", "adduct", "1", "H"),
    };
    const std::vector<SpeciesEnergy> energies = {thermo(-100.0, 0.10, 0.07), thermo(-324.0, 0.02, -0.01),
                                                 thermo(-424.05, 0.125, 0.08), thermo(-99.5, 0.09, 0.06),
                                                 thermo(-100.4, 0.11, 0.08)};
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 3u);
    // Adduct: H = (-99.9) + (-323.98) - (-423.925) = 0.045; G = -99.93 - 324.01 + 423.97 = 0.03.
    EXPECT_NEAR(*result[0].energy_gas, 0.05, 1e-12);
    EXPECT_NEAR(*result[0].enthalpy_gas, 0.045, 1e-12);
    EXPECT_NEAR(*result[0].gibbs_gas, 0.03, 1e-12);
    // THF energies are 0.01 lower for every species: -100.01 - 324.01 + 424.06 = 0.04, G 0.02.
    EXPECT_NEAR(*result[0].energy_thf, 0.04, 1e-12);
    EXPECT_NEAR(*result[0].gibbs_thf, 0.02, 1e-12);
    // Anion: H = -99.41 + H(H+) - (-99.9) = 0.49 + H(H+); G = -99.44 + G(H+) + 99.93.
    EXPECT_NEAR(*result[1].enthalpy_gas, 0.49 + proton_enthalpy(298.15), 1e-12);
    EXPECT_NEAR(*result[1].gibbs_gas, 0.49 + proton_gibbs(298.15, 1), 1e-12);
    // Proton affinity: H(base) + H(H+) - H(adduct) = -99.9 + H(H+) + 100.29.
    EXPECT_NEAR(*result[2].enthalpy_gas, 0.39 + proton_enthalpy(298.15), 1e-12);

    // One species at another temperature: no H or G, and a message saying why.
    std::vector<SpeciesEnergy> warm = energies;
    warm[1] = thermo(-324.0, 0.02, -0.01, 310.0);
    const auto mixed = reactions(rows, warm);
    EXPECT_EQ(mixed[0].status, "ok");
    EXPECT_TRUE(mixed[0].energy_gas);
    EXPECT_FALSE(mixed[0].enthalpy_gas);
    EXPECT_FALSE(mixed[0].gibbs_thf);
    EXPECT_NE(mixed[0].message.find("different temperatures"), std::string::npos) << mixed[0].message;
    // One species without frequencies: electronic only.
    std::vector<SpeciesEnergy> plain = energies;
    plain[0] = ok(-100.0, -100.01);
    EXPECT_FALSE(reactions(rows, plain)[0].gibbs_gas);
    EXPECT_TRUE(reactions(rows, plain)[0].energy_gas);
}

TEST(ReactionEnergies, SpeciesOfAReactionShareTheMethodOfEachColumn) {
    const std::vector<ManifestRow> rows = {row("m.com", "m", "base", "", ""), row("Li.com", "", "acid", "", "Li"),
                                           row("m_O1_Li.com", "m", "adduct", "1", "Li")};
    const std::vector<SpeciesEnergy> energies = {ok(-1, -1), ok(-7, -7, "hf/6-31g*"), ok(-8.1, -8.1)};
    const auto result = reactions(rows, energies);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].status, "mismatch");
    EXPECT_EQ(result[0].message, "the gas column mixes methods: the adduct m_O1_Li.com used b3lyp/6-31g(d), "
                                 "the acid Li.com hf/6-31g*");
    EXPECT_FALSE(result[0].energy_gas);
    EXPECT_FALSE(result[0].energy_thf);
}

Reaction ranked(std::string molecule, std::string kind, std::string group, std::string site,
                std::optional<double> kj) {
    Reaction r;
    r.molecule = std::move(molecule);
    r.kind = std::move(kind);
    r.group = std::move(group);
    r.site = std::move(site);
    if (kj) r.energy_gas = *kj / kj_per_mol_per_hartree;
    return r;
}

TEST(ReactionEnergies, BestSitesAndOrder) {
    std::vector<Reaction> table = {
        ranked("b", "adduct", "H", "1", 800.0),
        ranked("a", "anion", "", "4", 1500.0),
        ranked("a", "adduct", "BF3", "3", 90.0),
        ranked("a", "adduct", "H", "5", 850.001),   // prints as 850.00: ties with site 2
        ranked("a", "adduct", "H", "2", 850.0),
        ranked("a", "adduct", "H", "1", std::nullopt),
        ranked("a", "anion", "", "6", 1400.0),      // the smaller deprotonation energy is best
        ranked("a", "replacement", "Li", "6", -20.0),
        ranked("a", "replacement", "Li", "4", -35.0),
        ranked("a", "adduct", "H", "10", 851.0),
    };
    rank_reactions(table);
    const std::vector<std::string> expected = {"a adduct H 10 yes", "a adduct H 2 ",   "a adduct H 5 ",
                                               "a adduct H 1 ",     "a adduct BF3 3 yes", "a anion  6 yes",
                                               "a anion  4 ",       "a replacement Li 4 yes",
                                               "a replacement Li 6 ", "b adduct H 1 yes"};
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].molecule + " " + table[i].kind + " " + table[i].group + " " + table[i].site + " " +
                      (table[i].best ? "yes" : ""),
                  expected[i]);
    // A tie as printed goes to the lower site number.
    std::vector<Reaction> tie = {ranked("a", "adduct", "H", "5", 850.001), ranked("a", "adduct", "H", "2", 850.0)};
    rank_reactions(tie);
    EXPECT_EQ(tie[0].site, "2");
    EXPECT_TRUE(tie[0].best);
    EXPECT_FALSE(tie[1].best);
}

}  // namespace reaction_energies_test
}  // namespace adductprep

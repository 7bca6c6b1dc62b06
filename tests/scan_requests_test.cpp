// What a scan asks for: sites, names, titles, the message text of a refusal,
// the XYZ reading and the isolated acids.
#include "workflow/scan_requests.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "chem/adduct_lengths.hpp"
#include "chem/reference_jobs.hpp"
#include "qm/gaussian/job_file.hpp"
#include "chemistry_support.hpp"

namespace adductprep {
namespace scan_requests_test {

using testing::molecule_of;

// Acetic acid: C1 methyl carbon, C2 carboxyl carbon, O3 carbonyl, O4
// hydroxyl with H5, methyl hydrogens 6 to 8.
Molecule acetic_acid() {
    return molecule_of({{"C", {0.0, 0.0, 0.0}},   {"C", {1.5, 0.0, 0.0}},    {"O", {2.1, 1.05, 0.0}},
                        {"O", {2.15, -1.15, 0.0}}, {"H", {3.1, -1.1, 0.0}},   {"H", {-0.36, 1.03, 0.0}},
                        {"H", {-0.36, -0.5, 0.9}}, {"H", {-0.36, -0.5, -0.9}}});
}

std::vector<std::string> names_of(const std::vector<ScanJob>& jobs) {
    std::vector<std::string> names;
    for (const ScanJob& job : jobs) names.push_back(job.name);
    return names;
}

TEST(ScanRequests, AceticAcidJobsInOrderWithRunModesAndTitles) {
    ScanChoices choices;
    choices.groups = {Group::H, Group::BF3};
    choices.anions = true;
    choices.replacements = true;
    const auto jobs = molecule_jobs(acetic_acid(), "acetic", "acetic acid", choices, true, gaussian_title_text);
    EXPECT_EQ(names_of(jobs), (std::vector<std::string>{"acetic_base", "acetic_O3_H", "acetic_O3_BF3", "acetic_O4_H",
                                                         "acetic_O4_BF3", "acetic_O4_anion", "acetic_O4_BF3_replace"}));
    EXPECT_EQ(jobs[2].title, "acetic acid - BF3 on O3");
    EXPECT_EQ(jobs[2].request.run_mode, 0);
    EXPECT_EQ(jobs[5].request.run_mode, 1);
    EXPECT_EQ(jobs[5].request.removal_atom, 4);
    EXPECT_EQ(jobs[6].request.run_mode, 2);
    EXPECT_EQ(jobs[6].request.removal_atom, 4);
    EXPECT_EQ(jobs[6].request.site_atom, 4);
    EXPECT_TRUE(jobs[6].request.bare_sites);
    EXPECT_EQ(jobs[0].kind, JobKind::base);
}

TEST(ScanRequests, SiteChoices) {
    const Molecule m = acetic_acid();
    ScanChoices choices;
    EXPECT_EQ(adduct_sites(m, choices), (std::vector<std::int32_t>{3, 4}));
    choices.sites = SiteChoice::all_heavy;
    EXPECT_EQ(adduct_sites(m, choices), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Only the hydroxyl oxygen bears a hydrogen; with all, the methyl carbon too.
    EXPECT_EQ(acid_sites(m, choices), (std::vector<std::int32_t>{4}));
    choices.all_acid_sites = true;
    EXPECT_EQ(acid_sites(m, choices), (std::vector<std::int32_t>{1, 4}));
}

TEST(ScanRequests, OneSitePerClassUnlessAllEquivalent) {
    // Classes of five atoms: 1 and 3 alike, 2 and 5 alike, 4 alone.
    const std::vector<std::int32_t> classes = {0, 1, 0, 2, 1};
    const auto one = one_site_per_class({5, 3, 2, 1, 9}, classes, false);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0].site, 1);
    EXPECT_EQ(one[0].equivalent, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(one[1].site, 2);
    EXPECT_EQ(one[1].equivalent, (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(one[2].site, 9);  // not an atom: left for the chemistry to refuse
    const auto each = one_site_per_class({5, 2}, classes, true);
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[1].equivalent, (std::vector<std::int32_t>{5, 2}));
}

TEST(ScanRequests, StemsAndCheckpointFields) {
    EXPECT_EQ(molecule_stem("data/pyridine.xyz", 1, 1), "pyridine");
    EXPECT_EQ(molecule_stem("set.v2.xyz", 3, 12), "set.v2_3");
    EXPECT_EQ(molecule_stem("-", 1, 1), "stdin");
    EXPECT_EQ(molecule_stem(".hidden", 1, 1), ".hidden");
    EXPECT_EQ(gaussian_checkpoint_field("pyridine_N1_BF3"), "pyridine_N1_BF3.chk      ");  // 25 columns
    EXPECT_EQ(gaussian_checkpoint_field("a_rather_long_molecule_name_N12_BF3"), "a_rather_long_molecule_name_N12_BF3.chk");
}

TEST(ScanRequests, NamesMadeSafeForFileNames) {
    const struct {
        std::string_view name, stem;
    } cases[] = {
        {"pyridine", "pyridine"},
        {"1,2-dimethoxyethane", "1_2-dimethoxyethane"},
        {"2,2'-bipyridine", "2_2_-bipyridine"},
        {"acetate (ion)", "acetate_ion"},
        {"../../etc/passwd", "_._.._etc_passwd"},   // no folder, no leading dot
        {"-rf", "_rf"},                              // no leading dash either
        {"Et3N+H", "Et3N+H"},
        {"caf\xc3\xa9ine", "caf_ine"},              // bytes of UTF-8 are not kept
        {"a\tb\nc", "a_b_c"},
        {"()", ""},                                  // nothing left: named after the file
        {std::string_view("0123456789012345678901234567890123456789012345"), "0123456789012345678901234567890123456789"},
    };
    for (const auto& c : cases) EXPECT_EQ(named_stem(c.name), c.stem) << c.name;
}

TEST(ScanRequests, ARecordTitleNamesItsMoleculeWhenItMakesAUsableName) {
    struct Case {
        const char* title;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"sulfolane", "sulfolane"},
        {"Ethylene carbonate", "Ethylene_carbonate"},     // a blank becomes an underscore
        {"1,2-dimethoxyethane", std::nullopt},            // a comma
        {"tri-n-butyl  phosphate\t2", "tri-n-butyl_phosphate_2"},  // a run of blanks, one underscore
        {"THF-d8.v2_x", "THF-d8.v2_x"},
        {"", std::nullopt},
        {".hidden", std::nullopt},                        // a hidden file
        {"-o", std::nullopt},                             // an option
        {"acetate charge=-1", std::nullopt},
        {"a/b", std::nullopt},
        {"caf\xc3\xa9", std::nullopt},                  // letters outside ASCII
        {"mol\nname", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(title_name(c.title, 48), c.name) << c.title;
    EXPECT_EQ(title_name(std::string(48, 'a'), 48), std::string(48, 'a'));
    EXPECT_EQ(title_name(std::string(49, 'a'), 48), std::nullopt);
    EXPECT_EQ(unused_name("thf", {}), "thf");
    EXPECT_EQ(unused_name("thf", {"thf", "thf_2", "dme"}), "thf_3");
}

TEST(ScanRequests, AMissingBondLengthIsSaidInWordsInTheManifest) {
    // As the chemistry refuses Li+ on the F of CH3F: the table's key, its
    // element, heavy neighbours and hydrogens.
    const Message missing{std::string(missing_length_message(Group::Li)), std::string("F "), 1, 0};
    EXPECT_EQ(row_message_text(missing),
              "no Li-F bond length for Li+ on F with 1 heavy neighbour and 0 hydrogens (check library XLIdistance F 1 0)");
    const Message boron{std::string(missing_length_message(Group::BF3)), std::string("Cl"), 2, 1};
    EXPECT_EQ(row_message_text(boron),
              "no B-Cl bond length for BF3 on Cl with 2 heavy neighbours and 1 hydrogen (check library XBF3distance Cl 2 1)");
    const Message other{std::string("error, too many valence bonds"), 4};
    EXPECT_EQ(row_message_text(other), "error, too many valence bonds 4");
}

TEST(ScanRequests, MessageTextJoinsItemsWithOneBlank) {
    EXPECT_EQ(message_text({std::string("error, too many valence bonds"), 4}), "error, too many valence bonds 4");
    EXPECT_EQ(message_text({std::string("too many hydrogen atoms attached:"), 4,
                            std::string(",  please check your geometry")}),
              "too many hydrogen atoms attached: 4 ,  please check your geometry");
    EXPECT_EQ(message_text({std::string("wrong rotation"), 0.25}), "wrong rotation 0.25");
    EXPECT_EQ(message_text({std::string("unknown group to add: "), std::string("Na ")}), "unknown group to add: Na");
}

TEST(ScanRequests, AcidRowsOneJobEachButNoneForTheProton) {
    const auto jobs = acid_jobs({Group::H, Group::Li, Group::BF3});
    EXPECT_EQ(names_of(jobs), (std::vector<std::string>{"", "acid_Li", "acid_BF3"}));
}

TEST(IsolatedAcids, PlanarBoranesWithTheGasPhaseBondLengths) {
    for (const auto& [group, length] : {std::pair{Group::BH3, 1.19}, std::pair{Group::BF3, 1.31}}) {
        const Outcome acid = isolated_acid(group);
        ASSERT_EQ(atom_count(acid.molecule), 4);
        EXPECT_EQ(acid.charge, 0);
        const Vec3 boron = position(acid.molecule, 1);
        for (std::int32_t a = 2; a <= 4; ++a) {
            EXPECT_NEAR(distance(boron, position(acid.molecule, a)), length, 1e-12);
            EXPECT_EQ(position(acid.molecule, a).z, 0.0);
            const std::int32_t b = a == 4 ? 2 : a + 1;
            EXPECT_NEAR(testing::degrees_between(position(acid.molecule, a) - boron, position(acid.molecule, b) - boron),
                        120.0, 1e-9);
        }
    }
    const Outcome lithium = isolated_acid(Group::Li);
    EXPECT_EQ(atom_count(lithium.molecule), 1);
    EXPECT_EQ(lithium.charge, 1);
}

}  // namespace scan_requests_test
}  // namespace adductprep

namespace adductprep {
namespace scan_requests_test {

TEST(ScanRequests, TitlesFitOnOneRecordLine) {
    const std::string comment(100, 'x');
    ScanChoices choices;
    choices.groups = {Group::BF3};
    const auto jobs = molecule_jobs(testing::molecule_of({{"O", {0, 0, 0}}, {"H", {0.96, 0, 0}}}), "w", comment,
                                    choices, false, gaussian_title_text);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, std::string(79 - 12, 'x') + " - BF3 on O1");  // " - BF3 on O1" is 12 characters
    EXPECT_EQ(molecule_jobs(testing::molecule_of({{"O", {0, 0, 0}}}), "w", "", choices, true, gaussian_title_text)[0].title,
              "w - free molecule");
}

}  // namespace scan_requests_test
}  // namespace adductprep

namespace adductprep {
namespace scan_requests_test {

// Gaussian echoes the title into the output; words the output reader takes
// for the end of a job, and control bytes, must not reach it.
TEST(ScanRequests, TitlesHoldNoEndOfJobWordsAndNoControlBytes) {
    ScanChoices choices;
    choices.groups = {Group::H};
    const Molecule water = testing::molecule_of({{"O", {0, 0, 0}}, {"H", {0.96, 0, 0}}});
    const struct {
        const char* comment;
        const char* stem;
        const char* title;
    } cases[] = {
        {"Normal termination of Gaussian 16 at Mon", "w", "Normal end of Gaussian 16 at Mon - free molecule"},
        {"Error termination via Lnk1e", "w", "Error end via Lnk1e - free molecule"},
        {"ERROR TERMINATIONTermination", "w", "ERROR endend - free molecule"},
        {"a\x1b[31mb\x07\rc\td\x7f", "w", "a[31mbcd - free molecule"},
        {"\x1b\x07", "st\x1b" "em", "stem - free molecule"},
        {"", "Error termination", "Error end - free molecule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const auto jobs = molecule_jobs(water, c.stem, c.comment, choices, true, gaussian_title_text);
        ASSERT_FALSE(jobs.empty());
        EXPECT_EQ(jobs[0].title, c.title);
    }
}

}  // namespace scan_requests_test
}  // namespace adductprep

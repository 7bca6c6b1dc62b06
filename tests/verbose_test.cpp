// -v: one line on standard error per run saying what was built and written,
// or why nothing was; without it standard error stays empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/single_deck.hpp"

namespace adductprep {
namespace verbose_test {

// Each default describes the baseline run: mode 0, a proton on atom 2 (the oxygen), no hydrogen
// removed, written to formaldehyde_h.com. A case sets only the fields it changes, using designated
// initializers.
struct DeckValues {
    std::string run_mode = "0";
    std::string site = "2";
    std::string removal = "0";
    std::string group = "H";
    std::string job = "formaldehyde_h.com";
};

// Formaldehyde: C1, O2, H3 and H4 on the carbon.
std::string deck(const DeckValues& v) {
    const std::vector<std::string> lines = {"4",
                                            "formaldehyde",
                                            "C    0.000000    0.000000   -0.529000",
                                            "O    0.000000    0.000000    0.676000",
                                            "H    0.000000    0.935000   -1.116000",
                                            "H    0.000000   -0.935000   -1.116000",
                                            "run mode",
                                            v.run_mode,
                                            "",
                                            "site atom",
                                            v.site,
                                            "",
                                            "removal atom",
                                            v.removal,
                                            "",
                                            "group",
                                            v.group,
                                            "",
                                            "files",
                                            v.job,
                                            "formaldehyde_h.chk",
                                            "8",
                                            "1"};
    std::string text;
    // Every line, including the last, gets its own line feed. The parenthesised append returns the
    // string, so the '\n' is added to it.
    for (const std::string& line : lines) (text += line) += '\n';
    return text;
}

// Passes a non-empty home directory, so job names would expand normally. The file-creation test
// below passes an empty one to make a "~/" name fail.
RunResult verbose_run(const std::string& text) {
    RunOptions options;
    options.verbose = true;
    return run_on_text(text, "/home/chemist", options);
}

TEST(Verbose, OneLineForEachRun) {
    // name labels the failure through SCOPED_TRACE. err is the exact standard-error text expected
    // with -v, including its final line feed.
    const struct {
        std::string name;
        DeckValues deck;
        std::string err;
    } cases[] = {
        {"mode 0, proton on the oxygen", {},
         "adductprep: built H on O2 (1 heavy neighbour, 0 hydrogens), bond 0.96 A, no hydrogen removed, "
         "charge 1, multiplicity 1, wrote formaldehyde_h.com\n"},
        // The mistake -v is there to catch: the carbon's number for the oxygen's.
        {"mode 0, proton on the carbon", {.site = "1"},
         "adductprep: built H on C1 (1 heavy neighbour, 2 hydrogens), bond 1.10 A, no hydrogen removed, "
         "charge 1, multiplicity 1, wrote formaldehyde_h.com\n"},
        {"mode 0, BF3 on the oxygen", {.group = "BF3", .job = "formaldehyde_bf3.com"},
         "adductprep: built BF3 on O2 (1 heavy neighbour, 0 hydrogens), bond 1.54 A, no hydrogen removed, "
         "charge 0, multiplicity 1, wrote formaldehyde_bf3.com\n"},
        // The lower-numbered of the carbon's two hydrogens leaves.
        {"mode 1, a proton off the carbon", {.run_mode = "1", .site = "1", .removal = "1"},
         "adductprep: no group added, site C1 (1 heavy neighbour, 2 hydrogens), removed H3 from C1, "
         "charge -1, multiplicity 1, wrote formaldehyde_h.com\n"},
        {"mode 2, lithium on the oxygen, a proton off the carbon",
         {.run_mode = "2", .removal = "1", .group = "Li"},
         "adductprep: built Li on O2 (1 heavy neighbour, 0 hydrogens), bond 1.89 A, removed H3 from C1, "
         "charge 0, multiplicity 1, wrote formaldehyde_h.com\n"},
        // The stops: the record's words on one line.
        {"site out of range", {.site = "9"}, "adductprep: no job file: site atom out of range: 9\n"},
        {"unknown group", {.group = "Na"}, "adductprep: no job file: unknown group to add: Na\n"},
        {"mode 1 on two atoms", {.run_mode = "1", .removal = "1"},
         "adductprep: no job file: run mode 1 needs the removal atom to be the site atom: 1 2\n"},
        {"blank job file name", {.job = ","}, "adductprep: no job file: job file name is blank\n"},
        // A hydrogen as the site: the carbon, and the site itself among the
        // hydrogens within the H limit.
        {"no bond length for the site", {.site = "3"},
         "adductprep: no job file: check library XHdistanceH 1 1\n"},
    };
    // Each case runs twice on the same deck text, once with -v and once without. The verbose and
    // plain results must differ only in standard error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = deck(c.deck);
        const RunResult verbose = verbose_run(text);
        EXPECT_EQ(verbose.err, c.err);
        // Without -v: the same run, nothing on standard error.
        const RunResult plain = run_on_text(text);
        EXPECT_EQ(plain.err, "");
        // Status, standard output and written files must all match the plain run, so -v can only
        // add the summary line. In the stop cases both runs end with the plain status 0.
        EXPECT_EQ(verbose.status, plain.status);
        EXPECT_EQ(verbose.out, plain.out);
        EXPECT_EQ(verbose.files, plain.files);
    }
}

TEST(Verbose, WarningsComeFirstAndUnreadInputHasOnlyItsDiagnostic) {
    // Both values are too long and are cut: 'BF3.OEt2' to its first 3 characters, and the
    // 31-character job name to 25. The two warnings come before the summary, and the summary names
    // the shortened file.
    const RunResult cut = verbose_run(deck({.group = "BF3.OEt2", .job = "formaldehyde_bf3_adduct_job.com"}));
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err,
              "adductprep: warning: group 'BF3.OEt2' cut to 3 characters: 'BF3'\n"
              "adductprep: warning: job file name 'formaldehyde_bf3_adduct_job.com' cut to 25 characters: "
              "'formaldehyde_bf3_adduct_j'\n"
              "adductprep: built BF3 on O2 (1 heavy neighbour, 0 hydrogens), bond 1.54 A, no hydrogen removed, "
              "charge 0, multiplicity 1, wrote formaldehyde_bf3_adduct_j\n");

    // A letter where the site atom's integer belongs is a syntax error (status 59). The site is
    // deck value 3 of 9: atom count, run mode, site, removal, group, job, checkpoint, processors,
    // solvent. Since reading failed, no summary line follows the diagnostic.
    const RunResult unread = verbose_run(deck({.site = "O"}));
    EXPECT_EQ(unread.status, 59);
    EXPECT_EQ(unread.err,
              "adductprep: syntax error on standard input, line 11: 'O' is not a 32-bit integer (error 59) while "
              "reading the site atom (deck value 3 of 9)\n");
}

TEST(Verbose, AFileThatCanNotBeCreated) {
    RunOptions options;
    options.verbose = true;
    // With an empty home, "~/f.com" can not be expanded, and the run ends with the file-error
    // status 74. The creation error is printed first. The summary still describes the adduct that
    // was built, but ends with "job file not written".
    const RunResult no_home = run_on_text(deck({.job = "~/f.com"}), "", options);
    EXPECT_EQ(no_home.status, 74);
    EXPECT_EQ(no_home.err,
              "adductprep: can not create '~/f.com': HOME is not set\n"
              "adductprep: built H on O2 (1 heavy neighbour, 0 hydrogens), bond 0.96 A, no hydrogen removed, "
              "charge 1, multiplicity 1, job file not written\n");
}

}  // namespace verbose_test
}  // namespace adductprep

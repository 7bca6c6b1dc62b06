// The three-job file of whole runs on formaldehyde: link-0 lines, the charge
// line of every run mode and group, the molecule block with the removed
// hydrogen left out, the added group's lines and the solvent routes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "cli/single_deck.hpp"
#include "qm/gaussian/job_file.hpp"
#include "test_support.hpp"

namespace adductprep {
namespace job_file_test {

using testing::AtomLine;
using testing::DeckSpec;
using testing::run_deck;

// The worked example, trailing blanks spelt out: seven after the 18-character
// checkpoint name, one after "# method1", two on the empty-looking lines and
// three on the last.
const std::string worked_example =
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

// Atom lines of formaldehyde (symbol width 2) and of the added atoms: the
// proton 0.96 and the lithium 1.89 beyond the oxygen on the C-O axis (the
// bond lengths for an oxygen with one heavy neighbour and no hydrogen). The
// added H has symbol width 1, Li width 2.
const std::string carbon_line = "C          0.0000000         0.0000000        -0.5290000";
const std::string oxygen_line = "O          0.0000000         0.0000000         0.6760000";
const std::string hydrogen3_line = "H          0.0000000         0.9350000        -1.1160000";
const std::string hydrogen4_line = "H          0.0000000        -0.9350000        -1.1160000";
const std::string added_H = "H         0.0000000         0.0000000         1.6360000";
const std::string added_Li = "Li         0.0000000         0.0000000         2.5660000";

const std::string pcm = " # guess=read geom=allcheck method2 scrf=(pcm,solvent=thf)";
const std::string smd = " # guess=read geom=allcheck method2 scrf=(smd,solvent=thf,dovacuum)";
const std::string skip_removing = " can not find hydrogenatoms to be removed, skip removing\n";

// The lines a job file varies in; the rest is fixed text.
struct Job {
    std::string nproc = " %nprocshared=           8";
    std::string chk = " %chk=formaldehyde_h.chk       ";
    std::string charge = " 1 1";
    std::vector<std::string> block = {carbon_line, oxygen_line, hydrogen3_line, hydrogen4_line, added_H};
    std::string route = pcm;  // empty: no route line in the third job
};

std::string job_text(const Job& j) {
    const std::string link0 = " %mem=500MB\n" + j.nproc + "\n" + j.chk + "\n";
    std::string text = link0 + " # method1 \n  \n Vuver Title\n  \n" + j.charge + "\n";
    for (const std::string& line : j.block) text += line + "\n";
    text += "  \n--Link1--\n" + link0 +
            " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
            " 1) Integral(Grid=UltraFineGrid)\n  \n * * F\n  \n--Link1--\n" +
            link0;
    if (!j.route.empty()) text += j.route + "\n";
    return text + "   \n";
}

DeckSpec formaldehyde() {
    DeckSpec d;
    d.atoms = {{"C", 0.0, 0.0, -0.529}, {"O", 0.0, 0.0, 0.676}, {"H", 0.0, 0.935, -1.116}, {"H", 0.0, -0.935, -1.116}};
    d.run_mode = 0;
    d.site_atom = 2;
    d.removal_atom = 0;
    d.group = "H";
    d.filename = "formaldehyde_h.com";
    d.chkfile = "formaldehyde_h.chk";
    d.nproc_shared = 8;
    d.solvent_model = 1;
    return d;
}

TEST(JobFile, BuilderReproducesTheWorkedExample) {
    EXPECT_EQ(job_text(Job{}), worked_example);
    const RunResult result = run_deck(formaldehyde());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.files.count("formaldehyde_h.com"), 1u);
    EXPECT_EQ(result.files.at("formaldehyde_h.com"), worked_example);
}

// The worked example's input exactly as a chemist types it, labels included.
TEST(JobFile, WorkedExampleFromItsInputDeck) {
    std::ifstream in(ADDUCTPREP_TEST_DATA "/fixtures/formaldehyde_h.inp", std::ios::binary);
    const std::string deck((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(deck.empty());
    const RunResult result = run_on_text(deck);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files.at("formaldehyde_h.com"), worked_example);
}

struct WholeCase {
    std::string name;
    DeckSpec deck;
    Job job;
    std::string out;  // messages on standard output
    std::string err;  // warnings on standard error
};

WholeCase with_deck(std::string name, void (*edit)(DeckSpec&), void (*job_edit)(Job&), std::string out = "") {
    WholeCase k{std::move(name), formaldehyde(), Job{}, std::move(out), ""};
    edit(k.deck);
    job_edit(k.job);
    return k;
}

TEST(JobFile, WholeFiles) {
    const WholeCase cases[] = {
        with_deck("SMD route", [](DeckSpec& d) { d.solvent_model = 2; }, [](Job& j) { j.route = smd; }),
        with_deck("no solvent route", [](DeckSpec& d) { d.solvent_model = 0; }, [](Job& j) { j.route = ""; }),
        with_deck("unknown solvent model", [](DeckSpec& d) { d.solvent_model = -5; }, [](Job& j) { j.route = ""; }),
        with_deck("nproc -1", [](DeckSpec& d) { d.nproc_shared = -1; },
                  [](Job& j) { j.nproc = " %nprocshared=          -1"; }),
        with_deck("nproc 0", [](DeckSpec& d) { d.nproc_shared = 0; },
                  [](Job& j) { j.nproc = " %nprocshared=           0"; }),
        with_deck("nproc 2147483647", [](DeckSpec& d) { d.nproc_shared = 2147483647; },
                  [](Job& j) { j.nproc = " %nprocshared=  2147483647"; }),
        with_deck("checkpoint of 25 characters", [](DeckSpec& d) { d.chkfile = "abcdefghijklmnopqrstuvwxy"; },
                  [](Job& j) { j.chk = " %chk=abcdefghijklmnopqrstuvwxy"; }),
        // The cut is the field's rule, said on standard error.
        [] {
            WholeCase k = with_deck("checkpoint cut to 25", [](DeckSpec& d) { d.chkfile = "abcdefghijklmnopqrstuvwxyz.chk"; },
                                    [](Job& j) { j.chk = " %chk=abcdefghijklmnopqrstuvwxy"; });
            k.err = "adductprep: warning: checkpoint file name 'abcdefghijklmnopqrstuvwxyz.chk' cut to 25 characters: "
                    "'abcdefghijklmnopqrstuvwxy'\n";
            return k;
        }(),
        with_deck("short checkpoint", [](DeckSpec& d) { d.chkfile = "c"; },
                  [](Job& j) { j.chk = " %chk=c                        "; }),
        with_deck("lithium", [](DeckSpec& d) { d.group = "Li"; },
                  [](Job& j) { j.block = {carbon_line, oxygen_line, hydrogen3_line, hydrogen4_line, added_Li}; }),
        // mode 2 on the oxygen, which has no hydrogen: nothing is removed, the
        // proton is placed as in mode 0 and the file is the mode 0 file
        with_deck("mode 2, no hydrogen, H", [](DeckSpec& d) { d.run_mode = 2; d.removal_atom = 2; }, [](Job&) {},
                  skip_removing),
        with_deck("mode 2, no hydrogen, Li", [](DeckSpec& d) { d.run_mode = 2; d.removal_atom = 2; d.group = "Li"; },
                  [](Job& j) { j.block = {carbon_line, oxygen_line, hydrogen3_line, hydrogen4_line, added_Li}; }, skip_removing),
        // mode 1 with nothing to remove: a neutral molecule, written whole
        with_deck("mode 1, no hydrogen", [](DeckSpec& d) { d.run_mode = 1; d.removal_atom = 2; },
                  [](Job& j) { j.charge = " 0 1"; j.block = {carbon_line, oxygen_line, hydrogen3_line, hydrogen4_line}; }, skip_removing),
        // mode 1 on the carbon: its two hydrogens are mirror images, the tie
        // keeps the lower-numbered one, atom 3, which is left out
        with_deck("mode 1", [](DeckSpec& d) { d.run_mode = 1; d.site_atom = 1; d.removal_atom = 1; },
                  [](Job& j) { j.charge = " -1 1"; j.block = {carbon_line, oxygen_line, hydrogen4_line}; }),
        with_deck("mode 1, any group", [](DeckSpec& d) { d.run_mode = 1; d.site_atom = 1; d.removal_atom = 1; d.group = "zz"; },
                  [](Job& j) { j.charge = " -1 1"; j.block = {carbon_line, oxygen_line, hydrogen4_line}; }),
        // mode 2, proton on the oxygen, the carbon's first hydrogen removed
        with_deck("mode 2 on two atoms, H", [](DeckSpec& d) { d.run_mode = 2; d.removal_atom = 1; },
                  [](Job& j) { j.charge = " 0 1"; j.block = {carbon_line, oxygen_line, hydrogen4_line, added_H}; }),
        with_deck("mode 2 on two atoms, Li", [](DeckSpec& d) { d.run_mode = 2; d.removal_atom = 1; d.group = "Li"; },
                  [](Job& j) { j.charge = " 0 1"; j.block = {carbon_line, oxygen_line, hydrogen4_line, added_Li}; }),
    };
    for (const WholeCase& k : cases) {
        SCOPED_TRACE(k.name);
        const RunResult result = run_deck(k.deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, k.err);
        EXPECT_EQ(result.out, k.out);
        ASSERT_EQ(result.files.size(), 1u);
        ASSERT_EQ(result.files.count("formaldehyde_h.com"), 1u);
        EXPECT_EQ(result.files.at("formaldehyde_h.com"), job_text(k.job));
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The charge line describes the species written: +1 for an added H or Li,
// -1 for a removed hydrogen, singlet. The block between the charge line and
// the next blank line has the molecule (less the removed hydrogen) and the
// added atoms.
TEST(JobFile, ChargeLineAndBlockForEveryModeAndGroup) {
    struct Case {
        int mode, site, removal;
        std::string group;
        std::string charge;
        std::size_t molecule_lines;  // atoms of the molecule written
        std::size_t added_lines;
    };
    const Case cases[] = {
        {0, 2, 0, "H", " 1 1", 4, 1},
        {0, 2, 0, "Li", " 1 1", 4, 1},
        {0, 2, 0, "BH3", " 0 1", 4, 4},
        {0, 2, 0, "BF3", " 0 1", 4, 4},
        // removal only
        {1, 1, 1, "H", " -1 1", 3, 0},
        {1, 1, 1, "Li", " -1 1", 3, 0},
        {1, 1, 1, "BH3", " -1 1", 3, 0},
        {1, 1, 1, "BF3", " -1 1", 3, 0},
        {1, 1, 1, "xyz", " -1 1", 3, 0},
        {1, 2, 2, "H", " 0 1", 4, 0},   // nothing to remove
        {1, 2, 2, "BF3", " 0 1", 4, 0},
        // removal and addition on the same atom: the group replaces the hydrogen
        {2, 1, 1, "H", " 0 1", 3, 1},
        {2, 1, 1, "Li", " 0 1", 3, 1},
        {2, 1, 1, "BH3", " -1 1", 3, 4},
        {2, 1, 1, "BF3", " -1 1", 3, 4},
        // on two atoms
        {2, 2, 1, "H", " 0 1", 3, 1},
        {2, 2, 1, "Li", " 0 1", 3, 1},
        {2, 2, 1, "BH3", " -1 1", 3, 4},
        {2, 2, 1, "BF3", " -1 1", 3, 4},
        // nothing to remove: the charge of the adduct alone
        {2, 2, 2, "H", " 1 1", 4, 1},
        {2, 2, 2, "Li", " 1 1", 4, 1},
        {2, 2, 2, "BH3", " 0 1", 4, 4},
        {2, 2, 2, "BF3", " 0 1", 4, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " site " + std::to_string(k.site) + " removal " +
                     std::to_string(k.removal) + " " + k.group);
        DeckSpec deck = formaldehyde();
        deck.run_mode = k.mode;
        deck.site_atom = k.site;
        deck.removal_atom = k.removal;
        deck.group = k.group;
        const RunResult result = run_deck(deck);
        ASSERT_EQ(result.status, 0);
        ASSERT_EQ(result.files.count("formaldehyde_h.com"), 1u) << result.out;
        const std::vector<std::string> lines = lines_of(result.files.at("formaldehyde_h.com"));
        ASSERT_GT(lines.size(), 8u);
        EXPECT_EQ(lines[7], k.charge);
        std::size_t end = 8;
        while (end < lines.size() && lines[end] != "  ") ++end;
        ASSERT_EQ(end - 8, k.molecule_lines + k.added_lines);
        // The molecule block keeps the input order; a removed hydrogen is
        // always atom 3, the first of the carbon's two.
        const std::vector<std::string> molecule =
            k.molecule_lines == 4 ? std::vector<std::string>{carbon_line, oxygen_line, hydrogen3_line, hydrogen4_line} : std::vector<std::string>{carbon_line, oxygen_line, hydrogen4_line};
        for (std::size_t i = 0; i < k.molecule_lines; ++i) EXPECT_EQ(lines[8 + i], molecule[i]);
        // The added lines: "Li" in width 2, every other symbol in width 1.
        for (std::size_t i = 0; i < k.added_lines; ++i) {
            const std::string& line = lines[8 + k.molecule_lines + i];
            const std::string symbol = i == 0 ? (k.group == "BH3" || k.group == "BF3" ? "B" : k.group)
                                              : (k.group == "BH3" ? "H" : "F");
            EXPECT_EQ(line.substr(0, symbol.size()), symbol) << line;
            EXPECT_EQ(line.size(), symbol == "Li" ? 56u : 55u) << line;
            EXPECT_EQ(line.substr(symbol.size(), 4), "    ") << line;
        }
    }
}

// Mode 2 with nothing to remove writes what mode 0 writes, for every group.
TEST(JobFile, ModeTwoWithoutRemovalIsTheAdduct) {
    for (const std::string group : {"H", "Li", "BH3", "BF3"}) {
        SCOPED_TRACE(group);
        DeckSpec add = formaldehyde();
        add.group = group;
        DeckSpec both = add;
        both.run_mode = 2;
        both.removal_atom = 2;
        const RunResult added = run_deck(add);
        const RunResult removed_and_added = run_deck(both);
        ASSERT_EQ(added.files.count("formaldehyde_h.com"), 1u);
        EXPECT_EQ(removed_and_added.out, skip_removing);
        EXPECT_EQ(removed_and_added.files, added.files);
    }
}

// In memory: a longer file of the same name ends up with exactly this run's
// lines; other files are not touched; a run that stops leaves the old file.
TEST(JobFile, ReplacesAnExistingFile) {
    std::string old;
    for (int i = 0; i < 200; ++i) old += "old line " + std::to_string(i) + "\n";
    const std::string deck = testing::deck_text(formaldehyde());

    struct Case {
        std::string name;
        std::string input;
        int status;
        bool replaced;
    };
    const Case cases[] = {
        {"a run that writes", deck, 0, true},
        {"a run stopped by bad input", deck.substr(0, deck.size() - 3), 24, false},
        {"a run stopped by a message", "0\ntitle\nrun mode\n0\n\nsite\n1\n\nremoval\n0\n\ngroup\nH\n\nfiles\n"
                                       "formaldehyde_h.com\nx.chk\n8\n1\n", 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Io io;
        io.input = lines_from_text(k.input);
        io.files_in_memory = true;
        io.files["formaldehyde_h.com"] = old;
        io.files["other.com"] = "keep\n";
        EXPECT_EQ(run(io), k.status);
        ASSERT_EQ(io.files.size(), 2u);
        EXPECT_EQ(io.files["formaldehyde_h.com"], k.replaced ? worked_example : old);
        EXPECT_EQ(io.files["other.com"], "keep\n");
    }
}

// ---- reading a job file back ----

// The first lines of the job file scan writes for BF3 alone: planar, B-F 1.31
// Angstrom, F at 0, 120 and 240 degrees (1.31 sin 120 = 1.1344933).
constexpr std::string_view bf3_job =
    " %mem=500MB\n"
    " %nprocshared=           8\n"
    " %chk=acid_BF3.chk             \n"
    " # method1 \n"
    "  \n"
    " BF3 (isolated acid)\n"
    "  \n"
    " 0 1\n"
    "B          0.0000000         0.0000000         0.0000000\n"
    "F          1.3100000         0.0000000         0.0000000\n"
    "F         -0.6550000         1.1344933         0.0000000\n"
    "F         -0.6550000        -1.1344933         0.0000000\n"
    "  \n"
    "--Link1--\n"
    " %mem=500MB\n"
    " # guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
    " 1) Integral(Grid=UltraFineGrid)\n"
    "  \n"
    " * * F\n";

JobGeometry read_ok(std::string_view text) {
    auto result = read_job_file(text).geometry;
    if (auto* problem = std::get_if<Error>(&result))
        ADD_FAILURE() << "line " << problem->line << ": " << problem->reason;
    return std::holds_alternative<JobGeometry>(result) ? std::get<JobGeometry>(result) : JobGeometry{};
}

TEST(JobGeometry, ReadsTheFirstJobsAtomsOnly) {
    const JobGeometry g = read_ok(bf3_job);
    ASSERT_EQ(g.symbols.size(), 4u);
    EXPECT_EQ(g.symbols[0], "B");
    EXPECT_EQ(g.symbols[3], "F");
    EXPECT_DOUBLE_EQ(g.positions[1].x, 1.31);
    EXPECT_DOUBLE_EQ(g.positions[2].y, 1.1344933);
    EXPECT_DOUBLE_EQ(g.positions[3].y, -1.1344933);
    // Each B-F distance is the 1.31 the acid was built with.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(length(g.positions[k] - g.positions[0]), 1.31, 1e-7);
}

TEST(JobGeometry, TakesTwoLetterSymbolsLabelsCommasAndWindowsLineEnds) {
    const JobGeometry g = read_ok(
        "%chk=x.chk\r\n#p hf/3-21g\r\n\r\ntitle one\r\ntitle two\r\n\r\n1,1\r\n"
        "Li 0.0 0.0 2.0\r\nC12, 1.5, -2.5, 3.0e-1\r\nCl(Fragment=1) 0 0 +1\r\n");
    ASSERT_EQ(g.symbols.size(), 3u);
    EXPECT_EQ(g.symbols[0], "Li");
    EXPECT_EQ(g.symbols[1], "C");
    EXPECT_EQ(g.symbols[2], "Cl");
    EXPECT_DOUBLE_EQ(g.positions[1].y, -2.5);
    EXPECT_DOUBLE_EQ(g.positions[1].z, 0.3);
    EXPECT_DOUBLE_EQ(g.positions[2].z, 1.0);
}

TEST(JobGeometry, NamesTheLineOfWhatItCanNotRead) {
    const struct {
        std::string_view text;
        long line;
        std::string_view reason_part;
    } cases[] = {
        {"", 1, "before the route"},
        {"%chk=a\nC 0 0 0\n", 2, "route line"},
        {"# hf\n\ntitle\n", 3, "inside the title"},
        {"# hf\n\ntitle\n\n", 4, "before the charge"},
        {"# hf\n\ntitle\n\nzero one\nC 0 0 0\n", 5, "charge and the multiplicity"},
        {"# hf\n\nt\n\n0 1\nC 0 0 0\nC 1.0 0\n", 7, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\nC 0 0 0\nC 1 2 3 4\n", 7, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\nC 0 0 nan\n", 6, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\nC 0 1e7 0\n", 6, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\n6 0 0 0\n", 6, "element symbol"},
        {"# hf\n\nt\n\n0 1\nC\n", 6, "three Cartesian"},
        {"# hf\n\nt\n\n0 1\n\n", 6, "no atom"},
    };
    for (const auto& c : cases) {
        const auto result = read_job_file(c.text).geometry;
        ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.text;
        const auto& problem = std::get<Error>(result);
        EXPECT_EQ(problem.line, c.line) << c.text;
        EXPECT_NE(problem.reason.find(c.reason_part), std::string::npos) << c.text << ": " << problem.reason;
    }
}

// One reading gives all three: a geometry that does not read leaves the
// facts and the resources as they are, and a Link 0 line that does not read
// leaves the geometry.
TEST(JobFile, OneReadingGivesFactsGeometryAndResources) {
    const JobDescription job = read_job_file(
        " %mem=2GB\r\n %nprocshared=4\r\n # HF/6-31G* \r\n\r\n title\r\n\r\n 0 1\r\nC 0 0 0\r\nO 0 0 x\r\n\r\n"
        "--Link1--\r\n %MEM=1gb\r\n %nproc = 8\r\n # guess=read B3LYP/6-31G* \r\n\r\n");
    EXPECT_EQ(job.facts.methods.size(), 2u);
    EXPECT_EQ(job.facts.charge, 0);
    EXPECT_EQ(job.facts.multiplicity, 1);
    EXPECT_EQ(job.facts.symbols, (std::vector<std::string>{"C", "O"}));
    EXPECT_TRUE(job.facts.positions.empty());  // not every atom line gives three numbers
    ASSERT_TRUE(std::holds_alternative<Error>(job.geometry));
    EXPECT_EQ(std::get<Error>(job.geometry).line, 9);
    ASSERT_TRUE(std::holds_alternative<JobResources>(job.resources));
    EXPECT_EQ(std::get<JobResources>(job.resources).cpus, 8);            // the larger of 4 and 8
    EXPECT_EQ(std::get<JobResources>(job.resources).memory_mib, 2048);   // 2 GiB over 1 GiB

    const JobDescription bad_memory = read_job_file("%mem=lots\n# hf\n\nt\n\n0 1\nC 0 0 +1.5\n");
    ASSERT_TRUE(std::holds_alternative<Error>(bad_memory.resources));
    EXPECT_EQ(std::get<Error>(bad_memory.resources).line, 1);
    EXPECT_EQ(std::get<Error>(bad_memory.resources).reason, "'%mem=lots' is not a memory size");
    ASSERT_TRUE(std::holds_alternative<JobGeometry>(bad_memory.geometry));
    EXPECT_EQ(std::get<JobGeometry>(bad_memory.geometry).positions.at(0).z, 1.5);
}

}  // namespace job_file_test
}  // namespace adductprep

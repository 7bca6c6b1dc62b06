// Broken, truncated and unusual decks, end to end and in-process: the exit
// status, the diagnostic or message, and the job file (or its absence).
// Every run is also held to the promises of tests/fuzz/invariants.hpp, and
// every saved fuzz finding and seed is replayed against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/single_deck.hpp"
#include "fuzz/invariants.hpp"

namespace adductprep {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The formaldehyde deck, one line per entry. Line numbers (1-based) of the
// value lines: atom count 1, title 2, atoms 3 to 6, run mode 8, site atom 11,
// removal atom 14, group 17, job file 20, checkpoint 21, processors 22,
// solvent model 23.
std::vector<std::string> base_lines() {
    return {"4",
            "formaldehyde",
            "C    0.000000    0.000000   -0.529000",
            "O    0.000000    0.000000    0.676000",
            "H    0.000000    0.935000   -1.116000",
            "H    0.000000   -0.935000   -1.116000",
            "run mode: 0 add, 1 remove, 2 remove and add",
            "0",
            "",
            "atom that receives the group",
            "2",
            "",
            "atom that loses a hydrogen",
            "0",
            "",
            "group to add",
            "H",
            "",
            "job file and checkpoint file",
            "formaldehyde_h.com",
            "formaldehyde_h.chk",
            "8",
            "1"};
}

std::string joined(const std::vector<std::string>& lines, std::string_view end = "\n") {
    std::string text;
    for (const std::string& l : lines) (text += l) += end;
    return text;
}

std::string base_deck() { return joined(base_lines()); }

// The deck with line `n` (1-based) replaced.
std::string with_line(int n, std::string replacement) {
    std::vector<std::string> lines = base_lines();
    lines.at(static_cast<std::size_t>(n - 1)) = std::move(replacement);
    return joined(lines);
}

std::string without_line(int n) {
    std::vector<std::string> lines = base_lines();
    lines.erase(lines.begin() + (n - 1));
    return joined(lines);
}

std::string with_line_before(int n, std::string inserted) {
    std::vector<std::string> lines = base_lines();
    lines.insert(lines.begin() + (n - 1), std::move(inserted));
    return joined(lines);
}

// The first `n` lines of the deck, each with its line feed.
std::string first_lines(int n) {
    std::vector<std::string> lines = base_lines();
    lines.resize(static_cast<std::size_t>(n));
    return joined(lines);
}

// Token `k` (0-based) of line `n` replaced; tokens are re-joined with blanks.
std::string with_token(int n, std::size_t k, const std::string& token) {
    std::istringstream in(base_lines().at(static_cast<std::size_t>(n - 1)));
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    tokens.at(k) = token;
    std::string line;
    for (const std::string& t : tokens) line += (line.empty() ? "" : " ") + t;
    return with_line(n, line);
}

void expect_promises_kept(const RunResult& result) {
    EXPECT_EQ(fuzz::run_problem(result), "");
}

const RunResult& base_result() {
    static const RunResult result = run_on_text(base_deck());
    return result;
}

std::string syntax_error(int line, std::string_view shown, std::string_view kind) {
    return "adductprep: syntax error on standard input, line " + std::to_string(line) + ": " + std::string(shown) +
           " is not " + std::string(kind) + " (error 59)\n";
}

std::string conversion_error(int line, std::string_view shown, std::string_view kind) {
    return "adductprep: input conversion error on standard input, line " + std::to_string(line) + ": " +
           std::string(shown) + " does not fit " + std::string(kind) + " (error 64)\n";
}

std::string end_of_file(int lines) {
    return "adductprep: end of file on standard input after line " + std::to_string(lines) + " (error 24)\n";
}

constexpr std::string_view integer = "a 32-bit integer";
constexpr std::string_view real = "a real number in the range of a double";

TEST(BadInput, TheUnchangedDeckWritesItsJobFile) {
    const RunResult& base = base_result();
    EXPECT_EQ(base.status, 0);
    EXPECT_EQ(base.out, "");
    EXPECT_EQ(base.err, "");
    ASSERT_EQ(base.files.size(), 1u);
    EXPECT_EQ(base.files.begin()->first, "formaldehyde_h.com");
    expect_promises_kept(base);
}

// Reads that fail: the status and the whole diagnostic, nothing on standard
// output, no file.
struct FailedRead {
    std::string name;
    std::string deck;
    int status;
    std::string err;
};

void check_failed_reads(const std::vector<FailedRead>& cases) {
    for (const FailedRead& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.files.empty());
        expect_promises_kept(result);
    }
}

TEST(BadInput, TextWhereANumberIsExpected) {
    std::vector<FailedRead> cases = {
        {"atom count", with_line(1, "four"), 59, syntax_error(1, "'four'", integer)},
        {"run mode", with_line(8, "add"), 59, syntax_error(8, "'add'", integer)},
        {"site atom", with_line(11, "O"), 59, syntax_error(11, "'O'", integer)},
        {"removal atom", with_line(14, "none"), 59, syntax_error(14, "'none'", integer)},
        {"processor count", with_line(22, "eight"), 59, syntax_error(22, "'eight'", integer)},
        {"solvent model", with_line(23, "pcm"), 59, syntax_error(23, "'pcm'", integer)},
        // A sign or a point alone, and a number with a unit glued on, are no numbers.
        {"lone minus sign", with_line(8, "-"), 59, syntax_error(8, "'-'", integer)},
        {"lone point", with_line(22, "."), 59, syntax_error(22, "'.'", integer)},
        {"exponent without digits", with_line(22, "8e"), 59, syntax_error(22, "'8e'", integer)},
        {"number with a unit", with_token(3, 3, "-0.529A"), 59, syntax_error(3, "'-0.529A'", real)},
        {"repeat count of zero", with_line(8, "0*1"), 59, syntax_error(8, "'0*'", "a repeat count")},
    };
    // Every coordinate of every atom.
    for (int atom = 0; atom < 4; ++atom) {
        for (std::size_t axis = 1; axis <= 3; ++axis) {
            cases.push_back({"atom " + std::to_string(atom + 1) + " coordinate " + std::to_string(axis),
                             with_token(3 + atom, axis, "x"), 59, syntax_error(3 + atom, "'x'", real)});
        }
    }
    check_failed_reads(cases);
}

TEST(BadInput, InputCutOffAfterEveryStep) {
    // Lines consumed once each of the 20 read steps is done (step 3 reads
    // the four atom lines 3 to 6).
    const int lines_after_step[21] = {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    std::vector<FailedRead> cases = {{"empty input", "", 24, end_of_file(0)}};
    for (int step = 1; step < 20; ++step) {
        const int n = lines_after_step[step];
        cases.push_back({"after step " + std::to_string(step), first_lines(n), 24, end_of_file(n)});
    }
    for (int atoms = 1; atoms < 4; ++atoms) {
        cases.push_back({"after atom " + std::to_string(atoms), first_lines(2 + atoms), 24, end_of_file(2 + atoms)});
    }
    cases.push_back({"inside an atom line", first_lines(2) + "C    0.000000", 24, end_of_file(3)});
    cases.push_back({"inside a quoted name", first_lines(19) + "'formaldehyde_h.com\nx.chk\n8\n1\n", 24,
                     end_of_file(23)});
    check_failed_reads(cases);

    // After the last step the input is complete, with or without its last line feed.
    const std::string deck = base_deck();
    const RunResult result = run_on_text(deck.substr(0, deck.size() - 1));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.files, base_result().files);
}

TEST(BadInput, ShiftedAndShortLines) {
    check_failed_reads({
        // The fourth value comes from the next line: the symbol O.
        {"atom line with three values", with_line(3, "C    0.000000    0.000000"), 59, syntax_error(4, "'O'", real)},
        // The first atom line is taken for the title; the label after the
        // atoms is then read as atom 4.
        {"missing title line", without_line(2), 59, syntax_error(6, "'mode:'", real)},
        // A line of only a tab is blank: the run mode read passes over it
        // and the empty line 9 and meets the label of line 10.
        {"run mode line of only a tab", with_line(8, "\t"), 59, syntax_error(10, "'atom'", integer)},
        {"extra line before the site label", with_line_before(10, "extra"), 59, syntax_error(11, "'atom'", integer)},
    });
}

TEST(BadInput, NumbersThatDoNotFit) {
    check_failed_reads({
        {"atom count 2147483648", with_line(1, "2147483648"), 64, conversion_error(1, "'2147483648'", integer)},
        {"processor count 2147483648", with_line(22, "2147483648"), 64,
         conversion_error(22, "'2147483648'", integer)},
        {"processor count -2147483649", with_line(22, "-2147483649"), 64,
         conversion_error(22, "'-2147483649'", integer)},
        {"processor count 2147483648 in real form", with_line(22, "2147483648.0"), 64,
         conversion_error(22, "'2147483648.0'", integer)},
        {"site atom 1e10", with_line(11, "1e10"), 64, conversion_error(11, "'1e10'", integer)},
        {"coordinate 1e400", with_token(4, 3, "1e400"), 64, conversion_error(4, "'1e400'", real)},
        {"coordinate -1D400", with_token(4, 1, "-1D400"), 64, conversion_error(4, "'-1D400'", real)},
        {"run mode 1e400", with_line(8, "1e400"), 64, conversion_error(8, "'1e400'", integer)},
    });
}

TEST(BadInput, OddBytes) {
    const std::string x40(40, 'x');
    check_failed_reads({
        {"NUL byte in a number", with_line(8, std::string("0\0", 2)), 59, syntax_error(8, "'0\\x00'", integer)},
        {"100,000-character token", with_line(8, std::string(100000, 'x')), 59,
         syntax_error(8, "'" + x40 + "...'", integer)},
        {"non-ASCII byte in a number", with_line(22, "8\xc2\xb9"), 59, syntax_error(22, "'8\\xc2\\xb9'", integer)},
        // A carriage return not followed by a line feed is part of the line.
        {"carriage return inside a line", with_line(8, "0\r0"), 59, syntax_error(8, "'0\\x0d0'", integer)},
    });
}

// Runs that stop with a message record: exact standard output, status 0, no file.
TEST(BadInput, NullValuesAndSlashesLeaveAtomNumbersAtZero) {
    const std::string no_site = " site atom out of range:           0\n";
    const std::string no_removal = " removal atom out of range:           0\n";
    // Run mode 2, group on the oxygen, a hydrogen taken from the carbon.
    std::vector<std::string> remove_lines = base_lines();
    remove_lines[7] = "2";
    remove_lines[13] = "1";
    const auto remove_with = [&](std::string removal) {
        std::vector<std::string> lines = remove_lines;
        lines[13] = std::move(removal);
        return joined(lines);
    };
    const struct {
        std::string name;
        std::string deck;
        std::string out;
    } cases[] = {
        {"lone comma on the site line", with_line(11, ","), no_site},
        {"slash on the site line", with_line(11, "/"), no_site},
        {"comma before the site atom", with_line(11, ", 2"), no_site},
        {"lone comma on the removal line", remove_with(","), no_removal},
        {"slash on the removal line", remove_with("/ 1"), no_removal},
        {"null by repeat count on the removal line", remove_with("1*"), no_removal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.files.empty());
        expect_promises_kept(result);
    }
    // The same decks with the atom numbers given do write their job files.
    EXPECT_EQ(run_on_text(remove_with("1")).files.size(), 1u);
}

// Decks that differ from the base deck only where the reading rules say the
// difference is not seen: the same job file, byte for byte.
TEST(BadInput, DecksThatReadLikeTheBaseDeck) {
    const struct {
        std::string name;
        std::string deck;
    } cases[] = {
        {"CR LF line ends", joined(base_lines(), "\r\n")},
        {"CR LF line ends, last line without its line feed", [] {
             std::string d = joined(base_lines(), "\r\n");
             d.pop_back();
             return d;
         }()},
        {"title of only a tab", with_line(2, "\t")},
        {"label of only a tab", with_line(7, "\t")},
        {"blank line of only a tab before the run mode", with_line_before(8, "\t")},
        {"NUL bytes in the title", with_line(2, std::string("\0form\0", 6))},
        {"NUL byte in a label", with_line(16, std::string("group\0to add", 12))},
        {"100,000-character title", with_line(2, std::string(100000, 't'))},
        {"100,000-character label", with_line(19, std::string(100000, 'l'))},
        {"100,000 blanks before the run mode", with_line(8, std::string(100000, ' ') + "0")},
        {"non-ASCII label (UTF-8)", with_line(13, "Atom, das ein Wasserstoffatom verliert: gr\xc3\xb6\xc3\x9f"
                                                  "e \xe2\x86\x92")},
        {"non-ASCII label (Latin-1)", with_line(10, "atome qui re\xe7oit le groupe")},
        {"site atom 2, 3", with_line(11, "2, 3")},
        {"site atom 2 and a slash", with_line(11, "2 / 3")},
        {"site atom in real form", with_line(11, "2.9")},
        {"repeat count on the site atom", with_line(11, "3*2")},
        {"coordinate 1e-400 reads as zero", with_token(3, 1, "1e-400")},
        {"coordinates in D and Q forms", with_line(4, "O 0.0D0 +0.0Q+00 67.6d-2")},
        {"atom line with a fifth column", with_line(3, "C    0.000000    0.000000   -0.529000   6 carbon")},
        {"commas between atom values", with_line(3, "C, 0.000000, 0.000000 ,-0.529000,")},
        {"empty lines before a value", with_line(11, "\n\n  \n2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.files, base_result().files);
        expect_promises_kept(result);
    }
}

// The three "%chk=" lines of a job file (all three are the same).
std::string checkpoint_line(const std::string& job) {
    const std::size_t at = job.find("\n %chk=");
    if (at == std::string::npos) return "<none>";
    return job.substr(at + 1, job.find('\n', at + 1) - at - 1);
}

TEST(BadInput, FileNames) {
    const std::string chk = " %chk=formaldehyde_h.chk       ";
    const struct {
        std::string name;
        std::string deck;
        std::string path;        // of the job file
        std::string chk_line;
    } cases[] = {
        {"quoted name with blanks", with_line(20, "'my job file.com'"), "my job file.com", chk},
        {"quotation marks", with_line(20, "\"my job file.com\" trailing words"), "my job file.com", chk},
        {"doubled apostrophe", with_line(20, "'it''s.com'"), "it's.com", chk},
        {"quoted name with blanks around it", with_line(20, "'  padded.com  '"), "padded.com", chk},
        {"unquoted name ends at a blank", with_line(20, "my job.com"), "my", chk},
        {"slash in a name", with_line(20, "jobs/formaldehyde.com"), "jobs/formaldehyde.com", chk},
        {"names longer than 25 characters",
         with_line(20, "formaldehyde_proton_adduct_job.com"), "formaldehyde_proton_adduc", chk},
        {"checkpoint name longer than 25 characters", with_line(21, "formaldehyde_proton_adduct_job.chk"),
         "formaldehyde_h.com", " %chk=formaldehyde_proton_adduc"},
        {"checkpoint name of exactly 25 characters", with_line(21, "formaldehyde_h_proton.chk"),
         "formaldehyde_h.com", " %chk=formaldehyde_h_proton.chk"},
        {"100,000-character name", with_line(20, std::string(100000, 'n')), std::string(25, 'n'), chk},
        {"non-ASCII name (UTF-8)", with_line(20, "na\xc3\xafve.com"), "na\xc3\xafve.com", chk},
        {"non-ASCII name (Latin-1)", with_line(20, "caf\xe9.com"), "caf\xe9.com", chk},
        // 25 bytes: the cut falls inside the two bytes of the last letter.
        {"name cut inside a UTF-8 character", with_line(20, "formaldehyde_h_adduct_tt\xc3\xa9.com"),
         "formaldehyde_h_adduct_tt\xc3", chk},
        {"name under HOME", with_line(20, "~/jobs/f.com"), "/home/chemist/jobs/f.com", chk},
        {"CR LF after a quoted name", with_line(20, "'my job.com'\r"), "my job.com", chk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        ASSERT_EQ(result.files.size(), 1u);
        EXPECT_EQ(result.files.begin()->first, c.path);
        EXPECT_EQ(checkpoint_line(result.files.begin()->second), c.chk_line);
        expect_promises_kept(result);
    }
}

TEST(BadInput, FileNamesThatCanNotBeCreated) {
    const struct {
        std::string name;
        std::string deck;
        std::string home;
        std::string err;
    } cases[] = {
        {"NUL byte in the name", with_line(20, std::string("form\0aldehyde.com", 17)), "/home/chemist",
         "adductprep: can not create 'form\\0aldehyde.com': the name holds a NUL byte\n"},
        {"name under HOME with HOME unset", with_line(20, "~/f.com"), "",
         "adductprep: can not create '~/f.com': HOME is not set\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck, c.home);
        EXPECT_EQ(result.status, 74);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(result.files.empty());
    }
}

TEST(BadInput, ElementTokensOfOneAndThreeCharacters) {
    // Chloromethane, group on the chlorine: a token longer than two characters
    // keeps its first two, a one-character token is padded with a blank.
    const auto deck = [](std::string_view carbon, std::string_view chlorine) {
        return "5\nchloromethane\n" + std::string(carbon) + " 0.0 0.0 0.0\n" + std::string(chlorine) +
               " 0.0 0.0 1.78\n"
               "H 1.027 0.0 -0.363\nH -0.513 0.889 -0.363\nH -0.513 -0.889 -0.363\n"
               "mode\n0\n\nsite\n2\n\nremoval\n0\n\ngroup\nH\n\nfiles\nch3cl.com\nch3cl.chk\n4\n2\n";
    };
    const RunResult plain = run_on_text(deck("C", "Cl"));
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(plain.files.size(), 1u);
    const std::string& job = plain.files.begin()->second;
    EXPECT_NE(job.find("\nC          0.0000000         0.0000000         0.0000000\n"), std::string::npos);
    EXPECT_NE(job.find("\nCl         0.0000000         0.0000000         1.7800000\n"), std::string::npos);
    // The proton 1.5 beyond the chlorine on the C-Cl axis.
    EXPECT_NE(job.find("\nH         0.0000000         0.0000000         3.2800000\n"), std::string::npos);
    expect_promises_kept(plain);

    const struct {
        std::string name;
        std::string carbon, chlorine;
    } variants[] = {
        {"three characters", "C", "Cl1"},
        {"eleven characters", "C", "Cl-chloride"},
        {"one character quoted with its blank", "'C '", "Cl"},
        {"quoted three characters", "C", "'Cl1'"},
        {"quoted with a blank inside", "C", "\"Cl x\""},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const RunResult result = run_on_text(deck(v.carbon, v.chlorine));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.files, plain.files);
    }
}

TEST(BadInput, ExtremeIntegersThatFit) {
    const RunResult result = run_on_text(with_line(22, "-2147483648"));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_NE(result.files.begin()->second.find("\n %nprocshared= -2147483648\n"), std::string::npos);
    const RunResult largest = run_on_text(with_line(22, "2147483647"));
    ASSERT_EQ(largest.files.size(), 1u);
    EXPECT_NE(largest.files.begin()->second.find("\n %nprocshared=  2147483647\n"), std::string::npos);
}

TEST(BadInput, HugeAndNegativeAtomCounts) {
    // The count is not trusted for memory: the atoms run out first.
    const RunResult huge = run_on_text("2000000000\ntitle\nC 0 0 0\nO 0 0 1.2\n");
    EXPECT_EQ(huge.status, 24);
    EXPECT_EQ(huge.err, end_of_file(4));
    // A negative count reads no atom lines; the deck starts on line 3 and the
    // site then has no neighbours.
    std::vector<std::string> lines = base_lines();
    lines.erase(lines.begin() + 2, lines.begin() + 6);
    lines[0] = "-64";
    const RunResult negative = run_on_text(joined(lines));
    EXPECT_EQ(negative.status, 0);
    EXPECT_EQ(negative.out, " something is wrong - can not find heavyatoms connected to the one to add\n");
    EXPECT_TRUE(negative.files.empty());
    expect_promises_kept(negative);
    lines[0] = "0";
    EXPECT_EQ(run_on_text(joined(lines)).out, negative.out);
    // Cut short after the atom count.
    EXPECT_EQ(run_on_text("-2000000000\n").status, 24);
}

// Every saved fuzz finding and every seed keeps the run's promises.
TEST(BadInput, SavedFuzzFindingsAndSeeds) {
    namespace fs = std::filesystem;
    std::vector<fs::path> decks;
    for (const char* dir : {"tests/fuzz/regressions", "tests/fuzz/seeds"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(ADDUCTPREP_SOURCE_DIR) / dir)) {
            if (entry.is_regular_file()) decks.push_back(entry.path());
        }
    }
    std::sort(decks.begin(), decks.end());
    ASSERT_FALSE(decks.empty());
    for (const fs::path& path : decks) {
        SCOPED_TRACE(path.string());
        const RunResult result = run_on_text(read_file(path));
        expect_promises_kept(result);
    }
}

}  // namespace
}  // namespace adductprep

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

#include "cli/single_deck.hpp"
#include "fuzz/invariants.hpp"

namespace adductprep {
namespace bad_input_test {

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

// What a diagnostic says was being read: a value of the deck, counted from
// the atom count, or an atom.
std::string value(std::string_view name, int number) {
    return "the " + std::string(name) + " (deck value " + std::to_string(number) + " of 9)";
}
std::string atom(int number, int of) { return "atom " + std::to_string(number) + " of " + std::to_string(of); }

const std::string atom_count = value("atom count", 1);
const std::string run_mode = value("run mode", 2);
const std::string site_atom = value("site atom", 3);
const std::string removal_atom = value("removal atom", 4);
const std::string job_file_name = value("job file name", 6);
const std::string processor_count = value("processor count", 8);
const std::string solvent_model = value("solvent model", 9);

std::string syntax_error(int line, std::string_view shown, std::string_view kind, std::string_view item) {
    return "adductprep: syntax error on standard input, line " + std::to_string(line) + ": " + std::string(shown) +
           " is not " + std::string(kind) + " (error 59) while reading " + std::string(item) + "\n";
}

std::string conversion_error(int line, std::string_view shown, std::string_view kind, std::string_view item) {
    return "adductprep: input conversion error on standard input, line " + std::to_string(line) + ": " +
           std::string(shown) + " does not fit " + std::string(kind) + " (error 64) while reading " +
           std::string(item) + "\n";
}

std::string end_of_file(int lines, std::string_view item) {
    return "adductprep: end of file on standard input after line " + std::to_string(lines) +
           " (error 24) while reading " + std::string(item) + "\n";
}

// Input that ends with the molecule, as a plain .xyz file does.
std::string deck_missing(int lines) {
    return "adductprep: end of file on standard input after line " + std::to_string(lines) +
           " (error 24): the 17-line control deck after the molecule is missing\n";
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
        {"atom count", with_line(1, "four"), 59, syntax_error(1, "'four'", integer, atom_count)},
        {"run mode", with_line(8, "add"), 59, syntax_error(8, "'add'", integer, run_mode)},
        {"site atom", with_line(11, "O"), 59, syntax_error(11, "'O'", integer, site_atom)},
        {"removal atom", with_line(14, "none"), 59, syntax_error(14, "'none'", integer, removal_atom)},
        {"processor count", with_line(22, "eight"), 59, syntax_error(22, "'eight'", integer, processor_count)},
        {"solvent model", with_line(23, "pcm"), 59, syntax_error(23, "'pcm'", integer, solvent_model)},
        // A sign or a point alone, and a number with a unit glued on, are no numbers.
        {"lone minus sign", with_line(8, "-"), 59, syntax_error(8, "'-'", integer, run_mode)},
        {"lone point", with_line(22, "."), 59, syntax_error(22, "'.'", integer, processor_count)},
        {"exponent without digits", with_line(22, "8e"), 59, syntax_error(22, "'8e'", integer, processor_count)},
        {"number with a unit", with_token(3, 3, "-0.529A"), 59, syntax_error(3, "'-0.529A'", real, atom(1, 4))},
        {"repeat count of zero", with_line(8, "0*1"), 59, syntax_error(8, "'0*'", "a repeat count", run_mode)},
    };
    // Every coordinate of every atom.
    for (int k = 1; k <= 4; ++k) {
        for (std::size_t axis = 1; axis <= 3; ++axis) {
            cases.push_back({"atom " + std::to_string(k) + " coordinate " + std::to_string(axis),
                             with_token(2 + k, axis, "x"), 59, syntax_error(2 + k, "'x'", real, atom(k, 4))});
        }
    }
    check_failed_reads(cases);
}

TEST(BadInput, InputCutOffAfterEveryStep) {
    // The 20 read steps: the lines consumed once each is done (step 3 reads
    // the four atom lines 3 to 6), and the diagnostic when the input ends
    // before it.
    const struct {
        int lines_after;
        std::string diagnostic_before;
    } steps[20] = {
        {1, end_of_file(0, atom_count)},
        {2, end_of_file(1, "the title line")},
        {6, end_of_file(2, atom(1, 4))},
        {7, deck_missing(6)},
        {8, end_of_file(7, run_mode)},
        {9, end_of_file(8, "the line after the run mode")},
        {10, end_of_file(9, "the label before the site atom")},
        {11, end_of_file(10, site_atom)},
        {12, end_of_file(11, "the line after the site atom")},
        {13, end_of_file(12, "the label before the removal atom")},
        {14, end_of_file(13, removal_atom)},
        {15, end_of_file(14, "the line after the removal atom")},
        {16, end_of_file(15, "the label before the group")},
        {17, end_of_file(16, value("group", 5))},
        {18, end_of_file(17, "the line after the group")},
        {19, end_of_file(18, "the label before the file names")},
        {20, end_of_file(19, job_file_name)},
        {21, end_of_file(20, value("checkpoint file name", 7))},
        {22, end_of_file(21, processor_count)},
        {23, end_of_file(22, solvent_model)},
    };
    std::vector<FailedRead> cases = {{"empty input", "", 24, steps[0].diagnostic_before}};
    for (int step = 1; step < 20; ++step) {
        const int n = steps[step - 1].lines_after;
        cases.push_back({"after step " + std::to_string(step), first_lines(n), 24, steps[step].diagnostic_before});
    }
    for (int atoms = 1; atoms < 4; ++atoms) {
        cases.push_back({"after atom " + std::to_string(atoms), first_lines(2 + atoms), 24,
                         end_of_file(2 + atoms, atom(atoms + 1, 4))});
    }
    cases.push_back({"inside an atom line", first_lines(2) + "C    0.000000", 24, end_of_file(3, atom(1, 4))});
    cases.push_back({"inside a quoted name", first_lines(19) + "'formaldehyde_h.com\nx.chk\n8\n1\n", 24,
                     end_of_file(23, job_file_name)});
    check_failed_reads(cases);

    // After the last step the input is complete, with or without its last line feed.
    const std::string deck = base_deck();
    const RunResult result = run_on_text(deck.substr(0, deck.size() - 1));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.files, base_result().files);
}

// Decks shifted by a line, or cut short: the diagnostic names what was being
// read, so the shift shows even where the line number points past it.
TEST(BadInput, ShiftedAndShortLines) {
    check_failed_reads({
        // The fourth value comes from the next line: the symbol O.
        {"atom line with three values", with_line(3, "C    0.000000    0.000000"), 59,
         syntax_error(4, "'O'", real, atom(1, 4))},
        // The first atom line is taken for the title; the label after the
        // atoms is then read as atom 4.
        {"missing title line", without_line(2), 59, syntax_error(6, "'mode:'", real, atom(4, 4))},
        // One atom more than the molecule has: the label after the atoms is
        // read as atom 5, its second word as the x coordinate.
        {"atom count one too high", with_line(1, "5"), 59, syntax_error(7, "'mode:'", real, atom(5, 5))},
        // One atom too few: the last atom line passes for the label, the
        // label is read as the run mode.
        {"atom count one too low", with_line(1, "3"), 59, syntax_error(7, "'run'", integer, run_mode)},
        // A line of only a tab is blank: the run mode read passes over it
        // and the empty line 9 and meets the label of line 10.
        {"run mode line of only a tab", with_line(8, "\t"), 59, syntax_error(10, "'atom'", integer, run_mode)},
        {"extra line before the site label", with_line_before(10, "extra"), 59,
         syntax_error(11, "'atom'", integer, site_atom)},
        // The group label is read as the group, the next label as the job
        // file name, and the checkpoint name lands on the processor count.
        {"extra empty line before the group label", with_line_before(16, ""), 59,
         syntax_error(22, "'formaldehyde_h.chk'", integer, processor_count)},
        // A plain .xyz file: the molecule and nothing after it.
        {"molecule only", first_lines(6), 24, deck_missing(6)},
        {"molecule only, last line without its line feed", first_lines(6).substr(0, first_lines(6).size() - 1), 24,
         deck_missing(6)},
        {"molecule and a label only", first_lines(7), 24, end_of_file(7, run_mode)},
    });
}

TEST(BadInput, NumbersThatDoNotFit) {
    check_failed_reads({
        {"atom count 2147483648", with_line(1, "2147483648"), 64, conversion_error(1, "'2147483648'", integer, atom_count)},
        {"processor count 2147483648", with_line(22, "2147483648"), 64,
         conversion_error(22, "'2147483648'", integer, processor_count)},
        {"processor count -2147483649", with_line(22, "-2147483649"), 64,
         conversion_error(22, "'-2147483649'", integer, processor_count)},
        {"processor count 2147483648 in real form", with_line(22, "2147483648.0"), 64,
         conversion_error(22, "'2147483648.0'", integer, processor_count)},
        {"site atom 1e10", with_line(11, "1e10"), 64, conversion_error(11, "'1e10'", integer, site_atom)},
        {"coordinate 1e400", with_token(4, 3, "1e400"), 64, conversion_error(4, "'1e400'", real, atom(2, 4))},
        {"coordinate -1D400", with_token(4, 1, "-1D400"), 64, conversion_error(4, "'-1D400'", real, atom(2, 4))},
        {"run mode 1e400", with_line(8, "1e400"), 64, conversion_error(8, "'1e400'", integer, run_mode)},
    });
}

TEST(BadInput, OddBytes) {
    const std::string x40(40, 'x');
    check_failed_reads({
        {"NUL byte in a number", with_line(8, std::string("0\0", 2)), 59, syntax_error(8, "'0\\x00'", integer, run_mode)},
        {"100,000-character token", with_line(8, std::string(100000, 'x')), 59,
         syntax_error(8, "'" + x40 + "...'", integer, run_mode)},
        {"non-ASCII byte in a number", with_line(22, "8\xc2\xb9"), 59, syntax_error(22, "'8\\xc2\\xb9'", integer, processor_count)},
        // A carriage return not followed by a line feed is part of the line.
        {"carriage return inside a line", with_line(8, "0\r0"), 59, syntax_error(8, "'0\\x0d0'", integer, run_mode)},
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
        std::string err;         // the warning of a cut name
    } cases[] = {
        {"quoted name with blanks", with_line(20, "'my job file.com'"), "my job file.com", chk, ""},
        {"quotation marks", with_line(20, "\"my job file.com\" trailing words"), "my job file.com", chk, ""},
        {"doubled apostrophe", with_line(20, "'it''s.com'"), "it's.com", chk, ""},
        {"quoted name with blanks around it", with_line(20, "'  padded.com  '"), "padded.com", chk, ""},
        {"unquoted name ends at a blank", with_line(20, "my job.com"), "my", chk, ""},
        {"slash in a name", with_line(20, "jobs/formaldehyde.com"), "jobs/formaldehyde.com", chk, ""},
        {"names longer than 25 characters",
         with_line(20, "formaldehyde_proton_adduct_job.com"), "formaldehyde_proton_adduc", chk,
         "adductprep: warning: job file name 'formaldehyde_proton_adduct_job.com' cut to 25 characters: "
         "'formaldehyde_proton_adduc'\n"},
        {"checkpoint name longer than 25 characters", with_line(21, "formaldehyde_proton_adduct_job.chk"),
         "formaldehyde_h.com", " %chk=formaldehyde_proton_adduc",
         "adductprep: warning: checkpoint file name 'formaldehyde_proton_adduct_job.chk' cut to 25 characters: "
         "'formaldehyde_proton_adduc'\n"},
        {"checkpoint name of exactly 25 characters", with_line(21, "formaldehyde_h_proton.chk"),
         "formaldehyde_h.com", " %chk=formaldehyde_h_proton.chk", ""},
        {"100,000-character name", with_line(20, std::string(100000, 'n')), std::string(25, 'n'), chk,
         "adductprep: warning: job file name '" + std::string(40, 'n') + "...' cut to 25 characters: '" +
             std::string(25, 'n') + "'\n"},
        {"non-ASCII name (UTF-8)", with_line(20, "na\xc3\xafve.com"), "na\xc3\xafve.com", chk, ""},
        {"non-ASCII name (Latin-1)", with_line(20, "caf\xe9.com"), "caf\xe9.com", chk, ""},
        // 25 bytes: the cut falls inside the two bytes of the last letter.
        {"name cut inside a UTF-8 character", with_line(20, "formaldehyde_h_adduct_tt\xc3\xa9.com"),
         "formaldehyde_h_adduct_tt\xc3", chk,
         "adductprep: warning: job file name 'formaldehyde_h_adduct_tt\\xc3\\xa9.com' cut to 25 characters: "
         "'formaldehyde_h_adduct_tt\\xc3'\n"},
        {"name under HOME", with_line(20, "~/jobs/f.com"), "/home/chemist/jobs/f.com", chk, ""},
        {"CR LF after a quoted name", with_line(20, "'my job.com'\r"), "my job.com", chk, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        ASSERT_EQ(result.files.size(), 1u);
        EXPECT_EQ(result.files.begin()->first, c.path);
        EXPECT_EQ(checkpoint_line(result.files.begin()->second), c.chk_line);
        expect_promises_kept(result);
    }
}

// A value longer than its field keeps its leftmost characters, and a
// warning shows it as read and as used; standard output, the files and the
// status are those of the deck with the value as used.
TEST(BadInput, CutValuesAreSaidOnStandardError) {
    const std::string name40 = "formaldehyde_proton_adduct_job_file_.com";
    const std::string name41 = "formaldehyde_proton_adduct_job_file_x.com";
    const struct {
        std::string name;
        std::string deck;
        std::string as_used;  // the deck with the values as used
        std::string err;
    } cases[] = {
        {"group BH3THF", with_line(17, "BH3THF"), with_line(17, "BH3"),
         "adductprep: warning: group 'BH3THF' cut to 3 characters: 'BH3'\n"},
        {"group BF3.OEt2", with_line(17, "BF3.OEt2"), with_line(17, "BF3"),
         "adductprep: warning: group 'BF3.OEt2' cut to 3 characters: 'BF3'\n"},
        {"group with a word after a blank, quoted", with_line(17, "'BF3   x'"), with_line(17, "BF3"),
         "adductprep: warning: group 'BF3   x' cut to 3 characters: 'BF3'\n"},
        // Only blanks are dropped: nothing is lost, nothing said.
        {"group with blanks after it, quoted", with_line(17, "'BF3      '"), with_line(17, "BF3"), ""},
        {"job file name with an escape byte", with_line(20, "'job\x1b[31m_formaldehyde_h_red.com'"),
         with_line(20, "'job\x1b[31m_formaldehyde_h_r'"),
         "adductprep: warning: job file name 'job\\x1b[31m_formaldehyde_h_red.com' cut to 25 characters: "
         "'job\\x1b[31m_formaldehyde_h_r'\n"},
        {"40-character name shown whole", with_line(20, name40), with_line(20, name40.substr(0, 25)),
         "adductprep: warning: job file name '" + name40 + "' cut to 25 characters: '" + name40.substr(0, 25) +
             "'\n"},
        {"41-character name shown in part", with_line(20, name41), with_line(20, name41.substr(0, 25)),
         "adductprep: warning: job file name '" + name41.substr(0, 40) + "...' cut to 25 characters: '" +
             name41.substr(0, 25) + "'\n"},
        {"every text cut, in the order read",
         joined([] {
             std::vector<std::string> lines = base_lines();
             lines[16] = "BF3.OEt2";
             lines[19] = "formaldehyde_bf3_adduct_job.com";
             lines[20] = "formaldehyde_bf3_adduct_job.chk";
             return lines;
         }()),
         joined([] {
             std::vector<std::string> lines = base_lines();
             lines[16] = "BF3";
             lines[19] = "formaldehyde_bf3_adduct_j";
             lines[20] = "formaldehyde_bf3_adduct_j";
             return lines;
         }()),
         "adductprep: warning: group 'BF3.OEt2' cut to 3 characters: 'BF3'\n"
         "adductprep: warning: job file name 'formaldehyde_bf3_adduct_job.com' cut to 25 characters: "
         "'formaldehyde_bf3_adduct_j'\n"
         "adductprep: warning: checkpoint file name 'formaldehyde_bf3_adduct_job.chk' cut to 25 characters: "
         "'formaldehyde_bf3_adduct_j'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run_on_text(c.deck);
        const RunResult reference = run_on_text(c.as_used);
        ASSERT_EQ(reference.err, "");
        ASSERT_EQ(reference.files.size(), 1u);
        EXPECT_EQ(result.status, reference.status);
        EXPECT_EQ(result.out, reference.out);
        EXPECT_EQ(result.files, reference.files);
        EXPECT_EQ(result.err, c.err);
        expect_promises_kept(result);
    }
    // Input that can not be read warns of nothing: its diagnostic is the one line.
    std::vector<std::string> lines = base_lines();
    lines[16] = "BH3THF";
    lines[21] = "eight";
    const RunResult unread = run_on_text(joined(lines));
    EXPECT_EQ(unread.status, 59);
    EXPECT_EQ(unread.err, syntax_error(22, "'eight'", integer, processor_count));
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
    EXPECT_EQ(huge.err, end_of_file(4, atom(3, 2000000000)));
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

}  // namespace bad_input_test
}  // namespace adductprep

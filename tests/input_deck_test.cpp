// The molecule and the control deck: what each line fills, which changes to
// the layout are harmless, which shift the deck, and how short or bad input
// ends the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/input_deck.hpp"
#include "cli/single_deck.hpp"
#include "io/status.hpp"

namespace adductprep {
namespace input_deck_test {

using Lines = std::vector<std::string>;

// The formaldehyde example: 23 lines, the labels free text.
const Lines example = {
    "4",                                              // 0  atom_count
    "formaldehyde",                                   // 1  title
    "C    0.000000    0.000000   -0.529000",          // 2
    "O    0.000000    0.000000    0.676000",          // 3
    "H    0.000000    0.935000   -1.116000",          // 4
    "H    0.000000   -0.935000   -1.116000",          // 5
    "run mode: 0 add, 1 remove, 2 remove and add",    // 6
    "0",                                              // 7  run_mode
    "",                                               // 8
    "atom that receives the group",                   // 9
    "2",                                              // 10 site_atom
    "",                                               // 11
    "atom that loses a hydrogen",                     // 12
    "0",                                              // 13 removal_atom
    "",                                               // 14
    "group to add",                                   // 15
    "H",                                              // 16 group
    "",                                               // 17
    "job file and checkpoint file",                   // 18
    "formaldehyde_h.com",                             // 19 job file
    "formaldehyde_h.chk",                             // 20 checkpoint
    "8",                                              // 21 processor count
    "1",                                              // 22 solvent_model
};

// Each line is followed by end, the last one too: {"4", "title"} gives "4\ntitle\n". Passing
// "\r\n" builds a CR LF deck, and an entry that itself holds "\n" becomes several input lines.
std::string joined(const Lines& lines, const std::string& end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// Takes the lines by value and returns the edited copy, so one edit never changes example. The
// index must already exist, since operator[] does not check it.
Lines with_line(Lines lines, std::size_t index, const std::string& line) {
    lines[index] = line;
    return lines;
}

// The new line goes before the one now at index, so inserted(example, 9, "x") puts "x" just ahead
// of the site label. Inserting twice at the same index stacks the two lines there.
Lines inserted(Lines lines, std::size_t index, const std::string& line) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), line);
    return lines;
}

// The index must be below size. The chained calls erase 5, 4, 3 and 2 in that order, highest
// first, so each earlier atom line keeps its index until its turn.
Lines erased(Lines lines, std::size_t index) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    return lines;
}

// count must not exceed size. first(example, 0) is an empty deck and first(example, 22) ends just
// after the processor count.
Lines first(const Lines& lines, std::size_t count) { return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count)); }

// The outcome of one read_input call. stopped and status are set only when it returns an Error,
// and input stays default-constructed then.
struct Read {
    bool stopped = false;
    int status = 0;
    Input input;
    std::string err;
    long lines = 0;
};

// Reads from an in-memory source and keeps lines_read after either outcome. The tests can then see
// how far the reader went, for instance that it stopped at the last deck value.
Read read_text(const std::string& text) {
    LineSource input = lines_from_text(text);
    Read read;
    auto result = read_input(input);
    if (const Error* error = std::get_if<Error>(&result)) {
        read.stopped = true;
        read.status = exit_status(error->kind);
        // Formats the reason only for the assertion message printed when a case stops
        // unexpectedly.
        read.err = "adductprep: " + error->reason + "\n";
    } else {
        read.input = std::move(std::get<Input>(result));
    }
    read.lines = input.lines_read;
    return read;
}

// resize pads with blanks or cuts, so the result is always exactly width characters. That matches
// the fixed 25-column name fields of the deck.
std::string pad(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Appends each stored symbol with a "|" after it, so the padding stays visible. A one-letter
// symbol held in two characters shows as "C |".
std::string symbols(const Molecule& molecule) {
    std::string all;
    for (const Symbol& s : molecule.symbols) all += std::string(s.data(), s.size()) + "|";
    return all;
}

TEST(InputDeck, ExampleFillsMoleculeAndDeck) {
    // Anything after the last value is never read.
    const Read read = read_text(joined(example) + "never read\n");
    ASSERT_FALSE(read.stopped) << read.err;
    // 23 is exactly the example's line count, so the extra "never read" line is not consumed once
    // the solvent model is read.
    EXPECT_EQ(read.lines, 23);
    const Molecule& m = read.input.molecule;
    EXPECT_EQ(read.input.stated_atom_count, 4);
    EXPECT_EQ(atom_count(m), 4);
    // Every symbol is kept two characters wide: "C" is stored as "C " and "Cl" fills both
    // characters.
    EXPECT_EQ(symbols(m), "C |O |H |H |");
    ASSERT_EQ(m.positions.size(), 4u);
    const double expected[4][3] = {{0.0, 0.0, -0.529}, {0.0, 0.0, 0.676}, {0.0, 0.935, -1.116}, {0.0, -0.935, -1.116}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        // Exact equality holds because each coordinate text reads to the same double as the
        // matching literal.
        EXPECT_EQ(m.positions[i].x, expected[i][0]);
        EXPECT_EQ(m.positions[i].y, expected[i][1]);
        EXPECT_EQ(m.positions[i].z, expected[i][2]);
    }
    const Deck& d = read.input.deck;
    EXPECT_EQ(d.run_mode, 0);
    EXPECT_EQ(d.site_atom, 2);
    EXPECT_EQ(d.removal_atom, 0);
    // The group field is three characters wide, and the two file names are 25 wide: the
    // 18-character name gets seven trailing blanks.
    EXPECT_EQ(d.group, "H  ");
    EXPECT_EQ(d.job_name, "formaldehyde_h.com       ");
    EXPECT_EQ(d.checkpoint_name, "formaldehyde_h.chk       ");
    EXPECT_EQ(d.processor_count, 8);
    EXPECT_EQ(d.solvent_model, 1);
}

// What single deck lines fill, read through the whole sequence.
TEST(InputDeck, ValueLines) {
    // check runs only after the read is known not to have stopped, so it can inspect the Input
    // directly.
    struct Case {
        std::string name;
        Lines lines;
        std::function<void(const Input&)> check;
    };
    // A value line gives only its first value. "2.9" and "-1.9" truncate toward zero. A null from
    // ",", a "/" or "3*" leaves the field at 0, and anything after it on the line is ignored.
    const Case cases[] = {
        {"element tokens",
         with_line(with_line(with_line(example, 2, "Cl1 0.0 0.0 -0.529"), 3, "o 0 0 0.676"), 5, "'H' 0 -0.935 -1.116 1"),
         [](const Input& in) { EXPECT_EQ(symbols(in.molecule), "Cl|o |H |H |"); }},
        {"site 2, 3", with_line(example, 10, "2, 3"), [](const Input& in) { EXPECT_EQ(in.deck.site_atom, 2); }},
        {"site 2.9", with_line(example, 10, "2.9"), [](const Input& in) { EXPECT_EQ(in.deck.site_atom, 2); }},
        {"site null", with_line(example, 10, ","), [](const Input& in) { EXPECT_EQ(in.deck.site_atom, 0); }},
        {"site null then value", with_line(example, 10, " , 4"), [](const Input& in) { EXPECT_EQ(in.deck.site_atom, 0); }},
        {"site slash", with_line(example, 10, "/"), [](const Input& in) { EXPECT_EQ(in.deck.site_atom, 0); }},
        {"site r*", with_line(example, 10, "3*"), [](const Input& in) { EXPECT_EQ(in.deck.site_atom, 0); }},
        {"removal null", with_line(example, 13, ","), [](const Input& in) { EXPECT_EQ(in.deck.removal_atom, 0); }},
        {"removal slash", with_line(example, 13, "/ 3"), [](const Input& in) { EXPECT_EQ(in.deck.removal_atom, 0); }},
        {"removal 3", with_line(example, 13, "3"), [](const Input& in) { EXPECT_EQ(in.deck.removal_atom, 3); }},
        {"group Li", with_line(example, 16, "Li"), [](const Input& in) { EXPECT_EQ(in.deck.group, "Li "); }},
        {"group BF3 adduct", with_line(example, 16, "BF3 adduct"),
         [](const Input& in) { EXPECT_EQ(in.deck.group, "BF3"); }},
        {"group quoted", with_line(example, 16, "'BF3 adduct'"),
         [](const Input& in) { EXPECT_EQ(in.deck.group, "BF3"); }},
        {"group lower case", with_line(example, 16, "bh3"), [](const Input& in) { EXPECT_EQ(in.deck.group, "bh3"); }},
        {"long names are cut",
         with_line(with_line(example, 19, "a_very_long_job_file_name_indeed.com"), 20, "'checkpoint with blanks and more.chk'"),
         [](const Input& in) {
             // The unquoted name is cut to its first 25 characters: "a_very_long_job_file_name" is
             // exactly that many.
             EXPECT_EQ(in.deck.job_name, "a_very_long_job_file_name");
             // A quoted name keeps its inner blanks, and the cut still falls at 25 characters, in
             // the middle of "and".
             EXPECT_EQ(in.deck.checkpoint_name, "checkpoint with blanks an");
         }},
        {"path", with_line(example, 19, "~/jobs/mol.com"),
         [](const Input& in) { EXPECT_EQ(in.deck.job_name, pad("~/jobs/mol.com", 25)); }},
        // fields whose read supplies no value keep 0 or blanks
        {"nulls elsewhere",
         with_line(with_line(with_line(with_line(example, 7, ","), 19, ","), 21, "/"), 22, ","),
         [](const Input& in) {
             // Each field whose read finds a null keeps its default: 0 for numbers, 25 blanks for
             // a name.
             EXPECT_EQ(in.deck.run_mode, 0);
             EXPECT_EQ(in.deck.job_name, std::string(25, ' '));
             EXPECT_EQ(in.deck.processor_count, 0);
             EXPECT_EQ(in.deck.solvent_model, 0);
         }},
        {"nproc real form", with_line(example, 21, "-1.9"), [](const Input& in) { EXPECT_EQ(in.deck.processor_count, -1); }},
        // with no atoms the deck starts on the third line
        {"no atoms", erased(erased(erased(erased(with_line(with_line(example, 7, "2"), 0, "0"), 5), 4), 3), 2),
         [](const Input& in) { EXPECT_EQ(in.stated_atom_count, 0); EXPECT_EQ(atom_count(in.molecule), 0); EXPECT_TRUE(in.molecule.symbols.empty());
                               // With a count of 0 the four atom lines are removed, so run mode
                               // comes straight after its label, which now follows the title.
                               EXPECT_EQ(in.deck.run_mode, 2); EXPECT_EQ(in.deck.site_atom, 2); }},
        {"negative count", with_line(erased(erased(erased(erased(example, 5), 4), 3), 2), 0, "-3"),
         [](const Input& in) { EXPECT_EQ(in.stated_atom_count, -3); EXPECT_EQ(atom_count(in.molecule), 0); EXPECT_TRUE(in.molecule.positions.empty());
                               // A negative count reads no atom lines, but stated_atom_count keeps
                               // the -3 as it was given.
                               EXPECT_EQ(in.deck.site_atom, 2); EXPECT_EQ(in.deck.processor_count, 8); }},
    };
    // Every case must read through the whole deck without stopping before its own check runs.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Read read = read_text(joined(k.lines));
        ASSERT_FALSE(read.stopped) << read.err;
        k.check(read.input);
    }
}

// Changes that leave the run exactly as it was: the same job file.
TEST(InputDeck, HarmlessLayoutChanges) {
    // The unchanged example is the reference: it must succeed and write only formaldehyde_h.com.
    const RunResult baseline = run_on_text(joined(example));
    ASSERT_EQ(baseline.status, 0);
    ASSERT_EQ(baseline.files.count("formaldehyde_h.com"), 1u);
    ASSERT_EQ(baseline.files.size(), 1u);

    // Text after the fourth value of an atom line is never read, whether it is a number, a tab,
    // words or a comma.
    Lines fifth_column = example;
    fifth_column[2] += " 6";
    fifth_column[3] += "\t8";
    fifth_column[4] += " 1 extra words";
    fifth_column[5] += ",1";

    struct Case {
        std::string name;
        std::string text;
    };
    // Empty or blank lines in front of a value line are skipped, while the labels and the title
    // are taken line by line. Compare the shifting cases in the next test, where a line placed
    // before a label is not skipped.
    const Case cases[] = {
        {"empty line before the count", joined(inserted(example, 0, ""))},
        {"empty line before an atom", joined(inserted(example, 3, ""))},
        {"empty line before run_mode", joined(inserted(example, 7, ""))},
        {"blank line before site_atom", joined(inserted(example, 10, " \t "))},
        {"empty line before removal_atom", joined(inserted(example, 13, ""))},
        {"empty line before the group", joined(inserted(example, 16, ""))},
        {"two empty lines before the job file name", joined(inserted(inserted(example, 19, ""), 19, ""))},
        {"empty line before the checkpoint name", joined(inserted(example, 20, ""))},
        {"empty line before the processor count", joined(inserted(example, 21, ""))},
        {"empty line before solvent_model", joined(inserted(example, 22, ""))},
        {"fifth column", joined(fifth_column)},
        {"commas and tabs", joined(with_line(with_line(example, 2, "C,0,0,-0.529"), 3, "O\t0\t0\t0.676\t"))},
        {"exponents", joined(with_line(with_line(example, 2, "C 0.0d0 0.0Q0 -5.29e-1"), 3, "O 0 0 0.676D0"))},
        {"repeat count", joined(with_line(example, 2, "C 2*0 -0.529"))},
        {"null coordinates", joined(with_line(example, 2, "C,,,-0.529"))},
        {"quoted symbol", joined(with_line(example, 2, "'C' 0 0 -0.529"))},
        {"blanks around", joined(with_line(example, 2, "   C    0 0 -0.529   "))},
        {"slash after the last value", joined(with_line(example, 2, "C 0 0 -0.529 / 1 2"))},
        {"comma after the last value", joined(with_line(example, 2, "C 0 0\t-0.529,"))},
        {"atom split over lines", joined(with_line(example, 2, "C 0\n0\n\n-0.529"))},
        {"one CR LF line", joined(with_line(example, 3, "O 0 0 0.676\r"))},
        {"site 2, 3", joined(with_line(example, 10, "2, 3"))},
        {"site 2.9", joined(with_line(example, 10, "2.9"))},
        {"site 2 / 7", joined(with_line(example, 10, "2 / 7"))},
        {"labels never looked at",
         joined(with_line(with_line(with_line(example, 8, "garbage 1 2 3"), 9, "'unbalanced, / 3*4"), 17, "\"x"))},
        {"title with anything", joined(with_line(example, 1, "'4 / , 2*"))},
        {"quoted names", joined(with_line(with_line(example, 19, "'formaldehyde_h.com'"), 20, "\"formaldehyde_h.chk\""))},
        {"group with more words", joined(with_line(example, 16, "H proton"))},
        {"nproc in real form", joined(with_line(example, 21, "8.0 16"))},
        {"CR LF", joined(example, "\r\n")},
        {"no final line feed", joined(example).substr(0, joined(example).size() - 1)},
        {"final CR", joined(example).substr(0, joined(example).size() - 1) + "\r"},
        {"more after the deck", joined(example) + "0\nmore text\n"},
    };
    // A harmless change must match the baseline in every output: status, standard error, standard
    // output and the set of files with their contents.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const RunResult result = run_on_text(k.text);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, baseline.out);
        EXPECT_EQ(result.files, baseline.files);
    }
}

// Changes that end the run with a read status and no job file.
TEST(InputDeck, ShiftedOrShortDecksStop) {
    // Only three values on the first atom line, so the reader takes its z from the next line's
    // "O". That token is not a number, so the run stops with 59 and quotes 'O'.
    Lines no_newline_three_values = with_line(example, 2, "C 0.0 0.0");
    // shown is checked only when non-empty; the cases that leave it empty are checked for the
    // status alone.
    struct Case {
        std::string name;
        std::string text;
        int status;
        std::string shown;  // the token the diagnostic quotes
    };
    // In these cases 59 comes with a token that is not a number, 24 with input that ends before
    // the deck does, and 64 with a number out of range for its field.
    const Case cases[] = {
        // no title: the first atom line is skipped, the fourth atom read takes
        // the label after the atoms
        {"missing title", joined(erased(example, 1)), 59, "'mode:'"},
        // an extra line before a label shifts the deck: a label is read as site_atom
        {"extra label line", joined(inserted(example, 9, "another label")), 59, "'atom'"},
        {"extra empty line before a label", joined(inserted(example, 9, "")), 59, "'atom'"},
        // three values on an atom line: the fourth comes from the next line
        {"three values", joined(no_newline_three_values), 59, "'O'"},
        {"ends after the processor count", joined(first(example, 22)), 24, ""},
        {"ends inside the atoms", joined(first(example, 4)), 24, ""},
        {"ends with an open quote", joined(with_line(first(example, 20), 19, "'formaldehyde_h.com")), 24, ""},
        {"empty input", "", 24, ""},
        {"huge count, short input", "2000000000\ntitle\nC 0 0 0\n", 24, ""},
        {"count out of range", joined(with_line(example, 0, "2147483648")), 64, "'2147483648'"},
        {"coordinate out of range", joined(with_line(example, 2, "C 0 0 1e400")), 64, "'1e400'"},
        {"coordinate with a letter", joined(with_line(example, 2, "C 0 0 -0.529x")), 59, "'-0.529x'"},
        {"coordinate NaN", joined(with_line(example, 3, "O 0 NaN 0.676")), 59, "'NaN'"},
        {"coordinate with a CR inside", joined(with_line(example, 3, "O 0 0 0.676\r ")), 59, ""},
        {"run_mode out of range", joined(with_line(example, 7, "1e10")), 64, "'1e10'"},
        {"nproc not a number", joined(with_line(example, 21, "eight")), 59, "'eight'"},
        {"solvent NaN", joined(with_line(example, 22, "NaN")), 59, "'NaN'"},
    };
    // Each stop writes no job file and nothing on standard output. Standard error must name the
    // status as "error <status>".
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const RunResult result = run_on_text(k.text);
        EXPECT_EQ(result.status, k.status);
        EXPECT_TRUE(result.files.empty());
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("error " + std::to_string(k.status)), std::string::npos) << result.err;
        if (!k.shown.empty()) {
            EXPECT_NE(result.err.find(k.shown), std::string::npos) << result.err;
        }
    }
    // Every prefix of the deck, the empty one too, ends with 24.
    for (std::size_t n = 0; n < example.size(); ++n) {
        // The prefixes run from 0 to 22 lines, so each one lacks at least the solvent model line
        // and must end the same way as empty input.
        SCOPED_TRACE("first " + std::to_string(n) + " lines");
        const RunResult result = run_on_text(joined(first(example, n)));
        EXPECT_EQ(result.status, 24);
        EXPECT_TRUE(result.files.empty());
    }
}

// A cut job name also names the file written: "formaldehyde_h_adduct_job" is the first 25
// characters of the given name.
TEST(InputDeck, LongNamesAreCutEverywhere) {
    const Lines lines =
        with_line(with_line(example, 19, "formaldehyde_h_adduct_job_file.com"), 20, "formaldehyde_h_adduct_checkpoint.chk");
    const RunResult result = run_on_text(joined(lines));
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.files.size(), 1u);
    ASSERT_EQ(result.files.count("formaldehyde_h_adduct_job"), 1u);
    const std::string& job = result.files.at("formaldehyde_h_adduct_job");
    std::size_t count = 0;
    // Searching again from at + 1 counts every %chk line in the file, not just the first.
    for (std::size_t at = job.find("%chk="); at != std::string::npos; at = job.find("%chk=", at + 1)) {
        // 32 characters: the leading blank, "%chk=", the 25-character cut name and the line feed,
        // so no blank padding follows the name.
        EXPECT_EQ(job.substr(at - 1, 32), " %chk=formaldehyde_h_adduct_che\n");
        ++count;
    }
    // There is one %chk line for each job in the file, and the file holds three jobs.
    EXPECT_EQ(count, 3u);
}

// With no atoms the deck still reads, and site 2 names no atom. The run then ends with status 0,
// the message on standard output and no file written.
TEST(InputDeck, NoAtomsStopsWithTheSiteMessage) {
    Lines lines = example;
    lines.erase(lines.begin() + 2, lines.begin() + 6);
    lines[0] = "0";
    const RunResult result = run_on_text(joined(lines));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, " something is wrong - can not find heavyatoms connected to the one to add\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.files.empty());
}

}  // namespace input_deck_test
}  // namespace adductprep

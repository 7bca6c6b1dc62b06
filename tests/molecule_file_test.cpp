// The molecule-file readers: strict XYZ, MOL and SDF (V2000 and V3000), the
// format table, and the messages of files that do not read.
#include "formats/molecule_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "chem/periodic_table.hpp"
#include "formats/mdl_format.hpp"
#include "formats/xyz_format.hpp"

namespace adductprep {
namespace molecule_file_test {

// Returns the atom's symbol with trailing blanks removed, so a symbol held padded (such as "O ")
// compares equal to "O". Atoms are numbered from 1 here: atom 1 of the water below is its oxygen.
std::string symbol_text(const Molecule& molecule, std::int32_t atom) {
    std::string s(text(symbol(molecule, atom)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Lookup ignores case and a trailing blank but refuses any digit ("Cl1" gives 0), and 0 means no
// element. The reverse lookup gives an empty symbol past the last element, 118.
TEST(PeriodicTable, SymbolsInAnyCaseAndNumbers) {
    EXPECT_EQ(atomic_number("H"), 1);
    EXPECT_EQ(atomic_number("cl"), 17);
    EXPECT_EQ(atomic_number("CL "), 17);
    EXPECT_EQ(atomic_number("Og"), 118);
    EXPECT_EQ(atomic_number("Xx"), 0);
    EXPECT_EQ(atomic_number("Cl1"), 0);
    EXPECT_EQ(standard_symbol(26), "Fe");
    EXPECT_EQ(standard_symbol(119), "");
    // Every symbol reads back as its own number.
    for (int z = 1; z <= heaviest_element; ++z) EXPECT_EQ(atomic_number(standard_symbol(z)), z) << z;
}

// Two molecules in one text. The first has LF ends, a padded title and lower-case symbols, and its
// third atom is given by atomic number 1. The second has CR LF ends, a charge written with blanks
// around the equals sign, and columns past z that must be ignored. Its numbers take the forms
// "+1.5e0", "-2." and ".25", and blank lines follow the last atom.
TEST(XyzFormat, SeveralMoleculesCaseAtomicNumbersChargeAndExtraColumns) {
    const MoleculeFile file = read_xyz("two.xyz",
                                       "3\n  water  \no 0 0 0.1173\nh 0 0.7572 -0.4692\n1 0 -0.7572 -0.4692\n"
                                       "\n"
                                       "4\r\nacetate? no: hydroxide and more, charge = -1 Properties=species:S:1:pos:R:3\r\n"
                                       "8 0 0 0 0.1 0.2\r\nH 0.97 0 0 extra\r\nCL +1.5e0 -2. .25\r\nbr 1 1 1\r\n\n\n");
    // The message is streamed only when the assertion fails, so the reason is read only when an
    // error is present.
    ASSERT_FALSE(file.error) << file.error->reason;
    ASSERT_EQ(file.molecules.size(), 2u);
    const ReadMolecule& water = file.molecules[0];
    EXPECT_EQ(water.title, "water");
    EXPECT_EQ(water.charge, 0);
    // first_line is the 1-based line of the atom count that opens the molecule.
    EXPECT_EQ(water.first_line, 1);
    ASSERT_EQ(atom_count(water.molecule), 3);
    EXPECT_EQ(symbol_text(water.molecule, 1), "O");
    EXPECT_EQ(symbol_text(water.molecule, 3), "H");  // atomic number 1
    EXPECT_EQ(element(water.molecule, 1), Element::O);
    const ReadMolecule& second = file.molecules[1];
    EXPECT_EQ(second.first_line, 7);
    EXPECT_EQ(second.charge, -1);
    EXPECT_EQ(symbol_text(second.molecule, 1), "O");
    EXPECT_EQ(symbol_text(second.molecule, 3), "Cl");
    EXPECT_EQ(element(second.molecule, 3), Element::Cl);
    EXPECT_EQ(symbol_text(second.molecule, 4), "Br");
    // Compared exactly, so the reader must turn "+1.5e0", "-2." and ".25" into the same doubles as
    // these literals.
    EXPECT_EQ(position(second.molecule, 3).x, 1.5);
    EXPECT_EQ(position(second.molecule, 3).y, -2.0);
    EXPECT_EQ(position(second.molecule, 3).z, 0.25);
    EXPECT_EQ(position(second.molecule, 2).x, 0.97);
}

// A carriage return is a blank wherever it stands: a CR LF file whose CR a
// transfer doubled (the count line was refused as "1\r") reads as the LF one.
TEST(XyzFormat, DoubledCarriageReturnsReadAsBlanks) {
    // Every line ends in CR CR LF, and "H\r1.6" has a lone CR between the symbol and x; both must
    // read as blanks.
    const MoleculeFile doubled = read_xyz("cr.xyz", "2\r\r\nw charge=1\r\r\nLi 0 0 0\r\r\nH\r1.6 0 0\r\r\n");
    ASSERT_FALSE(doubled.error) << doubled.error->reason;
    ASSERT_EQ(doubled.molecules.size(), 1u);
    // The title keeps its inner text but loses the CRs at its end.
    EXPECT_EQ(doubled.molecules[0].title, "w charge=1");
    EXPECT_EQ(doubled.molecules[0].charge, 1);
    ASSERT_EQ(atom_count(doubled.molecules[0].molecule), 2);
    EXPECT_EQ(symbol_text(doubled.molecules[0].molecule, 2), "H");
    EXPECT_EQ(position(doubled.molecules[0].molecule, 2).x, 1.6);
}

// The charge key reads in any case, its value may be quoted or carry a plus sign, and it must be a
// whole key: "surcharge=5" and prose give the default 0. The same value given twice is accepted,
// while two different values are an error in bad_inputs.
TEST(XyzFormat, ChargeKeyForms) {
    struct Case {
        const char* comment;
        std::int32_t charge;
    };
    for (const Case& c : {Case{"charge=2", 2}, Case{"x Charge=\"-2\" y", -2}, Case{"charge=+1", 1},
                          Case{"surcharge=5", 0}, Case{"the charge is -1", 0}, Case{"charge=1 charge=1", 1}}) {
        // One lithium atom under the comment line, so only the comment decides the charge.
        const MoleculeFile file = read_xyz("c.xyz", std::string("1\n") + c.comment + "\nLi 0 0 0\n");
        ASSERT_FALSE(file.error) << c.comment << ": " << file.error->reason;
        EXPECT_EQ(file.molecules[0].charge, c.charge) << c.comment;
    }
}

// Every way a file can fail to read, with the part of the message that names
// the file, the line and what was expected.
struct BadInput {
    // Short name of the case, shown when the case fails.
    const char* label;
    // The reader under test; the XYZ, MOL and SDF readers share this signature, so one table
    // covers all three formats.
    MoleculeFile (*read)(std::string_view name, std::string_view text);
    // Whole file content handed to the reader.
    const char* text;
    // Substring the error reason must contain. It is not the full message, so wording around it
    // may change.
    const char* expected;
};

// Each row is one way to fail. XYZ cases include Fortran forms (slash, repeat count, D exponent,
// commas), non-finite numbers, bad counts and bad charge keys. MDL cases cover V2000 and V3000
// blocks that are cut short, misplaced or out of range.
const BadInput bad_inputs[] = {
    // The deck's forms in an XYZ atom line.
    {"slash", read_xyz, "1\nw\nH 0.96 / 5\n",
     "'bad', line 3 (read as XYZ): atom 1 of 1: expected a number for y, found '/'"},
    {"repeat count", read_xyz, "1\nw\nH 2*0.5 0\n",
     "'bad', line 3 (read as XYZ): atom 1 of 1: expected a number for x, found '2*0.5'"},
    {"comma", read_xyz, "1\nw\nH 1.27, 0, 0\n", "line 3 (read as XYZ): atom 1 of 1: expected a number for x, found '1.27,'"},
    {"D exponent", read_xyz, "1\nw\nH 1.5D0 0 0\n", "expected a number for x, found '1.5D0'"},
    {"missing z", read_xyz, "2\nw\nO 0 0 0\nH 0.96 0\n",
     "'bad', line 4 (read as XYZ): atom 2 of 2: expected x, y and z after the element, found only x and y"},
    {"no coordinates", read_xyz, "1\nw\nH\n", "found none"},
    {"word for a number", read_xyz, "1\nw\nO zero 0 0\n", "line 3 (read as XYZ): atom 1 of 1: expected a number for x, found 'zero'"},
    {"nan", read_xyz, "1\nw\nO nan 0 0\n", "found 'nan'"},
    {"infinity", read_xyz, "1\nw\nO 1e400 0 0\n", "found '1e400'"},
    {"two signs", read_xyz, "1\nw\nO +-1 0 0\n", "expected a number for x, found '+-1'"},
    {"two signs in a charge", read_xyz, "1\ncharge=+-1\nLi 0 0 0\n", "charge= wants a whole number, found '+-1'"},
    {"form feed", read_xyz, "1\nw\nO\f0 0 0\n", "expected an element symbol or atomic number, found 'O\\x0c0'"},
    {"label for a symbol", read_xyz, "1\nw\nC1 0 0 0\n", "expected an element symbol or atomic number, found 'C1'"},
    {"atomic number 0", read_xyz, "1\nw\n0 0 0 0\n", "found '0'"},
    {"atomic number 119", read_xyz, "1\nw\n119 0 0 0\n", "found '119'"},
    {"blank atom line", read_xyz, "2\nw\nO 0 0 0\n\nH 1 0 0\n", "line 4 (read as XYZ): atom 2 of 2: expected an element and x, y, z, found an empty line"},
    {"count too high", read_xyz, "2\nw\nO 0 0 0\n1\nx\nH 0 0 0\n", "line 4 (read as XYZ): atom 2 of 2: expected x, y and z after the element, found none"},
    {"count zero", read_xyz, "0\nempty\n", "'bad', line 1 (read as XYZ): the atom count 0 is not positive"},
    {"count not a number", read_xyz, "RDKit\n", "line 1 (read as XYZ): expected the atom count, a whole number alone on the line, found 'RDKit'"},
    {"count real", read_xyz, "2.0\nw\n", "found '2.0'"},
    {"atoms missing", read_xyz, "3\nw\nO 0 0 0\nH 1 0 0\n", "end of file on 'bad' after line 4 (read as XYZ): atom 3 of 3 is missing"},
    {"comment missing", read_xyz, "3", "end of file on 'bad' after line 1 (read as XYZ): the comment line"},
    {"bad charge", read_xyz, "1\ncharge=1.5\nLi 0 0 0\n", "line 2 (read as XYZ): the comment line's charge= wants a whole number, found '1.5'"},
    {"two charges", read_xyz, "1\ncharge=1 charge=-1\nLi 0 0 0\n", "gives charge= twice"},
    {"empty xyz", read_xyz, "\n \n", "'bad': no molecule in the file (read as XYZ)"},
    // MOL and SDF.
    {"xyz taken for sdf", read_sdf, "2\nw\nO 0 0 0\nH 1 0 0\n",
     "'bad', line 4 (read as SDF): record 1: the counts line: expected the atom count in columns 1-3, found 'H 1'"},
    {"header cut short", read_sdf, "1\nw\nLi 0 0 0\n",
     "end of file on 'bad' after line 3 (read as SDF): record 1: the counts line (line 4 of the record) is missing"},
    {"counts line", read_sdf, "t\np\nc\nabc\n", "'bad', line 4 (read as SDF): record 1: the counts line: expected the atom count in columns 1-3, found 'abc'"},
    {"no atoms", read_mol, "t\np\nc\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n", "(read as MOL): record 1: the counts line gives no atoms"},
    {"atom cut short", read_sdf,
     "t\np\nc\n  2  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\n",
     "end of file on 'bad' after line 5 (read as SDF): record 1: atom 2 of 2 is missing (the record starts on line 1)"},
    {"bond block cut by M  END", read_sdf,
     "t\np\nc\n  1  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\nM  END\n",
     "line 6 (read as SDF): record 1: expected bond 1 of 1, found 'M  END': the record is cut short"},
    {"no M  END", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\n",
     "end of file on 'bad' after line 5 (read as SDF): record 1: 'M  END' is missing"},
    {"record ends before M  END", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\n$$$$\n",
     "line 6 (read as SDF): record 1: '$$$$' before 'M  END'"},
    {"coordinate", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    x.0000    0.0000 O   0  0\nM  END\n",
     "line 5 (read as SDF): record 1: atom 1 of 1: expected a number for y in columns 11-20, found 'x.0000'"},
    {"query atom", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 R#  0  0\nM  END\n",
     "atom 1 of 1: expected an element symbol, found 'R#'"},
    {"charge code", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  9\nM  END\n",
     "expected a charge code from 0 to 7 in columns 37-39, found '9'"},
    {"M  CHG atom", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\nM  CHG  1   2  -1\nM  END\n",
     "line 6 (read as SDF): record 1: 'M  CHG': expected an atom from 1 to 1"},
    {"M  CHG count", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\nM  CHG  2   1  -1\nM  END\n",
     "'M  CHG': expected a count and as many atom-charge pairs"},
    {"second record cut short", read_sdf,
     "t\np\nc\n  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\nM  END\n$$$$\n"
     "u\np\nc\n  2  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\n$$$$\n",
     "line 13 (read as SDF): record 2: expected atom 2 of 2, found '$$$$': the record is cut short"},
    {"V3000 without COUNTS", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 BEGIN ATOM\n",
     "line 6 (read as SDF): record 1: expected 'COUNTS' and the atom count, found 'BEGIN ATOM'"},
    {"V3000 too few atoms", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 2 0 0 0 0\n"
     "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0\nM  V30 END ATOM\n",
     "line 9 (read as SDF): record 1: atom 2 of 2: expected an atom line, found 'END ATOM'"},
    {"V3000 coordinate", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
     "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 / 0\n",
     "line 8 (read as SDF): record 1: atom 1 of 1: expected a number for z, found '/'"},
    {"V3000 charge", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
     "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0 CHG=x\n",
     "expected CHG= and a charge from -15 to 15, found 'CHG=x'"},
    {"V3000 truncated", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
     "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\n",
     "end of file on 'bad' after line 10 (read as SDF): record 1: 'END BOND' is missing"},
    {"V3000 without M  END", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
     "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0\nM  V30 END ATOM\nM  V30 END CTAB\n",
     "end of file on 'bad' after line 10 (read as SDF): record 1: 'M  END' is missing (the record starts on line 1)"},
    {"V3000 record ends before M  END", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
     "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0\nM  V30 END ATOM\nM  V30 END CTAB\n$$$$\n",
     "line 11 (read as SDF): record 1: '$$$$' before 'M  END': the record is cut short"},
    {"V3000 nameless block", read_sdf,
     "t\np\nc\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
     "M  V30 BEGIN\n",
     "line 7 (read as SDF): record 1: expected 'BEGIN' and a block name, found 'BEGIN'"},
    {"empty sdf", read_sdf, "\n", "'bad': no molecule in the file (read as SDF)"},
};

// Every case is read under the name "bad", which is why the expected texts quote 'bad'. A failed
// read must also keep no molecules, not even those before the fault.
TEST(MoleculeFormats, EveryBadInputNamesTheFormatTheFileAndTheLine) {
    for (const BadInput& c : bad_inputs) {
        // The function pointer picks the reader, so the "read as XYZ/MOL/SDF" part of the message
        // comes from the reader itself.
        const MoleculeFile file = c.read("bad", c.text);
        ASSERT_TRUE(file.error) << c.label << ": read without an error";
        EXPECT_NE(file.error->reason.find(c.expected), std::string::npos) << c.label << ": " << file.error->reason;
        // A file that fails yields no partial list, even when earlier molecules read well.
        EXPECT_TRUE(file.molecules.empty()) << c.label;
    }
}

// acetate as V2000: the charge once in the atom block's column (code 5, -1)
// and overridden by "M  CHG" where there is one.
constexpr const char* acetate_v2000 =
    "acetate\n"
    "  hand-written\n"
    "\n"
    "  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5200    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.1500    1.0800    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.1500   -1.0800    0.0000 O   0  5  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "  2  3  2  0\n"
    "  2  4  1  0\n";

// Charge taken from the atom block alone, then from "M  CHG" lines in an SDF record that also
// carries alias text and a data item.
TEST(MdlFormat, V2000ChargesFromTheAtomBlockOrMChg) {
    // Without any "M  CHG" line, the code 5 on atom 4 is the only charge source, giving -1.
    const std::string block_only = std::string(acetate_v2000) + "M  END\n";
    MoleculeFile file = read_mol("a.mol", block_only);
    ASSERT_FALSE(file.error) << file.error->reason;
    ASSERT_EQ(file.molecules.size(), 1u);
    EXPECT_EQ(file.molecules[0].charge, -1);
    EXPECT_EQ(file.molecules[0].title, "acetate");
    ASSERT_EQ(atom_count(file.molecules[0].molecule), 4);
    // Atom 3 is the first oxygen, at y 1.0800 in its fixed columns.
    EXPECT_EQ(position(file.molecules[0].molecule, 3).y, 1.08);
    EXPECT_EQ(element(file.molecules[0].molecule, 4), Element::O);

    // "M  CHG" replaces every charge of the atom block: here two lines, -1 and +1 and -2.
    const std::string with_lines = std::string(acetate_v2000) +
                                   "A    1\nM  END is only an alias text\nM  CHG  2   3  -1   4   1\nM  CHG  1   1  -2\n"
                                   "M  END\n> <note>\nM  CHG  1   1   5\n\n$$$$\n";
    // "A    1" opens an alias whose text line merely starts with "M  END", so the record must not
    // end there. The "M  CHG" after the real "M  END" belongs to the data item "> <note>" and must
    // be ignored.
    file = read_sdf("a.sdf", with_lines);
    ASSERT_FALSE(file.error) << file.error->reason;
    // The "M  CHG" lines put -1 on atom 3, +1 on atom 4 and -2 on atom 1. Atom 4's block code is
    // dropped, so the total is -1 + 1 - 2 = -2.
    EXPECT_EQ(file.molecules[0].charge, -2);
}

// Checked against RDKit 2022.09 (MolFromMolBlock, sanitize=False): an atom
// listed again in "M  CHG" takes the later charge (GetFormalCharge -1, not
// -2); "M  RAD" codes 1, 2, 3 give 2, 1, 2 radical electrons, of which a
// singlet's (1) are paired; a charge above the atoms' electrons is no molecule.
TEST(MdlFormat, ChargesListedTwiceRadicalsAndImpossibleCharges) {
    // Atom 4 listed on two "M  CHG" lines: the later value replaces the earlier, so the total
    // stays -1 rather than -2.
    MoleculeFile file = read_mol("a.mol", std::string(acetate_v2000) + "M  CHG  1   4  -1\nM  CHG  1   4  -1\nM  END\n");
    ASSERT_FALSE(file.error) << file.error->reason;
    EXPECT_EQ(file.molecules[0].charge, -1);
    // Same rule within one line: a repeated atom in a single "M  CHG" counts once.
    file = read_mol("a.mol", std::string(acetate_v2000) + "M  CHG  2   4  -1   4  -1\nM  END\n");
    ASSERT_FALSE(file.error) << file.error->reason;
    EXPECT_EQ(file.molecules[0].charge, -1);
    // With no "M  RAD" line the unpaired count stays unset, not zero.
    EXPECT_FALSE(file.molecules[0].unpaired_electrons);

    // O2 with a single bond has 8 + 8 = 16 electrons. That even count is what the radical cases
    // are checked against.
    const std::string oxygen =
        "O2\n  x\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.2100    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0\n";
    // Each pair is the "M  RAD" lines and the unpaired count they should give.
    const std::pair<const char*, int> radicals[] = {
        {"M  RAD  2   1   2   2   2\n", 2},  // a doublet on each oxygen: triplet O2
        {"M  RAD  1   1   3\n", 2},          // a triplet atom
        {"M  RAD  1   1   1\n", 0},          // a singlet atom: paired
        {"M  RAD  1   1   2\nM  RAD  1   1   2\n", 1},  // listed again: once
    };
    // Each radical case reads a fresh text, and SCOPED_TRACE shows which lines failed.
    for (const auto& [lines, unpaired] : radicals) {
        SCOPED_TRACE(lines);
        // The case expecting 1 unpaired electron adds +1 on atom 2, leaving 15 electrons; an odd
        // count can hold one unpaired electron where 16 could not.
        const std::string text = oxygen + (unpaired == 1 ? "M  CHG  1   2   1\n" : "") + lines + "M  END\n";
        file = read_mol("o2.mol", text);
        ASSERT_FALSE(file.error) << file.error->reason;
        // Compared as an optional, so an unset value fails even when 0 is expected.
        EXPECT_EQ(file.molecules[0].unpaired_electrons, std::optional<std::int32_t>(unpaired));
    }
    // Code 4 lies outside the accepted radical codes 1 to 3 and is refused.
    file = read_mol("o2.mol", oxygen + "M  RAD  1   1   4\nM  END\n");
    ASSERT_TRUE(file.error);
    EXPECT_NE(file.error->reason.find("a radical code from 1 to 3"), std::string::npos) << file.error->reason;
    // One unpaired electron among the 16 of O2: the rest can not pair.
    file = read_mol("o2.mol", oxygen + "M  RAD  1   1   2\nM  END\n");
    ASSERT_TRUE(file.error);
    EXPECT_NE(file.error->reason.find("the radicals give 1 unpaired electrons, which 16 electrons can not have"),
              std::string::npos) << file.error->reason;

    // Water has 8 + 1 + 1 = 10 electrons, the bound for the charge cases.
    const std::string water =
        "water\n  x\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.1173 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.0000    0.7572   -0.4692 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.0000   -0.7572   -0.4692 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0\n  1  3  1  0\n";
    // +15 on the oxygen exceeds the molecule's 10 electrons and is refused with both numbers in
    // the message.
    file = read_mol("w.mol", water + "M  CHG  1   1  15\nM  END\n");
    ASSERT_TRUE(file.error);
    EXPECT_NE(file.error->reason.find("a charge of 15 is more than the 10 electrons of the atoms"), std::string::npos)
        << file.error->reason;
    // A charge equal to all 10 electrons is still accepted: the bound is inclusive.
    file = read_mol("w.mol", water + "M  CHG  1   1  10\nM  END\n");
    EXPECT_FALSE(file.error);

    // V3000: RAD= on the atom line.
    file = read_mol("o2.mol",
                    "O2\n  x\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 2 1 0 0 0\n"
                    "M  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0 RAD=2\nM  V30 2 O 1.21 0 0 0 RAD=2\nM  V30 END ATOM\n"
                    "M  V30 END CTAB\nM  END\n");
    // Two RAD=2 doublets on the V3000 atom lines give 2 unpaired electrons, as the V2000 "M  RAD"
    // case does.
    ASSERT_FALSE(file.error) << file.error->reason;
    EXPECT_EQ(file.molecules[0].unpaired_electrons, std::optional<std::int32_t>(2));
}

// The record holds a lower-case symbol "n", and atom 2's line ends in "-", joining the next line
// so CHG=1 belongs to it. Atom 3 has CHG=-2, so the charges sum to +1 - 2 = -1.
TEST(MdlFormat, V3000WithContinuationLinesAndSeveralRecords) {
    const std::string record =
        "methylammonium\n     RDKit          3D\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\n"
        "M  V30 BEGIN CTAB\n"
        "M  V30 COUNTS 3 2 0 0 0\n"
        "M  V30 BEGIN ATOM\n"
        "M  V30 1 C -0.702959 -0.022591 -0.028757 0\n"
        "M  V30 2 n 0.729032 -0.005062 0.005167 0 -\n"
        "M  V30 CHG=1 VAL=4\n"
        "M  V30 3 H 1.044244 0.221656 0.988215 0 CHG=-2\n"
        "M  V30 END ATOM\n"
        "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\nM  V30 END BOND\n"
        "M  V30 END CTAB\n"
        "M  END\n";
    // The first copy carries a data item before "$$$$" and the second none. A blank line after the
    // last "$$$$" must not start a third record.
    const MoleculeFile file = read_sdf("m.sdf", record + "> <x>\n1\n\n$$$$\n" + record + "$$$$\n\n");
    ASSERT_FALSE(file.error) << file.error->reason;
    ASSERT_EQ(file.molecules.size(), 2u);
    for (const ReadMolecule& read : file.molecules) {
        EXPECT_EQ(read.title, "methylammonium");
        // -1 is the sum of CHG=1 on the nitrogen and CHG=-2 on atom 3.
        EXPECT_EQ(read.charge, -1);
        ASSERT_EQ(atom_count(read.molecule), 3);
        // The lower-case "n" is written back in standard case.
        EXPECT_EQ(symbol_text(read.molecule, 2), "N");
        EXPECT_EQ(position(read.molecule, 2).x, 0.729032);
        EXPECT_EQ(position(read.molecule, 3).z, 0.988215);
    }
    EXPECT_EQ(file.molecules[1].first_line, 23);
}

// Lookup by name ignores case. Lookup by path uses only the last component's extension, also in
// any case, and a bare name, a dot file or a dotted folder gives no format.
TEST(MoleculeFormats, FoundByNameOrExtension) {
    ASSERT_NE(format_named("SDF"), nullptr);
    EXPECT_EQ(format_named("sdf")->label, "SDF");
    EXPECT_EQ(format_named("pdb"), nullptr);
    // The dot in "dir.v2" is in a folder name and is passed over; ".SD" maps to sdf.
    EXPECT_EQ(format_of_path("dir.v2/set.SD")->name, "sdf");
    EXPECT_EQ(format_of_path("a.mol")->name, "mol");
    EXPECT_EQ(format_of_path("a.xyz")->name, "xyz");
    EXPECT_EQ(format_of_path("a.txt"), nullptr);
    EXPECT_EQ(format_of_path("mol"), nullptr);
    // A file without an extension gets no format, even under a folder named like one.
    EXPECT_EQ(format_of_path("dir.sdf/a"), nullptr);
    // A name that is only an extension counts as having none.
    EXPECT_EQ(format_of_path(".sdf"), nullptr);
    // The list used in messages names four formats; smi is among them though no reader for it is
    // tested here.
    EXPECT_EQ(format_names(), "xyz, mol, sdf or smi");
}

}  // namespace molecule_file_test
}  // namespace adductprep

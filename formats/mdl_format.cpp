#include "formats/mdl_format.hpp"

#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "chem/periodic_table.hpp"
#include "formats/reader_lines.hpp"
#include "formats/shown.hpp"

namespace adductprep {

namespace {

bool ends_record(std::string_view line) { return line.starts_with("$$$$"); }
bool ends_connection_table(std::string_view line) { return line.starts_with("M  END"); }

std::string record_text(int record) { return "record " + decimal(record) + ": "; }

// Reads one record. The first problem it meets is kept in `problem`, and
// the functions that read stop there: they return false (or nothing), and
// so does each of their callers, up to read_record.
struct RecordReader {
    TextLines& lines;
    int record = 0;
    long first_line = 0;
    std::optional<Error> problem{};

    // Keeps the problem on the line last read; false, for the caller to return.
    bool fail(std::string what) {
        problem = Error{lines.number, record_text(record) + std::move(what)};
        return false;
    }

    // The file ends where `expected` should stand.
    bool missing(const std::string& expected) {
        problem = Error{lines.number,
                        record_text(record) + expected + " is missing (the record starts on line " +
                            decimal(first_line) + ")",
                        ErrorKind::end_of_file};
        return false;
    }

    // The next line of the record; the end of the file, "$$$$" or "M  END"
    // where `expected` should stand is a truncated record.
    std::optional<std::string_view> line_for(const std::string& expected) {
        const auto line = take_line(lines);
        if (!line) {
            missing(expected);
            return std::nullopt;
        }
        if (ends_record(*line) || ends_connection_table(*line)) {
            fail("expected " + expected + ", found " + found(*line) + ": the record is cut short");
            return std::nullopt;
        }
        return line;
    }
};

// The lines after a connection table up to "M  END" (V2000's properties,
// what follows V3000's END CTAB): `each` sees every one before it and
// returns false where it failed. A "$$$$" first cuts the record short.
template <typename Each>
bool read_to_m_end(RecordReader& reader, Each each) {
    for (;;) {
        const auto line = take_line(reader.lines);
        if (!line) return reader.missing("'M  END'");
        if (ends_connection_table(*line)) return true;
        if (ends_record(*line)) return reader.fail("'$$$$' before 'M  END': the record is cut short");
        if (!each(*line)) return false;
    }
}

// Formal charges of the V2000 atom block's charge column: 1, 2, 3 are +3,
// +2, +1; 5, 6, 7 are -1, -2, -3; 0 is none and 4 a doublet radical
// (uncharged).
constexpr std::int32_t v2000_charges[] = {0, 3, 2, 1, 0, -1, -2, -3};

std::optional<std::int64_t> count_field(RecordReader& reader, std::string_view line, std::size_t column,
                                        std::string_view what) {
    const std::string_view field = trimmed(line.substr(std::min(column, line.size()), 3));
    const auto value = strict_integer(field);
    if (!value || *value < 0) {
        reader.fail("the counts line: expected the " + std::string(what) + " in columns " + decimal(column + 1) +
                    "-" + decimal(column + 3) + ", found " + found(field));
        return std::nullopt;
    }
    return value;
}

// The atomic number of `symbol`; 0, with the problem kept, for none.
int element_field(RecordReader& reader, std::string_view symbol, const std::string& which) {
    const int number = atomic_number(symbol);
    if (number == 0) reader.fail(which + "expected an element symbol, found " + found(symbol));
    return number;
}

// The unpaired electrons of an atom by the radical code of "M  RAD" or
// RAD=: 1 a singlet (its two radical electrons paired), 2 a doublet, 3 a
// triplet. RDKit gives 2, 1 and 2 radical electrons; the multiplicity of a
// molecule follows from the unpaired ones.
std::int64_t unpaired_of_radical_code(std::int64_t code) { return code == 2 ? 1 : code == 3 ? 2 : 0; }

// A charge can take away no more electrons than the atoms bring, and the
// radicals must leave the rest paired.
bool check_electrons(RecordReader& reader, const ReadMolecule& read) {
    std::int64_t protons = 0;
    for (std::int32_t atom = 1; atom <= atom_count(read.molecule); ++atom)
        protons += atomic_number(trimmed(text(symbol(read.molecule, atom))));
    const std::int64_t electrons = protons - read.charge;
    if (electrons < 0) {
        return reader.fail("a charge of " + decimal(read.charge) + " is more than the " + decimal(protons) +
                           " electrons of the atoms");
    }
    if (read.unpaired_electrons &&
        (*read.unpaired_electrons > electrons || (electrons - *read.unpaired_electrons) % 2 != 0)) {
        return reader.fail("the radicals give " + decimal(*read.unpaired_electrons) + " unpaired electrons, which " +
                           decimal(electrons) + " electrons can not have");
    }
    return true;
}

bool read_v2000(RecordReader& reader, std::string_view counts, ReadMolecule& read) {
    const auto atoms = count_field(reader, counts, 0, "atom count");
    if (!atoms) return false;
    const auto bonds = count_field(reader, counts, 3, "bond count");
    if (!bonds) return false;
    const std::int64_t atom_count = *atoms;
    const std::int64_t bond_count = *bonds;
    if (atom_count == 0) return reader.fail("the counts line gives no atoms");
    std::int64_t block_charge = 0;
    for (std::int64_t atom = 1; atom <= atom_count; ++atom) {
        const std::string which = "atom " + decimal(atom) + " of " + decimal(atom_count) + ": ";
        const auto read_line = reader.line_for("atom " + decimal(atom) + " of " + decimal(atom_count));
        if (!read_line) return false;
        const std::string_view line = *read_line;
        if (line.size() < 32) {
            return reader.fail(which + "expected x, y, z in columns 1-30 and the element from column 32, found " +
                               found(line));
        }
        double xyz[3] = {};
        static constexpr std::string_view axes[] = {"x", "y", "z"};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string_view field = trimmed(line.substr(10 * k, 10));
            const auto value = strict_number(field);
            if (!value) {
                return reader.fail(which + "expected a number for " + std::string(axes[k]) + " in columns " +
                                   decimal(static_cast<std::int64_t>(10 * k + 1)) + "-" +
                                   decimal(static_cast<std::int64_t>(10 * k + 10)) + ", found " + found(field));
            }
            xyz[k] = *value;
        }
        const int number = element_field(reader, trimmed(line.substr(31, 3)), which);
        if (number == 0) return false;
        if (line.size() > 36) {
            const std::string_view field = trimmed(line.substr(36, 3));
            const auto code = field.empty() ? std::optional<std::int64_t>(0) : strict_integer(field);
            if (!code || *code < 0 || *code > 7) {
                return reader.fail(which + "expected a charge code from 0 to 7 in columns 37-39, found " +
                                   found(field));
            }
            block_charge += v2000_charges[*code];
        }
        add_atom(read.molecule, symbol_of_number(number), Vec3{xyz[0], xyz[1], xyz[2]});
    }
    for (std::int64_t bond = 1; bond <= bond_count; ++bond) {
        if (!reader.line_for("bond " + decimal(bond) + " of " + decimal(bond_count))) return false;
    }
    // The properties block, up to "M  END". "M  CHG" lines, when there are
    // any, replace every charge of the atom block; an atom listed again
    // takes the later charge, as RDKit reads it.
    bool charge_lines = false;
    std::vector<std::int64_t> listed_charges(static_cast<std::size_t>(atom_count), 0);
    bool radical_lines = false;
    std::vector<std::int64_t> radicals(static_cast<std::size_t>(atom_count), 0);
    const bool properties_read = read_to_m_end(reader, [&](std::string_view line) {
        if (line.starts_with("A  ") || line.starts_with("G  ")) {
            // An atom alias or a group abbreviation: its text, whatever it
            // says, is the next line.
            if (!take_line(reader.lines)) {
                reader.problem = Error{reader.lines.number,
                                       record_text(reader.record) + "the text of the line before is missing",
                                       ErrorKind::end_of_file};
                return false;
            }
        } else if (line.starts_with("M  CHG")) {
            const std::vector<std::string_view> fields = words_of(line.substr(6));
            const auto entries = fields.empty() ? std::nullopt : strict_integer(fields[0]);
            if (!entries || *entries < 1 || fields.size() != static_cast<std::size_t>(1 + 2 * *entries)) {
                return reader.fail("'M  CHG': expected a count and as many atom-charge pairs, found " +
                                   found(line.substr(6)));
            }
            for (std::size_t k = 1; k < fields.size(); k += 2) {
                const auto atom = strict_integer(fields[k]);
                const auto charge = strict_integer(fields[k + 1]);
                if (!atom || *atom < 1 || *atom > atom_count || !charge || *charge < -15 || *charge > 15) {
                    return reader.fail("'M  CHG': expected an atom from 1 to " + decimal(atom_count) +
                                       " and a charge from -15 to 15, found " + found(fields[k]) + " and " +
                                       found(fields[k + 1]));
                }
                listed_charges[static_cast<std::size_t>(*atom - 1)] = *charge;
            }
            charge_lines = true;
        } else if (line.starts_with("M  RAD")) {
            const std::vector<std::string_view> fields = words_of(line.substr(6));
            const auto entries = fields.empty() ? std::nullopt : strict_integer(fields[0]);
            if (!entries || *entries < 1 || fields.size() != static_cast<std::size_t>(1 + 2 * *entries)) {
                return reader.fail("'M  RAD': expected a count and as many atom-radical pairs, found " +
                                   found(line.substr(6)));
            }
            for (std::size_t k = 1; k < fields.size(); k += 2) {
                const auto atom = strict_integer(fields[k]);
                const auto code = strict_integer(fields[k + 1]);
                if (!atom || *atom < 1 || *atom > atom_count || !code || *code < 1 || *code > 3) {
                    return reader.fail("'M  RAD': expected an atom from 1 to " + decimal(atom_count) +
                                       " and a radical code from 1 to 3, found " + found(fields[k]) + " and " +
                                       found(fields[k + 1]));
                }
                radicals[static_cast<std::size_t>(*atom - 1)] = unpaired_of_radical_code(*code);
            }
            radical_lines = true;
        }
        return true;
    });
    if (!properties_read) return false;
    std::int64_t listed_charge = 0;
    for (const std::int64_t charge : listed_charges) listed_charge += charge;
    read.charge = static_cast<std::int32_t>(charge_lines ? listed_charge : block_charge);
    if (radical_lines) {
        std::int64_t unpaired = 0;
        for (const std::int64_t count : radicals) unpaired += count;
        read.unpaired_electrons = static_cast<std::int32_t>(unpaired);
    }
    return true;
}

// One logical "M  V30" line: the text after "M  V30 ", continuation lines
// (a line ending in '-') joined; nothing, with the problem kept, where
// there is no such line.
std::optional<std::string> v30_line(RecordReader& reader, const std::string& expected) {
    std::string content;
    for (;;) {
        const auto line = reader.line_for(expected);
        if (!line) return std::nullopt;
        if (!line->starts_with("M  V30 ")) {
            reader.fail("expected " + expected + " on an 'M  V30' line, found " + found(*line));
            return std::nullopt;
        }
        content += line->substr(7);
        if (content.empty() || content.back() != '-') return content;
        content.pop_back();
    }
}

std::string_view first_word(std::string_view content) {
    const auto fields = words_of(content);
    return fields.empty() ? std::string_view{} : fields[0];
}

bool read_v3000(RecordReader& reader, ReadMolecule& read) {
    const auto begin = v30_line(reader, "'BEGIN CTAB'");
    if (!begin) return false;
    if (trimmed(*begin) != "BEGIN CTAB") return reader.fail("expected 'BEGIN CTAB'");
    const auto counts = v30_line(reader, "the 'COUNTS' line");
    if (!counts) return false;
    const std::vector<std::string_view> count_fields = words_of(*counts);
    const auto atom_count = count_fields.size() >= 2 && count_fields[0] == "COUNTS" ? strict_integer(count_fields[1])
                                                                                     : std::nullopt;
    if (!atom_count || *atom_count < 0 || *atom_count > std::numeric_limits<std::int32_t>::max()) {
        return reader.fail("expected 'COUNTS' and the atom count, found " + found(*counts));
    }
    if (*atom_count == 0) return reader.fail("the 'COUNTS' line gives no atoms");
    std::int64_t charge = 0;
    std::optional<std::int64_t> unpaired;
    bool atoms_read = false;
    for (;;) {
        const auto line = v30_line(reader, "'END CTAB'");
        if (!line) return false;
        const std::string_view content = trimmed(*line);
        if (content == "END CTAB") break;
        if (content == "BEGIN ATOM" && !atoms_read) {
            for (std::int64_t atom = 1; atom <= *atom_count; ++atom) {
                const std::string which = "atom " + decimal(atom) + " of " + decimal(*atom_count) + ": ";
                const auto atom_line = v30_line(reader, "atom " + decimal(atom) + " of " + decimal(*atom_count));
                if (!atom_line) return false;
                const std::vector<std::string_view> fields = words_of(*atom_line);
                if (!fields.empty() && fields[0] == "END") {
                    return reader.fail(which + "expected an atom line, found " + found(trimmed(*atom_line)));
                }
                if (fields.size() < 5) {
                    return reader.fail(which + "expected an index, the element and x, y, z, found " +
                                       found(trimmed(*atom_line)));
                }
                const int number = element_field(reader, fields[1], which);
                if (number == 0) return false;
                double xyz[3] = {};
                static constexpr std::string_view axes[] = {"x", "y", "z"};
                for (std::size_t k = 0; k < 3; ++k) {
                    const auto value = strict_number(fields[2 + k]);
                    if (!value) {
                        return reader.fail(which + "expected a number for " + std::string(axes[k]) + ", found " +
                                           found(fields[2 + k]));
                    }
                    xyz[k] = *value;
                }
                for (std::size_t k = 5; k < fields.size(); ++k) {
                    if (fields[k].starts_with("RAD=")) {
                        const auto code = strict_integer(fields[k].substr(4));
                        if (!code || *code < 0 || *code > 3) {
                            return reader.fail(which + "expected RAD= and a radical code from 0 to 3, found " +
                                               found(fields[k]));
                        }
                        if (*code != 0) unpaired = unpaired.value_or(0) + unpaired_of_radical_code(*code);
                        continue;
                    }
                    if (!fields[k].starts_with("CHG=")) continue;
                    const auto value = strict_integer(fields[k].substr(4));
                    if (!value || *value < -15 || *value > 15) {
                        return reader.fail(which + "expected CHG= and a charge from -15 to 15, found " +
                                           found(fields[k]));
                    }
                    charge += *value;
                }
                add_atom(read.molecule, symbol_of_number(number), Vec3{xyz[0], xyz[1], xyz[2]});
            }
            const auto end = v30_line(reader, "'END ATOM'");
            if (!end) return false;
            if (trimmed(*end) != "END ATOM") {
                return reader.fail("expected 'END ATOM' after " + decimal(*atom_count) + " atoms, found " +
                                   found(trimmed(*end)));
            }
            atoms_read = true;
        } else if (first_word(content) == "BEGIN") {
            // Bonds, S-groups, collections: not needed; read past to their end.
            const std::vector<std::string_view> words = words_of(content);
            if (words.size() != 2) return reader.fail("expected 'BEGIN' and a block name, found " + found(content));
            const std::string end = "END " + std::string(words[1]);
            for (;;) {
                const auto block_line = v30_line(reader, "'" + end + "'");
                if (!block_line) return false;
                if (trimmed(*block_line) == end) break;
            }
        }
    }
    if (!atoms_read) return reader.fail("the connection table has no 'BEGIN ATOM' block");
    // Anything after the connection table (R-groups, templates) up to "M  END".
    if (!read_to_m_end(reader, [](std::string_view) { return true; })) return false;
    read.charge = static_cast<std::int32_t>(charge);
    if (unpaired) read.unpaired_electrons = static_cast<std::int32_t>(*unpaired);
    return true;
}

// One record, or the problem that stopped it.
std::variant<ReadMolecule, Error> read_record(TextLines& lines, int record) {
    RecordReader reader{lines, record, lines.number + 1};
    ReadMolecule read;
    read.first_line = reader.first_line;
    read.title = std::string(trimmed(*take_line(lines)));  // the caller saw more than blanks left
    const bool read_well = [&] {
        if (ends_record(read.title)) return reader.fail("an empty record (a '$$$$' line where the title should be)");
        if (!reader.line_for("the program line (line 2 of the record)")) return false;
        if (!reader.line_for("the comment line (line 3 of the record)")) return false;
        const auto counts = reader.line_for("the counts line (line 4 of the record)");
        if (!counts) return false;
        const bool v3000 = counts->find("V3000") != std::string_view::npos;
        if (!(v3000 ? read_v3000(reader, read) : read_v2000(reader, *counts, read))) return false;
        return check_electrons(reader, read);
    }();
    if (!read_well) return std::move(*reader.problem);
    // Data items up to the end of the record.
    while (const auto line = take_line(lines)) {
        if (ends_record(*line)) break;
    }
    return read;
}

MoleculeFile read_records(std::string_view name, std::string_view text, std::string_view label) {
    MoleculeFile file;
    TextLines lines{text};
    int record = 0;
    while (!only_blanks_left(lines)) {
        auto read = read_record(lines, ++record);
        if (const Error* failure = std::get_if<Error>(&read)) {
            file.molecules.clear();
            file.error = Error{failure->line, failure_message(name, label, *failure), ErrorKind::unreadable_input,
                               std::string(name)};
            return file;
        }
        file.molecules.push_back(std::move(std::get<ReadMolecule>(read)));
    }
    if (file.molecules.empty()) {
        file.error = Error{0, quoted_name(name) + ": no molecule in the file (read as " + std::string(label) + ")",
                           ErrorKind::unreadable_input, std::string(name)};
    }
    return file;
}

}  // namespace

MoleculeFile read_mol(std::string_view name, std::string_view text) { return read_records(name, text, "MOL"); }

MoleculeFile read_sdf(std::string_view name, std::string_view text) { return read_records(name, text, "SDF"); }

}  // namespace adductprep

/*
 * Holds what every molecule reader shares: the two-character symbol a molecule stores for an
 * atomic number, and the layout of a failure message. The quoted file name is escaped, so control
 * bytes in it stay visible and inert.
 */
#include "formats/reader_lines.hpp"

#include "chem/periodic_table.hpp"
#include "formats/shown.hpp"

namespace adductprep {

Symbol symbol_of_number(int number) {
    const std::string_view standard = standard_symbol(number);
    Symbol symbol = {' ', ' '};
    // Copies at most two characters and leaves the rest blank. For example, 6 gives "C" and
    // becomes {'C',' '}.
    for (std::size_t i = 0; i < standard.size() && i < symbol.size(); ++i) symbol[i] = standard[i];
    return symbol;
}

std::string failure_message(std::string_view name, std::string_view label, const Error& failure) {
    std::string file = escaped(name);
    file.insert(file.begin(), '\'');
    file += '\'';
    // An end_of_file failure carries the last line read, so it takes the "after line" form instead
    // of naming a line.
    const std::string where = failure.kind == ErrorKind::end_of_file
                                  ? "end of file on " + file + " after line " + decimal(failure.line)
                                  : file + ", line " + decimal(failure.line);
    return where + " (read as " + std::string(label) + "): " + failure.reason;
}

std::string quoted_name(std::string_view name) {
    std::string shown = escaped(name);
    shown.insert(shown.begin(), '\'');
    shown += '\'';
    return shown;
}

std::string found(std::string_view field) { return quoted_escaped(field, 40); }

}  // namespace adductprep

#pragma once
// What the molecule-file readers share: lines with their numbers, fields
// split at blanks, strict numbers, and the one shape of their messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/molecule.hpp"
#include "formats/error.hpp"

namespace adductprep {

// The text of a whole file handed out line by line. A carriage return before
// the line feed (or at the very end) belongs to the line end.
struct TextLines {
    std::string_view text;
    std::size_t pos = 0;
    long number = 0;  // lines handed out so far: the 1-based number of the last one
};

std::optional<std::string_view> take_line(TextLines& lines);

// Nothing but blanks, tabs and line ends after the lines handed out.
bool only_blanks_left(const TextLines& lines);

// The fields of a line, split at blanks and tabs.
std::vector<std::string_view> blank_separated(std::string_view line);

std::string_view trimmed_blanks(std::string_view text);

// A number written the plain way: an optional sign, digits with an optional
// point, an optional e or E exponent; nothing else in the field, and finite.
// Not the deck's forms: no repeat count, no slash, no D exponent.
std::optional<double> strict_number(std::string_view field);

// A whole number with an optional sign and nothing else in the field.
std::optional<std::int64_t> strict_integer(std::string_view field);

// The symbol a molecule keeps for atomic number `number` (1 to 118), blank-padded.
Symbol symbol_of_number(int number);

// Where and why a file did not read: the readers throw an Error with the
// line (1-based; the last line there was when the file ended where more was
// expected, kind end_of_file) and as reason what was expected and what was
// found, and turn it into their message at the top:
// "'x.sdf', line 4 (read as SDF): <reason>", or "end of file on 'x.sdf' after
// line 9 (read as SDF): <reason>".
std::string failure_message(std::string_view name, std::string_view label, const Error& failure);

// The file's name in apostrophes, control bytes escaped.
std::string quoted_name(std::string_view name);

// A field of the file as a message shows it: in apostrophes, control bytes
// escaped, long ones cut.
std::string found(std::string_view field);

}  // namespace adductprep

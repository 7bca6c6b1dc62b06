#pragma once
// What the molecule-file readers share beside formats/text.hpp: element
// symbols and the one shape of their messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/molecule.hpp"
#include "formats/error.hpp"
#include "formats/text.hpp"

namespace adductprep {

// The symbol a molecule keeps for atomic number `number` (1 to 118), blank-padded.
Symbol symbol_of_number(int number);

// Where and why a file did not read: the readers return an Error with the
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

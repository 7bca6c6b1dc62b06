#pragma once
// List-directed reading of standard input: values separated by blanks, tabs,
// commas or line ends; null values; a slash ending the read; repeat counts
// r*value and r*; quoted texts.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "formats/error.hpp"
#include "formats/line_source.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

// Where one value goes: an integer, a real, or a text field of fixed width
// (blank-padded; a longer value keeps its leftmost characters).
using Field = std::variant<std::int32_t*, double*, std::span<char>>;

// One read statement. It starts on the next unread line; with no fields it
// consumes exactly one line; otherwise it takes lines until every field has a
// value or a slash ends it, and drops the rest of the line of its last value.
// A field whose value is null keeps what it held. What stopped the read is
// returned, nothing when it went well: end of input an Error of kind
// end_of_file, a malformed value syntax, a value out of range conversion.
// Fields read before the problem keep their values.
[[nodiscard]] std::optional<Error> free_form_read(LineSource& input, std::span<const Field> fields);

[[nodiscard]] inline std::optional<Error> free_form_read(LineSource& input, std::initializer_list<Field> fields) {
    return free_form_read(input, std::span<const Field>(fields.begin(), fields.size()));
}

// The read of an atom line: a text field (the symbol) and three reals.
[[nodiscard]] std::optional<Error> read_atom_line(LineSource& input, std::span<char> symbol, Vec3& xyz);

// A read with no items: skips one line.
[[nodiscard]] inline std::optional<Error> skip_line(LineSource& input) {
    return free_form_read(input, std::span<const Field>{});
}

}  // namespace adductprep

#pragma once
// The layouts of every line the program writes: free-form records (messages
// and the text lines of the job file) and atom lines.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <span>
#include <variant>

#include "formats/sink.hpp"
#include "chem/outcome.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

// One item of a free-form record: a text with its full width, an integer or a real.
using Item = std::variant<std::string_view, std::int32_t, double>;

inline constexpr std::size_t record_line_limit = 80;

// An integer right-justified in 12 columns.
std::string format_int(std::int32_t value);

// A real in 24 columns: 15 significant digits in fixed form (19 columns and 5
// blanks) when the rounded magnitude lies in [0.1, 1e15), else d.ddd...E+ddd.
std::string format_real(double value);

// A coordinate: 14 columns, 7 decimals, correctly rounded, no negative zero,
// 14 asterisks when too wide.
std::string format_fixed(double value);

// Appends the record's lines to `text`: a line that starts with a text gets
// one leading blank, one blank separates a text from a number before it, and
// no line exceeds 80 characters.
void append_record(std::string& text, std::span<const Item> items);
inline void append_record(std::string& text, std::initializer_list<Item> items) {
    append_record(text, std::span<const Item>(items.begin(), items.size()));
}

// Appends a message of the chemistry as a record.
void append_message(std::string& text, const Message& message);

// Writes one free-form record.
void write_record(Sink& sink, std::initializer_list<Item> items);

// Symbol in `symbol_width` columns (1 or 2), then x, y, z each after 4 blanks.
void write_atom_line(Sink& sink, std::string_view symbol, int symbol_width, Vec3 position);

// The text with every byte below 32 and 127 written as \xNN, so that a
// diagnostic showing a name or a value can not move the cursor, change
// colours or start a new line.
std::string escape_control_bytes(std::string_view text);

// Equal after the shorter text is padded with blanks; letter case matters.
bool text_equal(std::string_view a, std::string_view b);

}  // namespace adductprep

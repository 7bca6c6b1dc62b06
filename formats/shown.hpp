#pragma once
// Texts from the input, and numbers, as a diagnostic shows them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace adductprep {

// Printable ASCII as it stands, every other byte as \xNN: a control byte in
// a name must not act on the terminal that shows the message.
std::string escaped(std::string_view text);

// `text` escaped in apostrophes; longer than `limit` bytes, the first `limit`
// and "..." inside the apostrophes.
std::string quoted_escaped(std::string_view text, std::size_t limit = 40);

// `text` kept on one line for a message: every control byte becomes '?';
// longer than `limit` bytes, the first `limit` and "...".
std::string on_one_line(std::string_view text, std::size_t limit = 60);

// An integer in decimal.
std::string decimal(std::int64_t value);

// A real in fixed form with `decimals` digits after the point.
std::string fixed_decimals(double value, int decimals);

}  // namespace adductprep

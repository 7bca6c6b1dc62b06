#pragma once
// Comma-separated tables as spreadsheets and the usual CSV readers take them.
#include <string>
#include <string_view>

namespace adductprep {

// Appends one field: as it stands, or, when it holds a comma, a quote or a
// line end, in quotes with each quote doubled (RFC 4180).
void append_csv_field(std::string& out, std::string_view field);

}  // namespace adductprep

#pragma once
// Comma-separated tables as spreadsheets and the usual CSV readers take them.
#include <string>
#include <string_view>

namespace adductprep {

// Appends one field: as it stands, or, when it holds a comma, a quote or a
// line end, in quotes with each quote doubled (RFC 4180). A text a
// spreadsheet would take for a formula (one beginning with =, +, -, @, a tab
// or a carriage return) gets a leading apostrophe; a number keeps its sign.
void append_csv_field(std::string& out, std::string_view field);

// A field as it was before append_csv_field: the apostrophe added to a
// formula-like text comes off again (after the quotes are undone).
std::string csv_field_text(std::string field);

}  // namespace adductprep

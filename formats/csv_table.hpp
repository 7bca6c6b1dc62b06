#pragma once
// Reading a comma-separated table whose first line names its columns, for
// the tables other commands wrote (affinities.csv, species.csv) when they are
// read by column name, so that added or reordered columns do not matter.
// RFC 4180 quoting; line ends "\n" or "\r\n". Lines starting with '#' before
// the header are passed over (older tables began with a comment line).
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/error.hpp"

namespace adductprep {

struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // each as long as the header
    std::vector<long> lines;                     // 1-based line where each row starts

    // The place of a column, or nothing.
    std::optional<std::size_t> column(std::string_view name) const;
};

std::variant<CsvTable, Error> parse_csv_table(std::string_view text);

// One record after another from CSV text: each read moves `at` past the
// record's line end and counts the lines it spans (a quoted field may hold
// line ends). The manifest reads its rows with this too.
struct CsvRecordReader {
    std::string_view text;
    std::size_t at = 0;
    long line = 1;  // line where the next record starts
};

// A carriage return not followed by a line feed is kept in an unquoted
// field, or, with `refuse_bare_carriage_return`, is an error.
std::variant<std::vector<std::string>, Error> read_csv_record(CsvRecordReader& r,
                                                              bool refuse_bare_carriage_return = false);

}  // namespace adductprep

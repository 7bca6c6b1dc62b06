/*
 * Reads RFC 4180 records one at a time through a CsvRecordReader, whose position and line count
 * carry from one call to the next. parse_csv_table skips comment lines, takes the first record as
 * the header and then reads rows until the text ends. Each row must have as many fields as the
 * header, and its starting line is stored beside it. Every error carries a 1-based line number.
 */
#include "formats/csv_table.hpp"

namespace adductprep {

namespace {

// A lone carriage return does not end a line; only a line feed, a carriage return and line feed
// together, or the end of the text does.
bool at_line_end(const CsvRecordReader& r) {
    return r.at == r.text.size() || r.text[r.at] == '\n' ||
           (r.text[r.at] == '\r' && r.at + 1 < r.text.size() && r.text[r.at + 1] == '\n');
}

}  // namespace

std::variant<std::vector<std::string>, Error> read_csv_record(CsvRecordReader& r, bool refuse_bare_carriage_return) {
    std::vector<std::string> fields;
    // An unclosed quoted field may run over many lines, so its error names the line where the
    // record began.
    const long first_line = r.line;
    for (;;) {
        std::string field;
        if (r.at < r.text.size() && r.text[r.at] == '"') {
            ++r.at;
            for (;;) {
                if (r.at == r.text.size()) return Error{first_line, "a quoted field is not closed"};
                const char c = r.text[r.at++];
                if (c == '"') {
                    // Inside quotes a doubled quotation mark stands for one.
                    if (r.at < r.text.size() && r.text[r.at] == '"') {
                        field += '"';
                        ++r.at;
                        continue;
                    }
                    break;
                }
                // Line ends inside quotes are counted so that later errors and the next record get
                // the right line.
                if (c == '\n') ++r.line;
                field += c;
            }
            if (!at_line_end(r) && r.text[r.at] != ',')
                return Error{r.line, "text after the closing quotation mark of a field"};
        } else {
            while (!at_line_end(r) && r.text[r.at] != ',') {
                if (r.text[r.at] == '"') return Error{r.line, "a quotation mark inside an unquoted field"};
                if (refuse_bare_carriage_return && r.text[r.at] == '\r')
                    return Error{r.line, "a carriage return inside an unquoted field"};
                field += r.text[r.at++];
            }
        }
        fields.push_back(std::move(field));
        // A comma always starts another field, so "a,b,\n" gives three fields, the last one empty.
        if (at_line_end(r)) break;
        ++r.at;  // the comma
    }
    // Steps over the carriage return and line feed pair, or a lone line feed; at the end of the
    // text there is nothing to step over.
    if (r.at < r.text.size() && r.text[r.at] == '\r') ++r.at;
    if (r.at < r.text.size() && r.text[r.at] == '\n') ++r.at;
    // Counted even when the text ends without a line end, so the count always names the line after
    // this record.
    ++r.line;
    return fields;
}

std::optional<std::size_t> CsvTable::column(std::string_view name) const {
    // With duplicate column names the first one wins.
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    return std::nullopt;
}

std::variant<CsvTable, Error> parse_csv_table(std::string_view text) {
    CsvRecordReader reader{text};
    // Only lines before the header are skipped; a '#' line after the header is read as data.
    while (reader.at < text.size() && text[reader.at] == '#') {
        const std::size_t end = text.find('\n', reader.at);
        reader.at = end == std::string_view::npos ? text.size() : end + 1;
        ++reader.line;
    }
    // Empty text, or text made only of comment lines, has no header.
    if (reader.at == text.size()) return Error{reader.line, "no header line"};
    CsvTable table;
    auto header = read_csv_record(reader);
    if (auto* problem = std::get_if<Error>(&header)) return *problem;
    table.header = std::move(std::get<std::vector<std::string>>(header));
    while (reader.at < text.size()) {
        // Kept from before the read, so a row spanning several lines is stored and reported by its
        // first line.
        const long line = reader.line;
        auto record = read_csv_record(reader);
        if (auto* problem = std::get_if<Error>(&record)) return *problem;
        auto& fields = std::get<std::vector<std::string>>(record);
        // A blank line is a record of one empty field. With a three-column header, the row "1,2"
        // gives "2 fields, the header has 3".
        if (fields.size() != table.header.size())
            return Error{line, std::to_string(fields.size()) + " fields, the header has " +
                                        std::to_string(table.header.size())};
        table.rows.push_back(std::move(fields));
        table.lines.push_back(line);
    }
    return table;
}

}  // namespace adductprep

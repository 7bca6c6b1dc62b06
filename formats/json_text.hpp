#pragma once
// JSON text that can stand inside an HTML <script> element: names and titles
// come from users' files, so nothing in a string may end the element or open
// a comment there, and bytes that are not UTF-8 must not break the parse.
#include <string>
#include <string_view>

namespace adductprep {

// Appends `text` as a JSON string in quotation marks: '"' and '\' escaped,
// control characters, '<', '>', '&', U+2028 and U+2029 as \uXXXX, and every
// byte that does not begin a well-formed UTF-8 character as U+FFFD.
void append_json_string(std::string& out, std::string_view text);

}  // namespace adductprep

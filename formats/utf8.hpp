#pragma once
// Text from file names and molecule comments, made safe for a reader that
// insists on well-formed UTF-8 (an XML parser stops at the first bad byte).
#include <string>
#include <string_view>

namespace adductprep {

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD: stray
// continuation bytes, lead bytes C0, C1 and F5 to FF, overlong forms,
// surrogates (U+D800 to U+DFFF), code points above U+10FFFF, truncated
// sequences, and the noncharacters U+FFFE and U+FFFF, which XML forbids.
// Each maximal ill-formed part counts once, as Unicode recommends.
std::string valid_utf8(std::string_view text);

}  // namespace adductprep

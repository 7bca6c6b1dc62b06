/*
 * Splits an XYZ comment into words, takes out the sites= key and joins the remaining words with
 * single blanks. A comment without that key comes back exactly as given, spacing included. A
 * second sites= word or one with no value is an error. The value itself is not checked here.
 */
#include "formats/comment_keys.hpp"

#include <vector>

#include "formats/text.hpp"

namespace adductprep {

std::variant<CommentKeys, Error> read_comment_keys(std::string_view comment) {
    CommentKeys keys;
    const auto words = words_of(comment);
    // A comment without known keys is kept exactly as it was.
    bool any_key = false;
    for (const std::string_view word : words) {
        if (word.starts_with("sites=")) {
            // Even the same value given twice is refused.
            if (keys.sites) return Error{.reason = "sites= is given twice"};
            keys.sites = std::string(word.substr(6));
            if (keys.sites->empty()) return Error{.reason = "sites= has no value"};
            any_key = true;
        }
    }
    if (!any_key) {
        keys.text = std::string(comment);
        return keys;
    }
    // A second pass is needed because the text is only rebuilt once a key is known to be present.
    // "pyridine  sites=1 x" becomes "pyridine x".
    for (const std::string_view word : words) {
        if (word.starts_with("sites=")) continue;
        if (!keys.text.empty()) keys.text += ' ';
        keys.text += word;
    }
    return keys;
}

}  // namespace adductprep

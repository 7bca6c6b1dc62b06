#pragma once
// Settings for one molecule written in its XYZ comment line as words of the
// form key=value, for instance
//     pyridine sites=1
// The known keys are taken out of the comment (what is left starts the job
// titles); any other word, "=" or not, stays part of the comment. Known keys:
//     sites=auto|all|4,7   the adduct sites of this molecule, as scan's
//                          --sites option (which it overrides)
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "formats/error.hpp"

namespace adductprep {

struct CommentKeys {
    std::string text;                  // the comment without the known keys, single blanks between words
    std::optional<std::string> sites;  // the value of sites=, not yet checked
};

// The error's reason names the key.
std::variant<CommentKeys, Error> read_comment_keys(std::string_view comment);

}  // namespace adductprep

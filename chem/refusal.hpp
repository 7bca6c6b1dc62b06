#pragma once
// Inside the chemistry, a rule that can not go on throws `Refused`; the entry
// point catches it and returns the refusal in the outcome. Nothing leaves the
// core by exception.
#include "chem/outcome.hpp"

namespace adductprep {

struct Refused {
    Refusal refusal;
};

[[noreturn]] inline void refuse(Message message, RefusalTarget target = RefusalTarget::standard_output) {
    throw Refused{Refusal{std::move(message), target}};
}

}  // namespace adductprep

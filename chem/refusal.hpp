#pragma once
// A step of the chemistry that can not go on returns a refusal in place of its
// result, and each caller passes it on; the entry point puts it into the
// outcome. Nothing leaves the core by exception.
#include <utility>
#include <variant>

#include "chem/outcome.hpp"

namespace adductprep {

inline Refusal refusal_of(Message message, RefusalTarget target = RefusalTarget::standard_output) {
    return Refusal{std::move(message), target};
}

// The result of a step, or the refusal that stopped it.
template <typename T>
struct Refusable {
    std::variant<T, Refusal> held;

    Refusable(T value) : held(std::in_place_index<0>, std::move(value)) {}
    Refusable(Refusal refusal) : held(std::in_place_index<1>, std::move(refusal)) {}

    bool refused() const { return held.index() == 1; }
    const T& value() const { return std::get<0>(held); }
    T& value() { return std::get<0>(held); }
    const Refusal& refusal() const { return std::get<1>(held); }
};

}  // namespace adductprep

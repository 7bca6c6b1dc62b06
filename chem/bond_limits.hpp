#pragma once
// Bond-length limits: two atoms count as bonded when their distance is at
// most the limit of their element pair.
#include <string_view>

#include "text/sink.hpp"
#include "chem/elements.hpp"

namespace adductprep {

// The limit of a pair of elements in Angstrom; a pair outside the table
// writes "this type of bond is not defined" with the two symbols as given
// (the second keeps the length the caller passed) and gives 0.0.
double upperlimit(Sink& out, std::string_view first, Element first_element, std::string_view second,
                  Element second_element);

inline double upperlimit(Sink& out, std::string_view first, std::string_view second) {
    return upperlimit(out, first, element_of(first), second, element_of(second));
}

}  // namespace adductprep

#pragma once
// The geometry of a Gaussian job file read back: the molecule specification
// of its first job (Cartesian lines "symbol x y z"), as scan writes it and
// as a user may have edited it since.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chem/vec3.hpp"
#include "formats/error.hpp"

namespace adductprep {

struct JobGeometry {
    std::vector<std::string> symbols;  // the element part of each atom's label ("C" of "C12"), as written
    std::vector<Vec3> positions;       // Angstrom, in job-file order
};

// Link 0 lines (%...), the route (from its '#' line to a blank line), the
// title (to a blank line), the charge and multiplicity line, then one atom
// per line up to a blank line, the end of the file or "--Link1--". The
// error names the first line that is not what a Cartesian job file holds there.
std::variant<JobGeometry, Error> read_job_geometry(std::string_view text);

}  // namespace adductprep

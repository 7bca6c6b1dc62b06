#pragma once
// The chemistry's one entry point: a molecule and a request in, the geometry
// to write (or a refusal) out. Nothing here reads or writes a file or a
// stream, and nothing ends the process.
#include <functional>
#include <optional>

#include "chem/molecule.hpp"
#include "chem/outcome.hpp"
#include "chem/request.hpp"
#include "chem/vec3.hpp"

namespace adductprep {

// A request the geometry can not serve (run mode, group, atom numbers), in
// the order the checks are made; nothing when it can be tried.
std::optional<Refusal> check_request(const Molecule& molecule, const Request& request);

// Whether the job file the geometry is meant for can hold a position: the
// writer of that file provides it.
using PositionCheck = bool (*)(Vec3);

// Checks the request, finds the site's neighbours, removes a hydrogen and
// places the group as asked. The molecule comes back inside the outcome with
// the site's hydrogens moved where the placement put them. Notes go to
// `on_note` as they arise when it is given, else into the outcome. A
// geometry with a position `fits_job_file` rejects is refused (after the
// check for positions that are not numbers, before the overlap check); with
// no check, any finite position is kept.
using NoteHandler = std::function<void(const Message&)>;
Outcome build_geometry(Molecule molecule, const Request& request, const NoteHandler& on_note = {},
                       PositionCheck fits_job_file = nullptr);

}  // namespace adductprep

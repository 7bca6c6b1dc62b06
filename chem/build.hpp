#pragma once
// The chemistry's one entry point: a molecule and a request in, the geometry
// to write (or a refusal) out. Nothing here reads or writes a file or a
// stream, and nothing ends the process.
#include <functional>
#include <optional>
#include <string_view>

#include "chem/molecule.hpp"
#include "chem/outcome.hpp"
#include "chem/request.hpp"

namespace adductprep {

// A request the geometry can not serve (run mode, group, atom numbers), in
// the order the checks are made; nothing when it can be tried.
std::optional<Refusal> check_request(const Molecule& molecule, const Request& request);

// Checks the request, finds the site's neighbours, removes a hydrogen and
// places the group as asked. The molecule comes back inside the outcome with
// the site's hydrogens moved where the placement put them. Notes go to
// `on_note` as they arise when it is given, else into the outcome.
// True when every coordinate the job file would hold (the molecule's atoms
// less a removed hydrogen, then the added atoms) is a number that fits the
// job file's 14-column field. A built geometry is refused otherwise; a
// geometry written as it stands (the free molecule) must be checked with it.
inline constexpr std::string_view coordinates_too_large = "coordinates too large for the job file";
bool coordinates_fit_job_file(const Outcome& outcome);

using NoteHandler = std::function<void(const Message&)>;
Outcome build_geometry(Molecule molecule, const Request& request, const NoteHandler& on_note = {});

}  // namespace adductprep

#pragma once
// scan --start-from DIR: each request starts from the final geometry of the
// same species (molecule, kind, site and group) in another scan folder,
// taken from that folder's finished output only when collect would take
// its energies (workflow/checked_output.hpp), whatever program wrote it -
// so relaxations run as xtb jobs on the cluster become the starts of the
// jobs of any program. A species without such an output gets no job: it is
// never written from the unrelaxed built geometry instead.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chem/build.hpp"
#include "chem/outcome.hpp"
#include "workflow/manifest.hpp"

namespace adductprep {

struct StartFolder {
    std::string folder;                        // as given
    std::vector<ManifestRow> rows;             // its manifest's
    std::map<std::string, std::size_t> rows_by_request;  // request_key -> row
    std::vector<char> buffer;                  // reused from output to output
};

// The folder read as collect reads it (not while a scan writes into it,
// its manifest whole and sound, every written row's program known); the
// message, naming the folder, when it can not be.
std::variant<StartFolder, std::string> open_start_folder(const std::string& folder);

struct StartedGeometry {
    // The request's geometry with the positions of the folder's final
    // geometry; nothing when there is no usable one.
    std::optional<Outcome> geometry;
    // Where it came from ("started from DIR/x.out, job 2's final
    // geometry"), or why there is none, naming the folder, the species and
    // the cause; one line.
    std::string message;
    // How the acid sits in it, as scan --relax judges a relaxed geometry
    // against the built one: the base's atoms bound to the acid, and why
    // it counts as moved off its site (empty when it did not).
    std::vector<std::int32_t> coordination;
    std::string moved;
};

// `request` is the new row (molecule, kind, site and group filled in),
// `built` the request's built geometry (not refused); `fits` what the new
// job file can hold.
StartedGeometry started_geometry(StartFolder& starts, const ManifestRow& request, const Outcome& built,
                                 PositionCheck fits);

}  // namespace adductprep

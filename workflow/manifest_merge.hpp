#pragma once
// Scans into a folder that already has a manifest add to it: a request asked
// again (same molecule, kind, site and group) replaces its row in place,
// every other row stays, and new requests follow in the order asked.
#include <string>
#include <vector>

#include "workflow/manifest.hpp"

namespace adductprep {

// "molecule|kind|site|group": one request, whether written or refused.
std::string request_key(const ManifestRow& row);

std::vector<ManifestRow> merged_rows(std::vector<ManifestRow> earlier, std::vector<ManifestRow> latest);

}  // namespace adductprep

#pragma once
// Site-to-added-atom bond lengths of the four groups, by site element and
// coordination (heavy neighbours, hydrogens). A key a table does not hold
// writes the table's message with the key and ends the run.
#include <cstdint>
#include <string_view>

#include "text/sink.hpp"

namespace adductprep {

double xhdistance(Sink& out, std::string_view site, std::int32_t heavy_count, std::int32_t hydrogen_count);
double xlidistance(Sink& out, std::string_view site, std::int32_t heavy_count, std::int32_t hydrogen_count);
double xbh3distance(Sink& out, std::string_view site, std::int32_t heavy_count, std::int32_t hydrogen_count);
double xbf3distance(Sink& out, std::string_view site, std::int32_t heavy_count, std::int32_t hydrogen_count);

}  // namespace adductprep

#pragma once
// The sizes of a Gaussian job file's Link 0 lines (%mem).
#include <optional>
#include <string_view>

namespace adductprep {

// "500MB" -> 500 MiB; a fraction of a MiB counts as a whole one. Nothing
// for a value that is not a memory size (is_memory_size) or too large.
std::optional<long long> gaussian_memory_mib(std::string_view value);

// A value %mem takes: a positive whole number, then KB, MB, GB or TB (bytes)
// or KW, MW, GW or TW (8-byte words), any letter case; without a unit, words.
bool is_memory_size(std::string_view value);

}  // namespace adductprep

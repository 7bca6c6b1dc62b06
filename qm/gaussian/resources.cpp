#include "qm/gaussian/resources.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "formats/text.hpp"

namespace adductprep {

namespace {

// Bytes per unit of a %mem value. Without a unit Gaussian counts 8-byte words.
std::optional<long long> bytes_per_unit(std::string_view unit) {
    constexpr std::array<std::pair<std::string_view, long long>, 9> units{{
        {"", 8},
        {"KB", 1LL << 10}, {"MB", 1LL << 20}, {"GB", 1LL << 30}, {"TB", 1LL << 40},
        {"KW", 8LL << 10}, {"MW", 8LL << 20}, {"GW", 8LL << 30}, {"TW", 8LL << 40},
    }};
    for (const auto& [name, bytes] : units) {
        if (same_letters(unit, name)) return bytes;
    }
    return std::nullopt;
}

}  // namespace

std::optional<long long> gaussian_memory_mib(std::string_view value) {
    const auto digits_end = std::find_if(value.begin(), value.end(), [](char c) { return c < '0' || c > '9'; });
    const auto count = static_cast<std::size_t>(digits_end - value.begin());
    const auto number = strict_digits<long long>(value.substr(0, count));
    const auto unit_bytes = bytes_per_unit(value.substr(count));
    if (!number || !unit_bytes) return std::nullopt;
    if (*number > std::numeric_limits<long long>::max() / *unit_bytes) return std::nullopt;
    const long long bytes = *number * *unit_bytes;
    constexpr long long mib = 1LL << 20;
    return bytes / mib + (bytes % mib != 0 ? 1 : 0);
}

bool is_memory_size(std::string_view value) {
    std::size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    // 15 digits of even terabytes is far beyond any machine, and stays clear of overflow.
    if (digits == 0 || digits > 15 || value.find_first_not_of('0') >= digits) return false;
    return bytes_per_unit(value.substr(digits)).has_value();
}

}  // namespace adductprep

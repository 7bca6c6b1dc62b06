#include "qm/gaussian/resources.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "formats/shown.hpp"

namespace adductprep {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

// A whole non-negative decimal number, nothing else.
std::optional<long long> whole_number(std::string_view text) {
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Bytes per unit of a %mem value. Without a unit Gaussian counts 8-byte words.
std::optional<long long> bytes_per_unit(std::string_view unit) {
    constexpr std::array<std::pair<std::string_view, long long>, 9> units{{
        {"", 8},
        {"KB", 1LL << 10}, {"MB", 1LL << 20}, {"GB", 1LL << 30}, {"TB", 1LL << 40},
        {"KW", 8LL << 10}, {"MW", 8LL << 20}, {"GW", 8LL << 30}, {"TW", 8LL << 40},
    }};
    for (const auto& [name, bytes] : units) {
        if (equal_ignoring_case(unit, name)) return bytes;
    }
    return std::nullopt;
}

// "500MB" -> 500 MiB; a fraction of a MiB counts as a whole one.
std::optional<long long> memory_mib(std::string_view value) {
    const auto digits_end = std::find_if(value.begin(), value.end(), [](char c) { return c < '0' || c > '9'; });
    const auto count = static_cast<std::size_t>(digits_end - value.begin());
    const auto number = whole_number(value.substr(0, count));
    const auto unit_bytes = bytes_per_unit(value.substr(count));
    if (!number || !unit_bytes) return std::nullopt;
    if (*number > std::numeric_limits<long long>::max() / *unit_bytes) return std::nullopt;
    const long long bytes = *number * *unit_bytes;
    constexpr long long mib = 1LL << 20;
    return bytes / mib + (bytes % mib != 0 ? 1 : 0);
}

// "'<line>' <what>", the line shown on one line and cut when long.
std::string quoted_line(std::string_view line, std::string_view what) {
    std::string text = "'";
    text += on_one_line(line);
    text += "' ";
    text += what;
    return text;
}

}  // namespace

std::variant<JobResources, Error> read_job_resources(std::string_view text) {
    JobResources resources;
    long line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view line = trimmed(raw);
        const auto equals = line.find('=');
        if (line.empty() || line.front() != '%' || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(1, equals - 1));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (equal_ignoring_case(key, "nprocshared") || equal_ignoring_case(key, "nproc")) {
            const auto cpus = whole_number(value);
            if (!cpus || *cpus < 1 || *cpus > std::numeric_limits<int>::max()) {
                return Error{line_number, quoted_line(line, "is not a processor count")};
            }
            resources.cpus = std::max(resources.cpus, static_cast<long>(*cpus));
        } else if (equal_ignoring_case(key, "mem")) {
            const auto mib = memory_mib(value);
            if (!mib) {
                return Error{line_number, quoted_line(line, "is not a memory size")};
            }
            resources.memory_mib = std::max(resources.memory_mib, *mib);
        }
    }
    return resources;
}

}  // namespace adductprep

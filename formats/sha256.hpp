#pragma once
// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hexadecimal
// digits: the digest manifest.csv keeps of each job file, so that a job file
// changed after the scan, or an output left from other job text, shows.
#include <string>
#include <string_view>

namespace adductprep {

std::string sha256_hex(std::string_view bytes);

}  // namespace adductprep

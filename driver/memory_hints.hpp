#pragma once
// Memory hint for the large per-atom arrays: each is written once from start
// to end, and on a big molecule thousands of small page faults cost more than
// reading the input. Backing them with huge pages, where the system offers
// them, saves most of those faults. Only a hint: nothing depends on it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace adductprep {

inline void prefer_huge_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t worth_it = std::size_t{4} << 20;  // below that no huge page fits reliably
    if (bytes < worth_it) return;
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace adductprep

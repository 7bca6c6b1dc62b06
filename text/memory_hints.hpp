#pragma once
// Memory hints for the large buffers and per-atom arrays, which are written
// once from start to end. On a big molecule, taking their fresh pages one
// fault at a time costs more than reading the input: here they are backed by
// huge pages where the system offers them, and made resident a stretch at a
// time in one system call. Only hints: nothing depends on them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace adductprep {

namespace memory_detail {

// The whole pages inside [data, data + bytes): the first and last may be
// shared with other data and are left alone.
inline bool inner_pages(const void* data, std::size_t bytes, std::uintptr_t& begin, std::uintptr_t& end) {
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return false;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    begin = (start + page - 1) / page * page;
    end = (start + bytes) / page * page;
    return end > begin;
}

}  // namespace memory_detail

inline void prefer_huge_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t worth_it = std::size_t{2} << 20;  // below that no huge page fits
    std::uintptr_t begin = 0, end = 0;
    if (bytes >= worth_it && memory_detail::inner_pages(data, bytes, begin, end)) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

// Memory about to be written: its pages are taken now, all at once.
inline void make_resident(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    std::uintptr_t begin = 0, end = 0;
    if (memory_detail::inner_pages(data, bytes, begin, end)) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace adductprep

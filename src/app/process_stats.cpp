/*
 * Takes memory figures afresh on each call, one from the kernel's page count and one from glibc's
 * allocator counters, and gives 0 when a source fails.
 */
#include "app/process_stats.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace cb::app {

std::int64_t residentKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    const bool ok = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    // statm counts pages: 2500 resident pages of 4096 bytes give 2500 * 4 = 10000 kB.
    return ok ? static_cast<std::int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

std::int64_t heapInUseKb() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    // hblkhd adds the large blocks served by mmap, which uordblks leaves out.
    return static_cast<std::int64_t>((m.uordblks + m.hblkhd) / 1024);
#else
    return 0;
#endif
}

}  // namespace cb::app

#pragma once
// What the process holds in memory, for the soak's per-cycle lines.
#include <cstdint>

namespace cb::app {

// Resident set size in kB (/proc/self/statm); 0 where it cannot be read.
std::int64_t residentKb();
// Bytes the allocator has handed out and not had back, in kB; 0 where the allocator cannot say.
std::int64_t heapInUseKb();

}  // namespace cb::app

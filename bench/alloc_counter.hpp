#pragma once
// Heap allocations made by this process so far: every benchmark links alloc_counter.cpp, which
// counts through a replacement of the global allocator.
namespace cbbench {
long long allocationCount();
}

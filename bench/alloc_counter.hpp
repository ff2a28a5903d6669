#pragma once
// Heap allocations made by this process so far: every benchmark links alloc_counter.cpp, which
// counts through a replacement of the global allocator and through Bullet's allocation hook.
namespace cbbench {
long long allocationCount();
}

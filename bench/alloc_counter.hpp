#pragma once
// Heap allocations made by this process so far: every benchmark links alloc_counter.cpp, which
// counts every form of the global operator new and, by symbol interposition, the C allocator's
// malloc, calloc, realloc and aligned forms (Bullet's and every library's included).
namespace cbbench {
long long allocationCount();
}

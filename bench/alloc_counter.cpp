#include "alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace {
std::atomic<long long> g_allocations{0};

void* countedMalloc(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void plainFree(void* p) { std::free(p); }

// Bullet allocates through its own hook, not through operator new: count those too. Installed
// before main, ahead of any Bullet object, so every block is freed by the hook that made it.
const bool g_bulletCounted = [] {
    btAlignedAllocSetCustom(countedMalloc, plainFree);
    return true;
}();
}  // namespace

long long cbbench::allocationCount() { return g_allocations.load(std::memory_order_relaxed); }

// Counting replacements of the global allocator; they pair with each other, not with the library's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

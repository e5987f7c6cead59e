#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> made{0};
std::atomic<long long> released{0};
std::atomic<long long> untilFailure{-1};

// True when this allocation is the one armed to fail.
bool failsNow() {
    long long left = untilFailure.load();
    while (left >= 0 && !untilFailure.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

void* allocate(std::size_t size) noexcept {
    if (failsNow()) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) ++made;
    return p;
}

void release(void* p) noexcept {
    if (!p) return;
    ++released;
    std::free(p);
}
}  // namespace

namespace countingAllocator {
long long allocations() { return made; }
long long releases() { return released; }
void failAfter(long long skipped) { untilFailure = skipped < 0 ? -1 : skipped; }
}  // namespace countingAllocator

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Libraries linked in (FreeImage) allocate with the nothrow forms and free with the plain
// delete, so those forms share the same counters and malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

#pragma once
// The global operator new and delete of a test binary that links CountingAllocator.cpp:
// every form goes to malloc and free, is counted, and one allocation can be made to
// throw std::bad_alloc without asking the system for the memory (so a test can fail an
// allocation of any size, also under the sanitizers, whose allocator may abort instead).

namespace countingAllocator {

// Allocations made and non-null releases, since the process started.
long long allocations();
long long releases();
// The allocation after `skipped` further successful ones throws std::bad_alloc (0: the
// next one); only once. A negative count disarms.
void failAfter(long long skipped);

}  // namespace countingAllocator

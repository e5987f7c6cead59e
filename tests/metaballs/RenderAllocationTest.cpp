// render() allocates nothing once the voxel queue has grown to fit the scene.
// This binary counts every operator new of the process.

#include "FieldScenes.h"
#include "GlRecorder.h"
#include "MetaballField.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Libraries linked in (FreeImage) allocate with the nothrow forms and free with
// the plain delete, so those forms go through the same counter and malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(RenderAllocation, SteadyFramesAllocateNothing) {
    glRecorder.keepCalls = false;
    MetaballField field(42);
    loadScene(field, handsScene());

    const long long beforeFirst = allocations;
    field.render();
    const long long grown = allocations - beforeFirst;
    EXPECT_GT(field.openCapacity, 32) << "the scene should make the queue grow";
    EXPECT_GT(grown, 0);

    const long long before = allocations;
    for (int frame = 0; frame < 3; ++frame) field.render();
    EXPECT_EQ(allocations - before, 0);
    EXPECT_GT(glRecorder.vertices, 0);
}

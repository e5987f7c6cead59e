// render() allocates nothing once the voxel queue has grown to fit the scene.
// The binary counts every operator new of the process (CountingAllocator).

#include "CountingAllocator.h"
#include "FieldScenes.h"
#include "GlRecorder.h"
#include "MetaballField.h"

#include <gtest/gtest.h>

TEST(RenderAllocation, SteadyFramesAllocateNothing) {
    glRecorder.keepCalls = false;
    MetaballField field(42);
    loadScene(field, handsScene());

    const long long beforeFirst = countingAllocator::allocations();
    field.render();
    const long long grown = countingAllocator::allocations() - beforeFirst;
    EXPECT_GT(field.openCapacity, 32) << "the scene should make the queue grow";
    EXPECT_GT(grown, 0);

    const long long before = countingAllocator::allocations();
    for (int frame = 0; frame < 3; ++frame) field.render();
    EXPECT_EQ(countingAllocator::allocations() - before, 0);
    EXPECT_GT(glRecorder.vertices, 0);
}

// setGridSize when an allocation fails, and for sizes too large to index: the field is
// left as it was. Allocations are made to fail through the binary's own operator new.

#include "CountingAllocator.h"
#include "FieldScenes.h"
#include "GlRecorder.h"
#include "MetaballField.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

// What setGridSize may change.
struct SizingState {
    int gridSize, pointsPerAxis, maxVertices, maxIndices;
    float voxelSize;
    const void* arrays[6];
    Metaball balls[MetaballField::maxBalls];
    int numBalls;

    explicit SizingState(const MetaballField& f)
        : gridSize(f.gridSize), pointsPerAxis(f.pointsPerAxis), maxVertices(f.maxVertices),
          maxIndices(f.maxIndices), voxelSize(f.voxelSize),
          arrays{f.energy, f.pointDone, f.voxelState, f.vertices, f.indices, f.rememberedNormals},
          balls(), numBalls(f.numBalls) {
        std::memcpy(balls, f.balls, sizeof(Metaball) * numBalls);
    }
    bool operator==(const SizingState& o) const {
        return gridSize == o.gridSize && pointsPerAxis == o.pointsPerAxis && maxVertices == o.maxVertices &&
               maxIndices == o.maxIndices && std::memcmp(&voxelSize, &o.voxelSize, sizeof voxelSize) == 0 &&
               std::memcmp(arrays, o.arrays, sizeof arrays) == 0 && numBalls == o.numBalls &&
               std::memcmp(balls, o.balls, sizeof(Metaball) * numBalls) == 0;
    }
};

struct Drawn {
    long long begins, vertices;
};

Drawn renderCounts(MetaballField& field) {
    glRecorder.keepCalls = false;
    glRecorder.clear();
    field.render();
    return {glRecorder.begins, glRecorder.vertices};
}

// Two balls, one near a corner so that a coarser grid would clamp it.
void loadTwoBalls(MetaballField& field) {
    const ofPoint positions[] = {{0.9f, -0.9f, 0.5f}, {0.1f, 0.2f, 0.3f}};
    const float strengths[] = {3.0f, 3.0f};
    loadScene(field, {"", {positions[0], positions[1]}, {strengths[0], strengths[1]}});
}

}  // namespace

// Each allocation of a re-sizing fails in turn: the exception leaves size, grids, balls
// and the surface as they were, nothing of the field is released, and the field is
// destroyed cleanly afterwards.
TEST(GridSizeAllocation, FailedAllocationLeavesTheFieldAsItWas) {
    MetaballField field(2);
    loadTwoBalls(field);
    const Drawn before = renderCounts(field);
    ASSERT_GT(before.vertices, 0);
    const SizingState kept(field);

    int failures = 0;
    for (long long skipped = 0;; ++skipped) {
        const long long made = countingAllocator::allocations(), released = countingAllocator::releases();
        countingAllocator::failAfter(skipped);
        bool threw = false;
        try {
            field.setGridSize(8);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        countingAllocator::failAfter(-1);
        const long long madeInCall = countingAllocator::allocations() - made;
        const long long releasedInCall = countingAllocator::releases() - released;
        if (!threw) break;
        ++failures;
        SCOPED_TRACE(testing::Message() << "allocation " << skipped << " failed");
        ASSERT_TRUE(SizingState(field) == kept);
        // What was allocated before the failure is released again, and nothing else.
        ASSERT_EQ(releasedInCall, madeInCall);
        const Drawn after = renderCounts(field);
        EXPECT_EQ(after.begins, before.begins);
        EXPECT_EQ(after.vertices, before.vertices);
    }
    EXPECT_GT(failures, 1);

    // With every allocation granted the sizing takes effect.
    EXPECT_EQ(field.gridSize, 8);
    EXPECT_EQ(field.balls[0].pos[0], 0.75f);
    EXPECT_GT(renderCounts(field).vertices, 0);
}

// A size whose grid-point index would not fit an int is refused before anything is
// allocated, on a sized and on an unsized field; the largest size that fits is taken
// (it reaches its allocation, which is made to fail here instead of taking 13 GB).
TEST(GridSizeAllocation, SizesAboveTheIntIndexLimitAreRefused) {
    MetaballField sized(2);
    loadTwoBalls(sized);
    const SizingState keptSized(sized);
    MetaballField unsized(2);
    const SizingState keptUnsized(unsized);

    for (int n : {MetaballField::maxGridSize + 1, 2000, 1 << 20, INT_MAX}) {
        for (MetaballField* field : {&sized, &unsized}) {
            const long long made = countingAllocator::allocations();
            countingAllocator::failAfter(0);  // any allocation would throw
            EXPECT_NO_THROW(field->setGridSize(n)) << n;
            countingAllocator::failAfter(-1);
            EXPECT_EQ(countingAllocator::allocations(), made) << n;
        }
        EXPECT_TRUE(SizingState(sized) == keptSized) << n;
        EXPECT_TRUE(SizingState(unsized) == keptUnsized) << n;
    }

    countingAllocator::failAfter(0);
    EXPECT_THROW(sized.setGridSize(MetaballField::maxGridSize), std::bad_alloc);
    countingAllocator::failAfter(-1);
    EXPECT_TRUE(SizingState(sized) == keptSized);
}

// The skeleton walk: forward kinematics of BVH fixtures loaded through the real reader.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "BvhSkeleton.h"
#include "testApp.h"

namespace {

BvhSkeleton& load(const std::string& bvh) {
    std::string path = makeTempDir() + "/fixture.bvh";
    writeFile(path, bvh);
    return loadSkeleton(path);
}

// The fields the walk reads and writes, as set-up leaves them.
struct Walker {
    testApp app;
    ofPoint pos[42];
    int depth[42];

    Walker() {
        for (int i = 0; i < 42; ++i) {
            pos[i] = ofPoint(0.5f, 0.5f, 0.5f);
            depth[i] = 0;
        }
        app.jointPos = pos;
        app.jointDepth = depth;
        app.rootMatrix.setIdentity();
        app.matrixStack.push_back(app.rootMatrix);
        app.frameIndex = 1;
    }
    void walk(BvhSkeleton& hand) { app.collectJointPositions(*hand.root, 0); }
};

// ROOT with offset and position channels, two motion lines: the second moves it by (10, 20, 30).
const char* kMovedRoot = R"(HIERARCHY
ROOT r
{
  OFFSET 1 2 3
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  End Site
  {
    OFFSET 0 1 0
  }
}
MOTION
Frames: 2
Frame Time: 0.04
0 0 0 0 0 0
10 20 30 0 0 0
)";

// ROOT at the origin turned +90 degrees about z, one JOINT one unit along x below it.
const char* kTurnedRoot = R"(HIERARCHY
ROOT r
{
  OFFSET 0 0 0
  CHANNELS 3 Zrotation Xrotation Yrotation
  JOINT j
  {
    OFFSET 1 0 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 1 0 0
    }
  }
}
MOTION
Frames: 1
Frame Time: 0.04
90 0 0 0 0 0
)";

// Two siblings below the root: the first turned, the second not; a JOINT without any
// nested node comes between them.
const char* kSiblings = R"(HIERARCHY
ROOT r
{
  OFFSET 0 0 0
  CHANNELS 3 Zrotation Xrotation Yrotation
  JOINT a
  {
    OFFSET 1 0 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 1 0 0
    }
  }
  JOINT bare
  {
    OFFSET 5 5 5
    CHANNELS 3 Zrotation Xrotation Yrotation
  }
  JOINT b
  {
    OFFSET 0 0 1
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 0 1
    }
  }
}
MOTION
Frames: 1
Frame Time: 0.04
0 0 0 90 0 0 0 0 0
)";

void expectAt(const ofPoint& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-5);
}

void expectIdentityStackOnly(const testApp& app) {
    ASSERT_EQ(app.matrixStack.size(), 1u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(app.matrixStack[0].m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

}  // namespace

TEST(SkeletonWalk, RootPositionIsOffsetPlusFrameTranslation) {
    BvhSkeleton& hand = load(kMovedRoot);
    Walker w;
    w.app.frameIndex = 2;
    w.walk(hand);
    EXPECT_EQ(w.app.jointCount, 1);  // the end site gives no entry
    expectAt(w.pos[0], 11, 22, 33);
    EXPECT_EQ(w.depth[0], 0);
}

TEST(SkeletonWalk, ChildFollowsParentRotation) {
    BvhSkeleton& hand = load(kTurnedRoot);
    Walker w;
    w.walk(hand);
    ASSERT_EQ(w.app.jointCount, 2);
    expectAt(w.pos[1], 0, 1, 0);
    EXPECT_EQ(w.depth[0], 0);
    EXPECT_EQ(w.depth[1], 1);
}

TEST(SkeletonWalk, SiblingsStartFromTheParentAndBareJointsGiveNoEntry) {
    BvhSkeleton& hand = load(kSiblings);
    Walker w;
    w.walk(hand);
    ASSERT_EQ(w.app.jointCount, 3);  // r, a, b: "bare" has no nested node
    expectAt(w.pos[1], 1, 0, 0);
    expectAt(w.pos[2], 0, 0, 1);  // b is not moved by a's turn
    EXPECT_EQ(w.depth[2], 1);
}

TEST(SkeletonWalk, EachHandStartsFromTheIdentityAndLeavesTheStackAsFound) {
    BvhSkeleton& left = load(kTurnedRoot);
    BvhSkeleton& right = load(kMovedRoot);
    Walker alone;
    alone.walk(right);

    Walker w;
    w.walk(left);
    expectIdentityStackOnly(w.app);
    w.walk(right);
    expectIdentityStackOnly(w.app);
    ASSERT_EQ(w.app.jointCount, 3);
    EXPECT_EQ(w.pos[2].x, alone.pos[0].x);
    EXPECT_EQ(w.pos[2].y, alone.pos[0].y);
    EXPECT_EQ(w.pos[2].z, alone.pos[0].z);
    EXPECT_EQ(w.depth[2], 0);
}

TEST(SkeletonWalk, EntriesPastTheVisitedJointsKeepTheirValues) {
    BvhSkeleton& hand = load(kTurnedRoot);
    Walker w;
    w.pos[2] = ofPoint(7, 8, 9);
    w.depth[2] = 5;
    w.walk(hand);
    EXPECT_EQ(w.pos[2].x, 7);
    EXPECT_EQ(w.pos[2].z, 9);
    EXPECT_EQ(w.depth[2], 5);
    EXPECT_EQ(w.pos[41].x, 0.5f);
}

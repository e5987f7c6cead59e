/*
 * Loads two hand recordings and, when their folder exists, a set of public sample files, all
 * through BvhSkeleton via loadPath, which also keeps what the loader prints. The hands are checked
 * for the exact start-up text, joint and frame counts, finite matrices, and where their joints
 * stand in world space as worldPositions computes them. Frame 0 of each joint holds its rest
 * matrix, so N motion lines give N + 1 frames.
 */
#include "BvhTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

// True only when all sixteen elements are finite; a NaN or infinity anywhere fails it.
bool finite(const Matrix4& m) {
    for (float e : m.m)
        if (!std::isfinite(e)) return false;
    return true;
}

// Our recordings load with 21 joints with children each, 819 motion frames, finite
// matrices and the statistics lines the piece shows at start-up.
TEST(BvhRecordings, OurHandsLoad) {
    constexpr int lines = 819;
    LoadedFile hands[2] = {loadPath(VESKA_DATA_DIR "/lwrist.bvh.txt"), loadPath(VESKA_DATA_DIR "/rwrist.bvh.txt")};
    for (const LoadedFile& hand : hands) {
        // In integer arithmetic 819 * 66 / 2460 is 21, so the expected count line reads 20
        // bodyparts.
        EXPECT_EQ(hand.output, "File \"" + hand.path + "\" found.\nframesNum = 820\nframetime = 0.0333333\n" +
                                   std::to_string(lines * 66 / (3 * 820) - 1) + " bodyparts\n");
        const BvhSkeleton& s = *hand.skeleton;
        ASSERT_NE(s.root, nullptr);
        EXPECT_EQ(s.frameCount, lines + 1);
        EXPECT_EQ(s.motionJoints.size(), 21u);
        for (const BvhJoint* node : allNodes(s.root)) {
            // End sites, the nodes without children, keep only their rest matrix; every other node
            // holds 820 frames.
            EXPECT_EQ(node->frames.size(), node->children.empty() ? 1u : lines + 1u) << node->name;
            for (const Matrix4& frame : node->frames) ASSERT_TRUE(finite(frame)) << node->name;
        }
    }
}

// Where the piece puts them: the mean joint position over the cycle near the origin,
// the wrists 62.5 to 87.5 units apart (about a hand's length, side by side), and no
// jump where the cycle loops.
TEST(BvhRecordings, OurHandsStandWhereThePieceLooks) {
    LoadedFile left = loadPath(VESKA_DATA_DIR "/lwrist.bvh.txt");
    LoadedFile right = loadPath(VESKA_DATA_DIR "/rwrist.bvh.txt");
    ASSERT_NE(left.skeleton->root, nullptr);
    ASSERT_NE(right.skeleton->root, nullptr);
    double sum[3] = {0, 0, 0};
    int count = 0;
    float largestStep = 0, seamStep = 0;
    std::vector<Vec3f> previous;
    for (int frame = 1; frame <= 820; ++frame) {
        const int shown = frame == 820 ? 1 : frame;  // 820 stands for frame 1 again: the seam
        std::vector<Vec3f> joints = worldPositions(*left.skeleton, shown);
        for (const Vec3f& p : worldPositions(*right.skeleton, shown)) joints.push_back(p);
        // worldPositions leaves out end sites and lists the root first, so joints[0] is the left
        // hand's root and joints[21] the right hand's.
        ASSERT_EQ(joints.size(), 42u);
        if (frame <= 819) {
            const float wrists = (joints[0] - joints[21]).length();
            EXPECT_GE(wrists, 62.5f) << frame;
            EXPECT_LE(wrists, 87.5f) << frame;
            for (const Vec3f& p : joints) sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
            count += 42;
        }
        if (frame > 1) {
            // The step into frame 820, which is frame 1 again, goes to seamStep; every other step
            // goes to largestStep.
            float& worst = frame == 820 ? seamStep : largestStep;
            for (size_t j = 0; j < joints.size(); ++j) worst = std::max(worst, (joints[j] - previous[j]).length());
        }
        previous = joints;
    }
    // Each axis's mean over all joints and frames 1 to 819 must lie within 12 units of the origin.
    for (double s : sum) EXPECT_LE(std::fabs(s / count), 12.0);
    // Looping from the last frame back to the first may move no joint farther than the largest
    // step within the cycle.
    EXPECT_LE(seamStep, largestStep);
}

// The public sample files, when present: joint and frame counts as their sources list.
TEST(BvhRecordings, PublicSamplesLoad) {
    const std::string folder = "/work/shared/bvh-samples";
    // The test is skipped, not failed, when the folder is absent.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
    const struct {
        const char* file;
        size_t joints;
        int lines;
        float frameTime;
    } samples[] = {
        {"mocapbank_zxy.bvh", 19, 455, 0.033333f},      {"mixamo_zyx.bvh", 55, 69, 0.0333333f},
        {"pymo_walk_xyz.bvh", 23, 1064, 0.008333f},     {"cmu_12_01_walk_zyx.bvh", 31, 524, 0.0083333f},
        {"pybvh_example_mixed.bvh", 24, 75, 0.033333f}, {"pybvh_test3_mixed.bvh", 60, 100, 0.008333f},
    };
    for (const auto& sample : samples) {
        LoadedFile loaded = loadPath(folder + "/" + sample.file);
        const BvhSkeleton& s = *loaded.skeleton;
        ASSERT_NE(s.root, nullptr) << sample.file;
        EXPECT_EQ(s.motionJoints.size(), sample.joints) << sample.file;
        EXPECT_EQ(s.frameCount, sample.lines + 1) << sample.file;
        // Frame times compare exactly as floats, so each listed value must equal the float the
        // loader stores.
        EXPECT_EQ(s.frameTime, sample.frameTime) << sample.file;
        for (const BvhJoint* joint : s.motionJoints) {
            EXPECT_EQ(joint->frames.size(), sample.lines + 1u) << sample.file << " " << joint->name;
            for (const Matrix4& frame : joint->frames) ASSERT_TRUE(finite(frame)) << sample.file;
        }
    }
}

}  // namespace

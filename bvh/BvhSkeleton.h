#pragma once
// BvhSkeleton: one BVH motion-capture file read into a tree of BvhJoint nodes.
//
// The constructor reads the whole file at once and writes its progress to standard
// output: "File \"<path>\" found." and three statistics lines, or only the line
// "File \"<path>\" not found." when the file cannot be opened. After that the
// skeleton is only read:
//   root          the root joint; none (nullptr) for an empty skeleton
//   motionJoints  the nodes with at least one child, depth-first pre-order: the
//                 order of the values on a motion line
//   frameCount    entries in the first motion joint's frames: motion lines + 1
//   frameTime     the frame interval the file states, in seconds
// Rotations always compose as Rz * Rx * Ry whatever order CHANNELS declares; angles
// in the file are degrees.
//
// A file the reader cannot use (no ROOT, no frame time after its ROOT, no joint with
// children, or motion values for a joint with children but no channels) leaves an
// empty skeleton, as a missing file does, with one line naming the file and the fault.
// The skeleton owns every joint it created and frees them when it is destroyed.
#include "BvhJoint.h"
#include "Matrix4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BvhSkeleton {
public:
    // Parser states.
    static constexpr int32_t stateIdle = 0;
    static constexpr int32_t stateOffset = 1;
    static constexpr int32_t stateChannels = 2;
    static constexpr int32_t stateJointName = 3;
    static constexpr int32_t stateRootName = 4;
    static constexpr int32_t stateEndSite = 5;
    static constexpr int32_t stateMotionHeader = 7;
    static constexpr int32_t stateFrameCount = 8;
    static constexpr int32_t stateFrameTimeLabel = 9;
    static constexpr int32_t stateFrameTime = 10;
    static constexpr int32_t stateMotion = 11;
    // A motion value was addressed to a joint without channels: every later token is
    // passed over and the loader leaves the skeleton empty.
    static constexpr int32_t stateStopped = 12;

    explicit BvhSkeleton(const std::string& path);
    BvhSkeleton(const BvhSkeleton&) = delete;
    BvhSkeleton& operator=(const BvhSkeleton&) = delete;

    void load(const std::string& path);
    // Appends the rest matrix to every node of the subtree and lists its nodes with
    // children in motionJoints, in depth-first pre-order.
    void initRestMatrices(BvhJoint* joint);
    // Handles one whitespace-free token of the file; reports nothing.
    void parseToken(std::string_view token);

    bool verbose = true;
    int32_t frameCount = 0;
    BvhJoint* root = nullptr;
    float frameTime = 0;
    BvhJoint* current = nullptr;
    std::vector<BvhJoint*> motionJoints;
    int32_t state = stateIdle;
    int32_t offsetIndex = 0;
    int32_t channelIndex = 0;
    int32_t jointIndex = 0;
    int32_t valueCount = 0;
    int32_t declaredChannels = 0;
    Matrix4 translationMatrix;
    Matrix4 rotationYMatrix;
    Matrix4 rotationXMatrix;
    Matrix4 rotationZMatrix;

private:
    BvhJoint* newJoint();
    void leaveEmpty();
    void motionValue(std::string_view token);

    // Every node created while reading, reachable or not (a second ROOT orphans the
    // first tree).
    std::vector<std::unique_ptr<BvhJoint>> ownedJoints;
};

#pragma once
// BvhJoint: one node of a BVH hierarchy, a ROOT, a JOINT or an End Site.
//
//   offset   the node's OFFSET, its position relative to its parent, in the
//            recording's units, as x, y, z.
//   frames   entry 0 is the rest matrix: the identity with offset in m[12..14].
//            Entry f >= 1 is the local transform of motion frame f: the rotation
//            Rz * Rx * Ry in the upper-left 3x3 and the sums of the frame's
//            position channels in m[12..14], added in float in file order (0 for a
//            sum that leaves the float range on the way, whatever follows it); the
//            offset is not part of it.
//            End sites hold only entry 0.
//   channels channel codes (the constants below), in the order the file declares them.
//   parent, children  the enclosing node (none for a root) and the nested nodes in
//            file order. The BvhSkeleton that read the node owns and frees it.
#include "Matrix4.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t bvhXposition = 0;
constexpr int32_t bvhYposition = 1;
constexpr int32_t bvhZposition = 2;
constexpr int32_t bvhZrotation = 3;
constexpr int32_t bvhXrotation = 4;
constexpr int32_t bvhYrotation = 5;

class BvhJoint {
public:
    std::string name;
    float offset[3] = {0, 0, 0};
    std::vector<Matrix4> frames;
    BvhJoint* parent = nullptr;
    std::vector<int32_t> channels;
    std::vector<BvhJoint*> children;
};

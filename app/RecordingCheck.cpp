#include "RecordingCheck.h"

#include "BvhJoint.h"
#include "BvhSkeleton.h"

namespace {

// What the walk would meet in one hand: visited joints, counted up to limit + 1 so that
// a deep or wide tree never takes more than that many steps, and the first visited joint
// whose frames end before the cycle does.
struct HandSurvey {
    int visited = 0;
    const BvhJoint* short_ = nullptr;
};

void survey(const BvhJoint& joint, int limit, int entriesNeeded, HandSurvey& out) {
    if (out.visited > limit) return;
    ++out.visited;
    if (!out.short_ && (int)joint.frames.size() < entriesNeeded) out.short_ = &joint;
    for (const BvhJoint* child : joint.children)
        if (!child->children.empty()) survey(*child, limit, entriesNeeded, out);
}

std::string shortLine(const std::string& path, const BvhJoint& joint, int cycleLength) {
    int motionFrames = joint.frames.empty() ? 0 : (int)joint.frames.size() - 1;
    std::string name = joint.name.empty() ? std::string("(unnamed)") : "\"" + joint.name + "\"";
    return path + ": joint " + name + " has " + std::to_string(motionFrames) +
           " motion frames; the cycle needs " + std::to_string(cycleLength);
}

}  // namespace

std::string recordingFault(const BvhSkeleton& left, const std::string& leftPath,
                           const BvhSkeleton& right, const std::string& rightPath,
                           int maxJoints, int cycleLength) {
    for (const auto* hand : {&left, &right}) {
        if (!hand->root)
            return (hand == &left ? leftPath : rightPath) +
                   ": no hand recording loaded (the file is missing, unreadable or holds no joint hierarchy)";
    }
    HandSurvey l, r;
    survey(*left.root, maxJoints, cycleLength + 1, l);
    survey(*right.root, maxJoints - l.visited, cycleLength + 1, r);
    if (l.visited + r.visited > maxJoints)
        return leftPath + " and " + rightPath + ": more than " + std::to_string(maxJoints) +
               " joints with children together; the piece has " + std::to_string(maxJoints) + " balls";
    if (l.short_) return shortLine(leftPath, *l.short_, cycleLength);
    if (r.short_) return shortLine(rightPath, *r.short_, cycleLength);
    return "";
}

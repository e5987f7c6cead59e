#pragma once
// The set-up check of the two hand recordings against what every frame relies on.
//
// The skeleton walk visits each hand's root and every joint below it that has children,
// reads entry frameIndex (1 to cycleLength) of each visited joint's frames and writes one
// entry per visited joint into arrays of maxJoints. A pair passes when both skeletons have
// a root, together they have at most maxJoints visited joints, and every visited joint
// holds at least cycleLength + 1 frames (the rest matrix and one per motion frame).
//
// Returns "" when the pair passes, else one line naming the file and the fault.
#include <string>

class BvhSkeleton;

std::string recordingFault(const BvhSkeleton& left, const std::string& leftPath,
                           const BvhSkeleton& right, const std::string& rightPath,
                           int maxJoints, int cycleLength);

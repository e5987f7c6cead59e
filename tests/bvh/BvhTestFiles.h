#pragma once
// Helpers for the BVH tests: write a text into a file of its own, load it, and keep
// what the loader wrote to standard output.
#include "BvhSkeleton.h"
#include "Vec3f.h"

#include <memory>
#include <string>
#include <vector>

struct LoadedFile {
    std::string path;
    std::string output;  // everything written to std::cout while loading
    std::unique_ptr<BvhSkeleton> skeleton;
};

// A path that no other test, or test process, uses.
std::string uniqueTempPath(const std::string& stem);

LoadedFile loadPath(const std::string& path);
LoadedFile loadText(const std::string& text);

// A skeleton fed token by token, for tests of the token parser: it starts idle,
// exactly as the loader leaves it before the first token.
std::unique_ptr<BvhSkeleton> parseTokens(const std::vector<std::string>& tokens);

// The loaded tree's nodes in depth-first pre-order, end sites included.
std::vector<const BvhJoint*> allNodes(const BvhJoint* root);

// World positions of the motion joints at one frame, in the order of motionJoints, as
// the piece walks the tree: the parent's world matrix times the rest matrix, then the
// frame's translation and rotation.
std::vector<Vec3f> worldPositions(const BvhSkeleton& skeleton, int frame);

// The rotation Rz(z) * Rx(x) * Ry(y), right-handed, angles in degrees, as rows
// out[r][c]: what a frame matrix holds in its upper-left 3x3 (m[4c + r]).
void rotationZXY(double z, double x, double y, double out[3][3]);

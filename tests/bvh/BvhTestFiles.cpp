/*
 * Implements the BVH test helpers: unique temporary paths, loading a file while capturing standard
 * output, feeding tokens to an idle skeleton, and walking the joint tree. loadText and parseTokens
 * both build on loadPath, and worldPositions composes each joint's rest matrix with one frame's
 * translation and rotation down the tree. rotationZXY builds reference rotations in double for
 * comparison with frame matrices.
 */
#include "BvhTestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

std::string uniqueTempPath(const std::string& stem) {
    // The process id separates concurrent test processes; the counter separates calls within one
    // process.
    static int counter = 0;
    return ::testing::TempDir() + "bvh_" + stem + "_" + std::to_string(getpid()) + "_" +
           std::to_string(counter++) + ".bvh";
}

LoadedFile loadPath(const std::string& path) {
    LoadedFile loaded;
    loaded.path = path;
    std::ostringstream captured;
    // std::cout's buffer is swapped for the string stream while the skeleton is built, then put
    // back before the captured text is read.
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    loaded.skeleton = std::make_unique<BvhSkeleton>(path);
    std::cout.rdbuf(previous);
    loaded.output = captured.str();
    return loaded;
}

LoadedFile loadText(const std::string& text) {
    const std::string path = uniqueTempPath("text");
    {
        std::ofstream file(path, std::ios::binary);
        file << text;
    }
    LoadedFile loaded = loadPath(path);
    std::remove(path.c_str());
    return loaded;
}

std::unique_ptr<BvhSkeleton> parseTokens(const std::vector<std::string>& tokens) {
    // This path is never created, so the skeleton stays in the state the loader leaves before any
    // token.
    LoadedFile empty = loadPath(uniqueTempPath("missing"));
    for (const std::string& token : tokens) empty.skeleton->parseToken(token);
    return std::move(empty.skeleton);
}

std::vector<const BvhJoint*> allNodes(const BvhJoint* root) {
    std::vector<const BvhJoint*> nodes;
    std::vector<const BvhJoint*> pending{root};
    while (!pending.empty()) {
        const BvhJoint* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        // Children are pushed in reverse so the first child is popped next, which gives pre-order
        // in child order.
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return nodes;
}

namespace {

void walk(const BvhJoint* joint, const Matrix4& parentWorld, int frame, std::vector<Vec3f>& out) {
    Matrix4 world = parentWorld * joint->frames[0];
    const Matrix4& local = joint->frames[frame];
    // The translation comes from the frame matrix's column 3 and the rotation from its upper-left
    // block, both applied after the rest matrix.
    world.translate(local.m[12], local.m[13], local.m[14]);
    world.multiplyRotation(local);
    out.push_back(Vec3f(world.m[12], world.m[13], world.m[14]));
    // Only children that have children are visited, so end sites add no position.
    for (const BvhJoint* child : joint->children)
        if (!child->children.empty()) walk(child, world, frame, out);
}

}  // namespace

std::vector<Vec3f> worldPositions(const BvhSkeleton& skeleton, int frame) {
    Matrix4 identity;
    identity.setIdentity();
    std::vector<Vec3f> out;
    walk(skeleton.root, identity, frame, out);
    return out;
}

void rotationZXY(double z, double x, double y, double out[3][3]) {
    const double d = M_PI / 180;
    const double cz = std::cos(z * d), sz = std::sin(z * d), cx = std::cos(x * d), sx = std::sin(x * d),
                 cy = std::cos(y * d), sy = std::sin(y * d);
    const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    double zx[3][3] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) zx[r][c] += rz[r][k] * rx[k][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            out[r][c] = 0;
            for (int k = 0; k < 3; ++k) out[r][c] += zx[r][k] * ry[k][c];
        }
}

#include "BvhTestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

std::string uniqueTempPath(const std::string& stem) {
    static int counter = 0;
    return ::testing::TempDir() + "bvh_" + stem + "_" + std::to_string(getpid()) + "_" +
           std::to_string(counter++) + ".bvh";
}

LoadedFile loadPath(const std::string& path) {
    LoadedFile loaded;
    loaded.path = path;
    std::ostringstream captured;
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
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return nodes;
}

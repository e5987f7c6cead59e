// Fuzz entry point: any bytes, written to a file, loaded as a BVH recording. Checks
// what every load must leave behind: a skeleton that is either empty or has a root
// with its rest matrix and a first motion joint whose entries frameCount counts, and
// no infinity or NaN in any node's frame matrices.
#include "BvhSkeleton.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The loader reports on std::cout; the fuzzer runs millions of loads.
struct Silence {
    std::streambuf* previous;
    Silence() : previous(std::cout.rdbuf(nullptr)) {}
    ~Silence() { std::cout.rdbuf(previous); }
};

const std::string& scratchPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/bvh_fuzz_XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { std::remove(scratchPath().c_str()); });
        return pattern;
    }();
    return path;
}

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr);
    require(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    Silence silence;
    BvhSkeleton skeleton(path);
    if (!skeleton.root) {
        require(skeleton.motionJoints.empty() && skeleton.frameCount == 0);
        return 0;
    }
    require(!skeleton.root->frames.empty());
    require(!skeleton.motionJoints.empty());
    require(skeleton.frameCount == static_cast<int32_t>(skeleton.motionJoints[0]->frames.size()));
    for (const BvhJoint* joint : skeleton.motionJoints) require(!joint->frames.empty() && !joint->children.empty());
    std::vector<const BvhJoint*> pending{skeleton.root};
    while (!pending.empty()) {
        const BvhJoint* node = pending.back();
        pending.pop_back();
        for (const Matrix4& frame : node->frames)
            for (float element : frame.m) require(std::isfinite(element));
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return 0;
}

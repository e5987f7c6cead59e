// The set-up check of the two recordings, on fixtures read through the real reader.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "BvhSkeleton.h"
#include "RecordingCheck.h"

namespace {

struct Pair {
    // Each Pair makes a fresh temporary folder, so files from one check never meet those of
    // another.
    std::string dir = makeTempDir();
    std::string left = dir + "/l.bvh", right = dir + "/r.bvh";
};

// Passing writeRight as false leaves the right file absent. The limits passed are 42 joints with
// children and 819 frames, the numbers the expected messages quote.
std::string check(const std::string& leftBvh, const std::string& rightBvh, bool writeRight = true) {
    Pair p;
    writeFile(p.left, leftBvh);
    if (writeRight) writeFile(p.right, rightBvh);
    BvhSkeleton& l = loadSkeleton(p.left);
    BvhSkeleton& r = loadSkeleton(p.right);
    std::string fault = recordingFault(l, p.left, r, p.right, 42, 819);
    // Name the file by its role so the expectations stay readable.
    for (auto [path, role] : {std::pair{p.left, "LEFT"}, std::pair{p.right, "RIGHT"}}) {
        // Replaces every occurrence of each path, so a message naming both files reads "LEFT and
        // RIGHT"; an empty fault stays empty.
        for (size_t at; (at = fault.find(path)) != std::string::npos;) fault.replace(at, path.size(), role);
    }
    return fault;
}

std::string cutLastLine(std::string bvh, int values) {
    // Drops the last `values` values of the final motion line.
    bvh.pop_back();  // final newline
    // Each erase cuts from the last space to the end, removing one value together with its
    // separator. The text must end in a newline and hold at least `values` spaces.
    for (int i = 0; i < values; ++i) bvh.erase(bvh.find_last_of(' '));
    return bvh + "\n";
}

}  // namespace

TEST(RecordingCheck, NamesTheFileAndTheFault) {
    const std::string hand = handBvh(5, 4, 819);  // 21 joints with children, 820 entries each
    struct Case { const char* what; std::string left, right; bool writeRight; std::string fault; };
    const Case cases[] = {
        {"two full hands", hand, hand, true, ""},
        {"right missing", hand, "", false,
         "RIGHT: no hand recording loaded (the file is missing, unreadable or holds no joint hierarchy)"},
        {"left holds no hierarchy", "not a bvh file", hand, true,
         "LEFT: no hand recording loaded (the file is missing, unreadable or holds no joint hierarchy)"},
        {"43 joints", handBvh(5, 4, 819), handBvh(1, 21, 819), true,
         "LEFT and RIGHT: more than 42 joints with children together; the piece has 42 balls"},
        {"fewer joints are fine", handBvh(2, 2, 819), hand, true, ""},
        {"one frame short", hand, handBvh(5, 4, 818), true,
         "RIGHT: joint \"wrist\" has 818 motion frames; the cycle needs 819"},
        {"last line cut in a finger", cutLastLine(hand, 6), hand, true,
         "LEFT: joint \"f4_2\" has 818 motion frames; the cycle needs 819"},
    };
    // An empty fault means the pair passes the check.
    for (const Case& c : cases) EXPECT_EQ(check(c.left, c.right, c.writeRight), c.fault) << c.what;
}

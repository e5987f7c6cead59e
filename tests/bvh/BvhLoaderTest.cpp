#include "BvhTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string hierarchy =
    "HIERARCHY\n"
    "ROOT hips\n"
    "{\n"
    "  OFFSET 1 2 3\n"
    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    "  JOINT knee\n"
    "  {\n"
    "    OFFSET 4 5 6\n"
    "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
    "    End Site\n"
    "    {\n"
    "      OFFSET 7 8 9\n"
    "    }\n"
    "  }\n"
    "}\n"
    "MOTION\n";

const std::string twoLines = hierarchy +
                             "Frames: 2\n"
                             "Frame Time: 0.0333333\n"
                             "1 2 3 10 20 30 40 50 60\n"
                             "4 5 6 70 80 90 15 25 35\n";

std::string found(const std::string& path) { return "File \"" + path + "\" found.\n"; }

// A missing file writes the not-found line and nothing else, and leaves the skeleton empty.
TEST(BvhLoader, MissingFileWritesOnlyTheNotFoundLine) {
    const std::string path = uniqueTempPath("absent");
    LoadedFile loaded = loadPath(path);
    EXPECT_EQ(loaded.output, "File \"" + path + "\" not found.\n");
    EXPECT_EQ(loaded.skeleton->root, nullptr);
    EXPECT_TRUE(loaded.skeleton->motionJoints.empty());
    EXPECT_EQ(loaded.skeleton->frameCount, 0);
    EXPECT_EQ(loaded.skeleton->frameTime, 0.0f);
}

// A path that opens but cannot be read (a folder) leaves an empty skeleton and says so.
TEST(BvhLoader, UnreadableFileLeavesAnEmptySkeleton) {
    LoadedFile loaded = loadPath(::testing::TempDir());
    EXPECT_EQ(loaded.output, found(loaded.path) + "File \"" + loaded.path + "\" could not be read; skeleton left empty.\n");
    EXPECT_EQ(loaded.skeleton->root, nullptr);
}

// Two motion lines: the found line and the statistics byte for byte, and the tree.
TEST(BvhLoader, TwoLineFileGivesTreeAndStatistics) {
    LoadedFile loaded = loadText(twoLines);
    EXPECT_EQ(loaded.output, found(loaded.path) + "framesNum = 3\nframetime = 0.0333333\n1 bodyparts\n");
    const BvhSkeleton& s = *loaded.skeleton;
    ASSERT_NE(s.root, nullptr);
    EXPECT_EQ(s.root->name, "hips");
    ASSERT_EQ(s.motionJoints.size(), 2u);
    const BvhJoint* knee = s.motionJoints[1];
    EXPECT_EQ(s.motionJoints[0], s.root);
    EXPECT_EQ(knee->name, "knee");
    EXPECT_EQ(knee->parent, s.root);
    ASSERT_EQ(knee->children.size(), 1u);
    const BvhJoint* site = knee->children[0];
    EXPECT_EQ(s.root->frames.size(), 3u);
    EXPECT_EQ(knee->frames.size(), 3u);
    EXPECT_EQ(site->frames.size(), 1u);
    EXPECT_EQ(s.frameCount, 3);
    EXPECT_EQ(s.frameTime, 0.0333333f);
    EXPECT_EQ(s.root->channels, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(knee->channels, (std::vector<int32_t>{3, 4, 5}));

    // Entry 0 is the identity with the offset as translation, end sites included.
    const float offsets[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const BvhJoint* nodes[3] = {s.root, knee, site};
    for (int n = 0; n < 3; ++n) {
        Matrix4 rest;
        rest.setIdentity();
        for (int a = 0; a < 3; ++a) rest.m[12 + a] = offsets[n][a];
        EXPECT_EQ(nodes[n]->frames[0], rest) << "node " << n;
    }
    // The root's position channels go into the frame's translation, not its offset.
    EXPECT_EQ(s.root->frames[2].m[12], 4.0f);
    EXPECT_EQ(s.root->frames[2].m[13], 5.0f);
    EXPECT_EQ(s.root->frames[2].m[14], 6.0f);
}

// A branching tree: the motion joints in depth-first pre-order with children in file
// order, each taking its own values from every motion line, and each frame matrix
// holding only that joint's values (the work matrices start again at every joint).
TEST(BvhLoader, BranchingTreeTakesValuesInPreOrder) {
    const std::string text =
        "HIERARCHY\n"
        "ROOT hand\n{\n"
        "  OFFSET 0 0 0\n"
        "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
        "  JOINT thumb\n  {\n"
        "    OFFSET 1 0 0\n"
        "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "    JOINT thumbTip\n    {\n"
        "      OFFSET 0 1 0\n"
        "      CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "      End Site\n      {\n        OFFSET 0 1 0\n      }\n"
        "    }\n"
        "  }\n"
        "  JOINT index\n  {\n"
        "    OFFSET -1 0 0\n"
        "    CHANNELS 3 Yrotation Xrotation Zrotation\n"
        "    End Site\n    {\n      OFFSET 0 1 0\n    }\n"
        "  }\n"
        "}\n"
        "MOTION\nFrames: 2\nFrame Time: 0.04\n"
        "1 2 3 10 20 30 11 21 31 12 22 32 33 23 13\n"
        "4 5 6 40 50 60 41 51 61 42 52 62 63 53 43\n";
    const struct {
        const char* name;
        float position[2][3];
        double zxy[2][3];  // degrees about Z, X, Y in frames 1 and 2
    } expected[] = {
        {"hand", {{1, 2, 3}, {4, 5, 6}}, {{10, 20, 30}, {40, 50, 60}}},
        {"thumb", {}, {{11, 21, 31}, {41, 51, 61}}},
        {"thumbTip", {}, {{12, 22, 32}, {42, 52, 62}}},
        {"index", {}, {{13, 23, 33}, {43, 53, 63}}},
    };
    LoadedFile loaded = loadText(text);
    const BvhSkeleton& s = *loaded.skeleton;
    ASSERT_EQ(s.motionJoints.size(), 4u);
    EXPECT_EQ(s.frameCount, 3);
    for (size_t j = 0; j < 4; ++j) {
        const BvhJoint* joint = s.motionJoints[j];
        ASSERT_EQ(joint->name, expected[j].name) << "motion joint " << j;
        ASSERT_EQ(joint->frames.size(), 3u) << joint->name;
        for (int f = 1; f <= 2; ++f) {
            const Matrix4& frame = joint->frames[f];
            const double* angles = expected[j].zxy[f - 1];
            double rotation[3][3];
            rotationZXY(angles[0], angles[1], angles[2], rotation);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(frame.m[4 * c + r], rotation[r][c], 1e-6) << joint->name << " frame " << f;
                EXPECT_EQ(frame.m[12 + r], expected[j].position[f - 1][r]) << joint->name << " frame " << f;
            }
        }
    }
}

// A tree that nests like a body: a chain hips, spine, chest, and two arms off the
// chest, each with a hand and an end site. Every joint's world position in two frames,
// worked out by hand. Frame 1 only moves the root, so the positions are the offsets
// added along each branch. Frame 2 moves the root to (1, 0, 0), turns it 90 degrees
// about z (x onto y), the spine 90 about x (y onto z), the left arm 90 about y (x onto
// -z) and the right arm -90 about z (x onto -y). So the spine's offset (0, 2, 0) points
// along -x, the chest's (0, 3, 0) along z, the arms' (1, 0, 0) and (-1, 0, 0) along y
// and -y, the left hand's (2, 0, 0) along -x and the right hand's (-2, 0, 0) along z.
TEST(BvhLoader, BodyTreePositions) {
    const std::string text =
        "HIERARCHY\n"
        "ROOT hips { OFFSET 0 0 0 CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
        "  JOINT spine { OFFSET 0 2 0 CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "    JOINT chest { OFFSET 0 3 0 CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "      JOINT leftArm { OFFSET 1 0 0 CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "        JOINT leftHand { OFFSET 2 0 0 CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "          End Site { OFFSET 1 0 0 } } }\n"
        "      JOINT rightArm { OFFSET -1 0 0 CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "        JOINT rightHand { OFFSET -2 0 0 CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "          End Site { OFFSET -1 0 0 } } } } } }\n"
        "MOTION\nFrames: 2\nFrame Time: 0.04\n"
        //  hips          spine  chest  leftArm leftHand rightArm rightHand
        "5 6 7 0 0 0   0 0 0  0 0 0  0 0 0   0 0 0    0 0 0    0 0 0\n"
        "1 0 0 90 0 0  0 90 0 0 0 0  0 0 90  0 0 0    -90 0 0  0 0 0\n";
    const struct {
        const char* name;
        float position[2][3];
    } expected[] = {
        {"hips", {{5, 6, 7}, {1, 0, 0}}},
        {"spine", {{5, 8, 7}, {-1, 0, 0}}},
        {"chest", {{5, 11, 7}, {-1, 0, 3}}},
        {"leftArm", {{6, 11, 7}, {-1, 1, 3}}},
        {"leftHand", {{8, 11, 7}, {-3, 1, 3}}},
        {"rightArm", {{4, 11, 7}, {-1, -1, 3}}},
        {"rightHand", {{2, 11, 7}, {-1, -1, 5}}},
    };
    LoadedFile loaded = loadText(text);
    const BvhSkeleton& s = *loaded.skeleton;
    ASSERT_EQ(s.motionJoints.size(), 7u);
    EXPECT_EQ(s.frameCount, 3);
    for (size_t j = 0; j < 7; ++j) ASSERT_EQ(s.motionJoints[j]->name, expected[j].name) << "motion joint " << j;
    for (int f = 1; f <= 2; ++f) {
        const std::vector<Vec3f> positions = worldPositions(s, f);
        ASSERT_EQ(positions.size(), 7u);
        for (size_t j = 0; j < 7; ++j) {
            const float* p = expected[j].position[f - 1];
            EXPECT_NEAR(positions[j].x, p[0], 1e-5) << expected[j].name << " frame " << f;
            EXPECT_NEAR(positions[j].y, p[1], 1e-5) << expected[j].name << " frame " << f;
            EXPECT_NEAR(positions[j].z, p[2], 1e-5) << expected[j].name << " frame " << f;
        }
    }
}

// Without motion values the statistics show 1 frame and -1 body parts.
TEST(BvhLoader, FileWithoutMotionValues) {
    LoadedFile loaded = loadText(hierarchy + "Frames: 0\nFrame Time: 0.0333333\n");
    EXPECT_EQ(loaded.output, found(loaded.path) + "framesNum = 1\nframetime = 0.0333333\n-1 bodyparts\n");
    EXPECT_EQ(loaded.skeleton->frameCount, 1);
}

// Every value is read whatever "Frames:" says, and frameCount follows the first
// motion joint; a cut-off last line leaves the later joints one entry short.
TEST(BvhLoader, FrameCountComesFromTheValuesRead) {
    struct Case {
        const char* frames;
        const char* values;
        size_t rootEntries, kneeEntries;
        const char* statistics;
    };
    const Case cases[] = {
        {"1", "1 2 3 10 20 30 40 50 60 4 5 6 70 80 90 15 25 35", 3, 3,
         "framesNum = 3\nframetime = 0.0333333\n1 bodyparts\n"},
        {"9", "1 2 3 10 20 30 40 50 60 4 5 6 70 80 90 15 25 35", 3, 3,
         "framesNum = 3\nframetime = 0.0333333\n1 bodyparts\n"},
        {"2", "1 2 3 10 20 30 40 50 60 4 5 6 70 80 90 15", 3, 2,
         "framesNum = 3\nframetime = 0.0333333\n0 bodyparts\n"},
        {"2", "1 2 3 10 20 30 40 50 60 4 5 6 70", 2, 2,
         "framesNum = 2\nframetime = 0.0333333\n1 bodyparts\n"},
    };
    for (const Case& c : cases) {
        LoadedFile loaded = loadText(hierarchy + "Frames: " + c.frames + "\nFrame Time: 0.0333333\n" + c.values);
        const BvhSkeleton& s = *loaded.skeleton;
        ASSERT_EQ(s.motionJoints.size(), 2u);
        EXPECT_EQ(s.root->frames.size(), c.rootEntries) << c.values;
        EXPECT_EQ(s.motionJoints[1]->frames.size(), c.kneeEntries) << c.values;
        EXPECT_EQ(s.frameCount, static_cast<int32_t>(c.rootEntries));
        EXPECT_EQ(loaded.output, found(loaded.path) + c.statistics);
    }
}

// Line breaks, tabs, carriage returns and form feeds only separate tokens.
TEST(BvhLoader, LayoutDoesNotMatter) {
    std::string oneLine, crlf, odd;
    for (char c : twoLines) {
        oneLine += c == '\n' ? ' ' : c;
        if (c == '\n') crlf += '\r';
        crlf += c;
        odd += c == ' ' ? std::string("\t\v\f") : std::string(1, c);
    }
    LoadedFile reference = loadText(twoLines);
    for (const std::string& text : {oneLine, crlf, odd}) {
        LoadedFile loaded = loadText(text);
        ASSERT_EQ(loaded.skeleton->motionJoints.size(), 2u);
        for (int j = 0; j < 2; ++j) {
            const std::vector<Matrix4>& frames = loaded.skeleton->motionJoints[j]->frames;
            const std::vector<Matrix4>& expected = reference.skeleton->motionJoints[j]->frames;
            ASSERT_EQ(frames.size(), expected.size());
            for (size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(frames[f], expected[f]);
        }
    }
}

// Files the reader cannot use end with an empty skeleton and one line naming the fault;
// tokens that need a node before the first ROOT are passed over.
TEST(BvhLoader, FilesOutsideTheLimits) {
    const std::string joint = "JOINT j { OFFSET 0 0 0 CHANNELS 1 Xrotation End Site { OFFSET 0 1 0 } } ";
    struct Case {
        std::string text;
        const char* fault;  // nullptr: loads
    };
    const Case cases[] = {
        {"", "has no ROOT"},
        {"HIERARCHY MOTION Frames: 1 Frame Time: 0.1 1 2 3", "has no ROOT"},
        {"ROOT r { OFFSET 0 0 0 CHANNELS 1 Xrotation " + joint + "}", "has no frame time after its ROOT"},
        {"Frame Time: 0.1 1 2 ROOT r { CHANNELS 1 Xrotation " + joint + "} 1 2", "has no frame time after its ROOT"},
        {"ROOT r { CHANNELS 1 Xrotation " + joint + "} MOTION Frame Time: 0.1 1 2 ROOT s { " + joint + "}",
         "has no frame time after its ROOT"},
        {"ROOT r { OFFSET 0 0 0 CHANNELS 1 Xrotation } MOTION Frames: 1 Frame Time: 0.1 5", "has no joint with children"},
        {"ROOT r { CHANNELS 0 " + joint + "} MOTION Frames: 1 Frame Time: 0.1 5 6",
         "has joint \"r\" with children but no channels"},
        {"ROOT r { CHANNELS 1 Xrotation JOINT j { CHANNELS 1 Bogus End Site { } } } Frame Time: 0.1 5 6",
         "has joint \"j\" with children but no channels"},
        // Passed over before the first ROOT: values, OFFSET, CHANNELS, JOINT, Site and "}".
        {"7 OFFSET 1 2 3 CHANNELS 2 Xposition Yposition JOINT x Site } ROOT r { CHANNELS 1 Xrotation " + joint +
             "} Frame Time: 0.1 1 2",
         nullptr},
        // A joint without channels loads when no value is addressed to it.
        {"ROOT r { CHANNELS 0 " + joint + "} MOTION Frames: 0 Frame Time: 0.1", nullptr},
    };
    for (const Case& c : cases) {
        LoadedFile loaded = loadText(c.text);
        const BvhSkeleton& s = *loaded.skeleton;
        if (c.fault) {
            EXPECT_EQ(loaded.output, found(loaded.path) + "File \"" + loaded.path + "\" " + c.fault +
                                         "; skeleton left empty.\n")
                << c.text;
            EXPECT_EQ(s.root, nullptr) << c.text;
            EXPECT_TRUE(s.motionJoints.empty()) << c.text;
            EXPECT_EQ(s.frameCount, 0) << c.text;
            EXPECT_EQ(s.frameTime, 0.0f) << c.text;
        } else {
            ASSERT_NE(s.root, nullptr) << c.text;
            EXPECT_EQ(s.root->name, "r");
            EXPECT_EQ(s.root->offset[0], 0.0f);
            ASSERT_EQ(s.motionJoints.size(), 2u) << c.text;
            EXPECT_EQ(loaded.output.rfind(found(loaded.path) + "framesNum = ", 0), 0u) << loaded.output;
        }
    }
}

}  // namespace

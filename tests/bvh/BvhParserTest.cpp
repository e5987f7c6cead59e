#include "BvhTestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::vector<std::string> split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}

std::unique_ptr<BvhSkeleton> parse(const std::string& text) { return parseTokens(split(text)); }

// A root with the given channels and one JOINT below it, then the given motion values.
std::unique_ptr<BvhSkeleton> rootWithMotion(const std::string& channels, const std::string& values) {
    return parse("HIERARCHY ROOT r { OFFSET 0 0 0 CHANNELS " + channels +
                 " JOINT j { OFFSET 0 0 0 CHANNELS 1 Xrotation End Site { OFFSET 0 1 0 } } }"
                 " MOTION Frames: 1 Frame Time: 0.1 " + values + " 0");
}

// The frame matrix of a joint with the given angles (degrees about Z, X and Y, as the
// file's numbers rounded to float) and position, worked out element by element: each
// axis rotation from a = v * pi / -180 in double, rounded to float, with the float
// cosine and sine of a at their places, then (Rz * Rx) * Ry and the translation times
// that, every element a double sum of float products in the product's order, rounded
// to float.
using Elements = std::array<float, 16>;

Elements product(const Elements& a, const Elements& b) {
    Elements p{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            p[4 * c + r] = static_cast<float>(double{a[r]} * b[4 * c] + double{a[4 + r]} * b[4 * c + 1] +
                                              double{a[8 + r]} * b[4 * c + 2] + double{a[12 + r]} * b[4 * c + 3]);
    return p;
}

// The rotation about the axis whose plane is rows i and j (X: 1, 2; Y: 2, 0; Z: 0, 1):
// cosine at (i, i) and (j, j), sine at row i column j, minus sine at row j column i.
Elements axisRotation(int i, int j, float degrees) {
    const float a = static_cast<float>(double{degrees} * 3.141592653589793 / -180.0);
    const float c = static_cast<float>(std::cos(double{a}));
    const float s = static_cast<float>(std::sin(double{a}));
    Elements r{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    r[4 * i + i] = c;
    r[4 * j + j] = c;
    r[4 * j + i] = s;
    r[4 * i + j] = -s;
    return r;
}

Elements expectedFrame(float z, float x, float y, float px = 0, float py = 0, float pz = 0) {
    const Elements translation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, px, py, pz, 1};
    return product(translation, product(product(axisRotation(0, 1, z), axisRotation(1, 2, x)), axisRotation(2, 0, y)));
}

// Bit for bit: equal values with equal signs, zeros included.
void expectElements(const Matrix4& frame, const Elements& expected, const std::string& what) {
    for (int i = 0; i < 16; ++i) {
        uint32_t got, want;
        std::memcpy(&got, &frame.m[i], sizeof got);
        std::memcpy(&want, &expected[i], sizeof want);
        EXPECT_EQ(got, want) << what << ", element " << i << ": " << frame.m[i] << " against " << expected[i];
    }
}

// The rotation order is always Z, X, Y: both declared orders give the same matrix,
// Rz(30) * Rx(40) * Ry(50) with the positions in elements 12 to 14.
TEST(BvhParser, ChannelOrderOnlyAssignsValues) {
    auto zxy = rootWithMotion("6 Xposition Yposition Zposition Zrotation Xrotation Yrotation", "1 2 3 30 40 50");
    auto yxz = rootWithMotion("6 Xposition Yposition Zposition Yrotation Xrotation Zrotation", "1 2 3 50 40 30");
    ASSERT_EQ(zxy->root->frames.size(), 2u);
    ASSERT_EQ(yxz->root->frames.size(), 2u);
    const Matrix4& frame = zxy->root->frames[1];
    EXPECT_EQ(frame, yxz->root->frames[1]);
    double expected[3][3];
    rotationZXY(30, 40, 50, expected);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(frame.m[4 * c + r], expected[r][c], 1e-6) << r << "," << c;
    EXPECT_EQ(frame.m[12], 1.0f);
    EXPECT_EQ(frame.m[13], 2.0f);
    EXPECT_EQ(frame.m[14], 3.0f);
}

// Zrotation 90 turns the x axis onto the y axis.
TEST(BvhParser, PositiveZrotationIsCounterClockwise) {
    auto s = rootWithMotion("1 Zrotation", "90");
    const Matrix4& frame = s->root->frames[1];
    EXPECT_NEAR(frame.m[4], -1.0f, 1e-6);  // row 0, column 1
    EXPECT_NEAR(frame.m[1], 1.0f, 1e-6);   // row 1, column 0
    EXPECT_NEAR(frame.m[0], 0.0f, 1e-6);
}

// Two channels of one kind on one node: positions add up, rotations compose.
TEST(BvhParser, RepeatedChannelsAccumulate) {
    auto positions = rootWithMotion("2 Xposition Xposition", "1 2");
    EXPECT_EQ(positions->root->frames[1].m[12], 3.0f);
    auto rotations = rootWithMotion("2 Zrotation Zrotation", "40 50");
    EXPECT_NEAR(rotations->root->frames[1].m[1], 1.0f, 1e-6);
}

// Position values of one axis add up in float in file order. A sum that leaves the
// float range on the way stays beyond it, whatever values follow, and is stored as 0,
// as a single value beyond the range reads; the other axes keep their sums, and the
// frame matrix stays finite.
TEST(BvhParser, PositionSumsBeyondTheFloatRange) {
    const struct {
        const char* channels;
        const char* values;
        float x, y, z;
    } cases[] = {
        {"2 Xposition Xposition", "3e38 3e38", 0, 0, 0},
        {"2 Yposition Yposition", "-3e38 -3e38", 0, 0, 0},
        {"2 Zposition Zposition", "3e38 3e38", 0, 0, 0},
        {"3 Xposition Xposition Xposition", "3e38 3e38 5", 0, 0, 0},
        {"3 Xposition Xposition Xposition", "3e38 3e38 -3e38", 0, 0, 0},
        {"3 Xposition Xposition Xposition", "3e38 -3e38 3e38", 3e38f, 0, 0},  // never beyond the range
        {"3 Yposition Xposition Xposition", "5 3e38 3e38", 0, 5, 0},
        {"4 Zposition Xposition Zposition Xposition", "-3e38 7 -3e38 -9", -2, 0, 0},
        {"4 Xposition Yposition Xposition Yposition", "3e38 -2 3e38 -3e38", 0, -3e38f, 0},
    };
    for (const auto& c : cases) {
        auto s = rootWithMotion(c.channels, c.values);
        ASSERT_EQ(s->root->frames.size(), 2u) << c.values;
        const Matrix4& frame = s->root->frames[1];
        EXPECT_EQ(frame.m[12], c.x) << c.channels << ": " << c.values;
        EXPECT_EQ(frame.m[13], c.y) << c.channels << ": " << c.values;
        EXPECT_EQ(frame.m[14], c.z) << c.channels << ": " << c.values;
        for (float element : frame.m) EXPECT_TRUE(std::isfinite(element)) << c.values;
    }
}

// The rotation argument is v * pi / -180 formed in double precision and rounded once.
// Over several turns a single-precision product or quotient, or pi / -180 rounded to
// float first, lands on another float angle: 942.9 degrees shows the last.
TEST(BvhParser, RotationArgumentInDoublePrecision) {
    for (const char* degrees : {"942.9", "1833.5", "100000.3"}) {
        auto s = rootWithMotion("1 Zrotation", degrees);
        expectElements(s->root->frames[1], expectedFrame(static_cast<float>(std::strtod(degrees, nullptr)), 0, 0),
                       degrees);
    }
}

// The frame matrix is translation * ((Rz * Rx) * Ry), to the last bit: other groupings
// of the same product differ in the last bit of some elements for these angles.
TEST(BvhParser, FrameMatrixProductOrder) {
    const struct {
        const char* values;
        float px, py, pz, z, x, y;
    } cases[] = {
        {"1 2 3 10 40 60", 1, 2, 3, 10, 40, 60},          // elements 0 and 9 differ under Rz * (Rx * Ry)
        {"-4 0.5 7 20 50 10", -4, 0.5f, 7, 20, 50, 10},  // elements 8 and 9
    };
    for (const auto& c : cases) {
        auto s = rootWithMotion("6 Xposition Yposition Zposition Zrotation Xrotation Yrotation", c.values);
        ASSERT_EQ(s->root->frames.size(), 2u) << c.values;
        expectElements(s->root->frames[1], expectedFrame(c.z, c.x, c.y, c.px, c.py, c.pz), c.values);
    }
}

// "}" at the root changes nothing; below the root it returns to the parent, idle.
TEST(BvhParser, ClosingBraceAtTheRoot) {
    auto s = parse("ROOT r { OFFSET 1 }");
    EXPECT_EQ(s->current, s->root);
    EXPECT_EQ(s->state, BvhSkeleton::stateOffset);
    s->parseToken("2");
    EXPECT_EQ(s->root->offset[1], 2.0f);

    auto nested = parse("ROOT r { JOINT j { OFFSET 1 }");
    EXPECT_EQ(nested->current, nested->root);
    EXPECT_EQ(nested->state, BvhSkeleton::stateIdle);
}

// A second ROOT starts a new tree; only it gets rest matrices and motion.
TEST(BvhParser, SecondRootReplacesTheFirst) {
    auto s = parse("ROOT a { CHANNELS 1 Xrotation JOINT aj { CHANNELS 1 Xrotation End Site { } } }"
                   " ROOT b { CHANNELS 1 Zrotation JOINT bj { CHANNELS 1 Zrotation End Site { } } }"
                   " MOTION Frames: 1 Frame Time: 0.1 90 0");
    EXPECT_EQ(s->root->name, "b");
    ASSERT_EQ(s->motionJoints.size(), 2u);
    EXPECT_EQ(s->motionJoints[0], s->root);
    EXPECT_EQ(s->motionJoints[1]->name, "bj");
    EXPECT_EQ(s->root->frames.size(), 2u);
    EXPECT_NEAR(s->root->frames[1].m[1], 1.0f, 1e-6);
}

// Keywords act wherever they stand: a name that is a keyword is lost, and of a name
// of several words only the first is kept.
TEST(BvhParser, NamesAndKeywords) {
    auto keyword = parse("ROOT r { JOINT End");
    ASSERT_EQ(keyword->root->children.size(), 1u);
    EXPECT_EQ(keyword->root->children[0]->name, "");
    EXPECT_EQ(keyword->state, BvhSkeleton::stateEndSite);

    auto words = parse("ROOT left hand { JOINT index finger { OFFSET 1 2 3");
    EXPECT_EQ(words->root->name, "left");
    EXPECT_EQ(words->current->name, "index");
    EXPECT_EQ(words->current->offset[2], 3.0f);

    auto passedOver = parse("HIERARCHY ROOT r MOTION 5 6 Frames: 4 Frame 7 Time: 0.5");
    EXPECT_EQ(passedOver->frameCount, 4);
    EXPECT_EQ(passedOver->frameTime, 0.5f);
    EXPECT_EQ(passedOver->root->offset[0], 0.0f);
}

// The list is complete only when the node's codes number exactly the count. CHANNELS
// 0 completes it at once; a second CHANNELS line keeps the codes and takes a count they
// already exceed, and a negative count is never reached: both lists stay open and take
// every name that follows. An unrecognised name leaves a list open, and a keyword that
// ends it early leaves the count for the next CHANNELS line, whose count token is then
// taken as a name.
TEST(BvhParser, ChannelListCounting) {
    const struct {
        const char* text;
        std::vector<int32_t> codes;
        int32_t declared, state;
    } cases[] = {
        {"ROOT r CHANNELS 0", {}, 0, BvhSkeleton::stateIdle},
        {"ROOT r CHANNELS 2 Xposition Yposition", {bvhXposition, bvhYposition}, 0, BvhSkeleton::stateIdle},
        {"ROOT r CHANNELS 2 Xposition Yposition CHANNELS 1 Zrotation",
         {bvhXposition, bvhYposition, bvhZrotation}, 1, BvhSkeleton::stateChannels},
        {"ROOT r CHANNELS -1 Xposition Yrotation", {bvhXposition, bvhYrotation}, -1, BvhSkeleton::stateChannels},
    };
    for (const auto& c : cases) {
        auto s = parse(c.text);
        EXPECT_EQ(s->root->channels, c.codes) << c.text;
        EXPECT_EQ(s->declaredChannels, c.declared) << c.text;
        EXPECT_EQ(s->state, c.state) << c.text;
    }

    auto carry = parse("ROOT r CHANNELS 3 Xposition Bogus JOINT j CHANNELS 2 Zrotation Xrotation");
    EXPECT_EQ(carry->root->channels, (std::vector<int32_t>{bvhXposition}));
    EXPECT_EQ(carry->current->channels, (std::vector<int32_t>{bvhZrotation, bvhXrotation}));
    EXPECT_EQ(carry->declaredChannels, 3);
    EXPECT_EQ(carry->state, BvhSkeleton::stateChannels);
    carry->parseToken("Yrotation");
    EXPECT_EQ(carry->declaredChannels, 0);
    EXPECT_EQ(carry->state, BvhSkeleton::stateIdle);
}

// OFFSET with fewer than three numbers keeps the missing components.
TEST(BvhParser, ShortOffsetKeepsTheRest) {
    auto s = parse("ROOT r OFFSET 1 2 3 OFFSET 7 CHANNELS");
    EXPECT_EQ(s->root->offset[0], 7.0f);
    EXPECT_EQ(s->root->offset[1], 2.0f);
    EXPECT_EQ(s->root->offset[2], 3.0f);
}

// OFFSET takes three numbers, starting at x every time, and the parser is idle after
// the third: a fourth number is passed over.
TEST(BvhParser, OffsetTakesThreeNumbers) {
    auto extra = parse("ROOT r OFFSET 1 2 3 4");
    EXPECT_EQ(extra->state, BvhSkeleton::stateIdle);
    EXPECT_EQ(extra->root->offset[0], 1.0f);
    EXPECT_EQ(extra->root->offset[1], 2.0f);
    EXPECT_EQ(extra->root->offset[2], 3.0f);

    auto afterShort = parse("ROOT r OFFSET 1 JOINT j OFFSET 4 5 6");
    EXPECT_EQ(afterShort->current->offset[0], 4.0f);
    EXPECT_EQ(afterShort->current->offset[1], 5.0f);
    EXPECT_EQ(afterShort->current->offset[2], 6.0f);
    EXPECT_EQ(afterShort->state, BvhSkeleton::stateIdle);
}

// The number of a token: its longest leading decimal part, rounded to float;
// not-numbers, and numbers that round to a float infinity, read as 0.
TEST(BvhParser, NumbersOfTokens) {
    const float max = std::numeric_limits<float>::max();
    const struct {
        const char* token;
        float value;
    } cases[] = {
        {"1.5", 1.5f},      {"-2", -2.0f},       {"+3", 3.0f},          {".5", 0.5f},
        {"5.", 5.0f},       {"1e3", 1000.0f},    {"1E-2", 0.01f},       {"1e", 1.0f},
        {"1e+", 1.0f},      {"2.5e-1x", 0.25f},  {"12,5", 12.0f},       {"abc", 0.0f},
        {".", 0.0f},        {"-", 0.0f},         {"-.e5", 0.0f},        {"nan", 0.0f},
        {"inf", 0.0f},      {"-infinity", 0.0f}, {"0x1p3", 0.0f},       {"1e999", 0.0f},
        {"-1e999", 0.0f},   {"1e39", 0.0f},      {"3.4e38", 3.4e38f},   {"1e-999", 0.0f},
        {"0.0333333", 0.0333333f}, {"-3.4028234e38", -max},
        // The top of the float range: these decimals round to the largest float.
        {"3.40282347e+38", max},   {"3.4028235e38", max},   {"-3.4028235e38", -max},
        {"3.4028236e38", 0.0f},    {"-3.4028236e38", 0.0f},
        // Read in double, then rounded once to float: this decimal lies just above the
        // midpoint of 1 and the next float, but its double is the midpoint itself,
        // which rounds to even.
        {"1.0000000596046447762579", 1.0f},
        // Below the normal range: the nearest denormal float, not 0.
        {"1e-40", 0x1.16c2p-133f},  {"-1e-40", -0x1.16c2p-133f},
    };
    for (const auto& c : cases) {
        auto s = parse(std::string("ROOT r OFFSET ") + c.token);
        EXPECT_EQ(s->root->offset[0], c.value) << c.token;
    }
    // A huge angle must not make the frame matrix NaN.
    auto huge = rootWithMotion("1 Zrotation", "1e999");
    EXPECT_EQ(huge->root->frames[1].m[0], 1.0f);
}

// The integer of a token: its leading signed digit run, saturated to 32 bits.
TEST(BvhParser, IntegersOfTokens) {
    const struct {
        const char* token;
        int32_t value;
    } cases[] = {
        {"819", 819},    {"-5", -5},   {"+7", 7},
        {"12abc", 12},   {"3.9", 3},   {"abc", 0},
        {"-", 0},        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        auto s = parse(std::string("Frames: ") + c.token);
        EXPECT_EQ(s->frameCount, c.value) << c.token;
    }
}

// Motion values go out by codes: names without a code take none, and every value up
// to the end is read, a new line starting after the last joint's last value.
TEST(BvhParser, ValuesFollowTheCodes) {
    auto s = rootWithMotion("2 Bogus Xposition Xposition", "4 8 16 32 64");
    // CHANNELS 2 with one unknown name completes only at the second code.
    EXPECT_EQ(s->root->channels.size(), 2u);
    ASSERT_EQ(s->root->frames.size(), 3u);
    EXPECT_EQ(s->root->frames[1].m[12], 12.0f);  // 4 + 8
    EXPECT_EQ(s->root->frames[2].m[12], 96.0f);  // the joint took 16
    EXPECT_EQ(s->motionJoints[1]->frames.size(), 3u);
    EXPECT_EQ(s->valueCount, 6);
}

}  // namespace

#include "BvhTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

// A position sum beyond the float range is stored as 0, as a single value beyond it
// reads, and later values of that axis add to the 0; the frame matrix stays finite.
TEST(BvhParser, PositionSumsBeyondTheFloatRange) {
    const struct {
        const char* channels;
        const char* values;
        float x, y;
    } cases[] = {
        {"2 Xposition Xposition", "3e38 3e38", 0, 0},
        {"2 Yposition Yposition", "-3e38 -3e38", 0, 0},
        {"3 Xposition Xposition Xposition", "3e38 3e38 5", 5, 0},
        {"4 Xposition Yposition Xposition Yposition", "3e38 -2 3e38 -3e38", 0, -3e38f},
    };
    for (const auto& c : cases) {
        auto s = rootWithMotion(c.channels, c.values);
        ASSERT_EQ(s->root->frames.size(), 2u) << c.values;
        const Matrix4& frame = s->root->frames[1];
        EXPECT_EQ(frame.m[12], c.x) << c.values;
        EXPECT_EQ(frame.m[13], c.y) << c.values;
        for (float element : frame.m) EXPECT_TRUE(std::isfinite(element)) << c.values;
    }
}

// The rotation argument is formed in double precision and rounded once: over several
// turns a single-precision product or quotient lands on another float angle, far
// enough off to move the matrix by more than 1e-6.
TEST(BvhParser, RotationArgumentInDoublePrecision) {
    for (const char* degrees : {"1833.5", "100000.3"}) {
        auto s = rootWithMotion("1 Zrotation", degrees);
        const float a = static_cast<float>(std::strtof(degrees, nullptr) * M_PI / -180.0);
        const Matrix4& frame = s->root->frames[1];
        EXPECT_NEAR(frame.m[0], std::cos(double{a}), 1e-6) << degrees;
        EXPECT_NEAR(frame.m[4], std::sin(double{a}), 1e-6) << degrees;  // row 0, column 1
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

// CHANNELS 0 completes the list at once; an unrecognised name leaves it open, and a
// keyword that ends it early leaves the count for the next CHANNELS line, whose count
// token is then taken as a name.
TEST(BvhParser, ChannelListCounting) {
    auto zero = parse("ROOT r CHANNELS 0");
    EXPECT_EQ(zero->state, BvhSkeleton::stateIdle);
    EXPECT_EQ(zero->declaredChannels, 0);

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

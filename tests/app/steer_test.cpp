// Ball steering: centre average, follow weight, easing and pulsing strengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AppTestSupport.h"
#include "testApp.h"

namespace {

// The fields the steering reads and writes, as set-up leaves them.
struct Steerer {
    testApp app;
    ofPoint joints[42], balls[42];
    float strengths[42];
    int depths[42];

    Steerer() {
        for (int i = 0; i < 42; ++i) {
            joints[i] = ofPoint(0.5f, 0.5f, 0.5f);
            balls[i] = ofPoint(0, 0, 0);
            strengths[i] = 1.0f;
            depths[i] = 0;
        }
        app.jointPos = joints;
        app.ballPos = balls;
        app.strength = strengths;
        app.jointDepth = depths;
        app.pointCount = app.ballCount = 42;
        app.cycleLength = 819;
        app.scale = 1.0f / 120.0f;
        app.frameIndex = 2;
        useTestClock();
        testClockMillis = 0;
    }
};

}  // namespace

TEST(FollowWeight, MatchesTheCycleTable) {
    struct Case { int frame; float a; float b; };
    const Case cases[] = {
        {1, 0.99994397f, 0.000056028366f}, {818, 0.99994397f, 0.000056028366f},
        {100, 0.56487846f, 0.43512154f},   {205, 0.075443201f, 0.92455679f},
        {614, 0.075443201f, 0.92455679f},  {409, 0.0000062517479f, 0.99999374f},
        {410, 0.0000062517479f, 0.99999374f}, {819, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float a = followWeight(c.frame, 819);
        EXPECT_NEAR(a, c.a, std::fabs(c.a) * 2e-7) << "frame " << c.frame;
        EXPECT_NEAR((float)(1.0f - a), c.b, std::fabs(c.b) * 2e-7 + 1e-12) << "frame " << c.frame;
    }
    EXPECT_EQ(followWeight(819, 819), 1.0f);
    EXPECT_EQ(followWeight(409, 819), followWeight(410, 819));
}

TEST(Steering, CentreStepsTowardTheJointsInTheFirstCycleOnly) {
    Steerer s;
    for (ofPoint& p : s.joints) p = ofPoint(100, -200, 300);
    s.app.steerBalls();
    double share = 1 - std::pow(0.999, 42);  // 0.04115
    EXPECT_NEAR(s.app.centre.x, 100 * share, 1e-3);
    EXPECT_NEAR(s.app.centre.y, -200 * share, 1e-3);
    EXPECT_NEAR(s.app.centre.z, 300 * share, 1e-3);

    ofPoint before = s.app.centre;
    s.app.cycleCompleted = true;
    s.app.steerBalls();
    EXPECT_EQ(s.app.centre.x, before.x);
    EXPECT_EQ(s.app.centre.y, before.y);
    EXPECT_EQ(s.app.centre.z, before.z);
}

TEST(Steering, BallsEaseTowardTheCentredScaledJointAndStandStillAtTheSeam) {
    Steerer s;
    s.app.cycleCompleted = true;
    s.app.centre = ofPoint(10, 20, 30);
    for (ofPoint& p : s.joints) p = ofPoint(130, 20, -90);  // (1, 0, -1) field units off the centre
    s.app.frameIndex = 409;  // least weight: the balls land almost on their targets
    s.app.steerBalls();
    EXPECT_NEAR(s.balls[0].x, 1.0, 1e-5);
    EXPECT_NEAR(s.balls[0].y, 0.0, 1e-6);
    EXPECT_NEAR(s.balls[41].z, -1.0, 1e-5);

    ofPoint kept[42];
    std::memcpy(kept, s.balls, sizeof kept);
    for (ofPoint& p : s.joints) p = ofPoint(-500, 500, 0);
    s.app.frameIndex = 819;
    s.app.steerBalls();
    EXPECT_EQ(std::memcmp(kept, s.balls, sizeof kept), 0);
}

TEST(Steering, StrengthsPulseWithTimeAndDepth) {
    Steerer s;
    s.depths[0] = 0;
    s.depths[1] = 1;
    s.depths[2] = 2;
    s.app.steerBalls();
    EXPECT_EQ(s.strengths[0], 0.147f);
    EXPECT_EQ(s.strengths[1], 0.13858528f);
    EXPECT_EQ(s.strengths[2], 0.13790703f);
    EXPECT_EQ(testClockReads, 84);  // two reads per ball

    // At 30 s both waves are under way: 0.035 sin(30000 / 4000) common to all, and
    // 0.01 sin(30000 / 1300 - depth).
    testClockMillis = 30000;
    s.app.steerBalls();
    EXPECT_EQ(s.strengths[0], 0.170983344f);
    EXPECT_EQ(s.strengths[1], 0.178973302f);
    EXPECT_EQ(s.strengths[2], 0.187750906f);

    // Whatever the time, the strengths stay within 0.147 +- 0.045.
    for (int m : {1000, 13000, 25000, 2000000}) {
        testClockMillis = m;
        s.app.steerBalls();
        for (int i = 0; i < 42; ++i) {
            EXPECT_GE(s.strengths[i], 0.102f) << m;
            EXPECT_LE(s.strengths[i], 0.192f) << m;
        }
    }

    // A clock that moves a second on at every read: ball i reads the slow wave at
    // 2000 i ms, then the fast wave at 2000 i + 1000 ms.
    testClockMillis = 0;
    testClockStep = 1000;
    s.app.steerBalls();
    testClockStep = 0;
    EXPECT_EQ(s.strengths[0], 0.153955832f);
    EXPECT_EQ(s.strengths[1], 0.173435763f);
    EXPECT_EQ(s.strengths[2], 0.186074764f);
}

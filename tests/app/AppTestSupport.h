#pragma once
// Helpers of the application tests: temporary folders, BVH fixtures read through the
// real reader, a GLUT window for the tests that need a GL context, a controllable clock.
#include <gtest/gtest.h>

#include <string>

#include "testApp.h"

// A fresh folder below the system's temporary folder; the tests leave it behind.
std::string makeTempDir();
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

// A hand-like BVH text: a ROOT with six channels and `fingers` chains of `segments`
// JOINTs (three rotation channels each) ending in an end site, so 1 + fingers * segments
// joints have children; `motionFrames` motion lines whose angles vary with the frame.
std::string handBvh(int fingers, int segments, int motionFrames);

class BvhSkeleton;
// A skeleton read from path by the real reader. Skeletons and their joints live until
// the process ends, as in the piece: this one stays reachable from a static list.
BvhSkeleton& loadSkeleton(const std::string& path);

// Writes data/lwrist.bvh.txt and data/rwrist.bvh.txt below dir.
void writeHands(const std::string& dir, const std::string& left, const std::string& right);

// Makes dir the working directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
private:
    std::string previous_;
};

// Opens the platform window once per process (1280 x 800, windowed) and lets the X
// server map it, so that GL calls and depth read-back work. Needs DISPLAY.
void openTestWindow();
// Asks for a new size of the test window and lets the X server apply it (up to a
// second); the caller checks ofGetWidth() and ofGetHeight().
void resizeTestWindow(int w, int h);

// What the display callback does before draw(): viewport, clear, screen set-up.
void beginTestFrame();
// What the display callback does around draw(): beginTestFrame(), draw(), swap.
void drawTestFrame(testApp& app);

// The clock as the tests set it: every query returns testClockMillis, counts itself, and
// then moves testClockMillis on by testClockStep (0 after useTestClock(): a still clock).
extern int testClockMillis;
extern int testClockStep;
extern int testClockReads;
void useTestClock();

// The application after set-up, in the test window, in a fresh working folder with two
// fixture hands (21 joints with children and 819 motion frames each), on the test clock at 0.
class PieceTest : public ::testing::Test {
protected:
    std::string dir = makeTempDir();
    ScopedCwd cwd{dir};
    testApp app;

    void SetUp() override;
};

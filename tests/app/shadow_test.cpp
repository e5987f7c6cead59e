// The shadow mask sampled from the depth read-back, and where the shadow quad goes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testApp.h"

namespace {

struct Sampler {
    testApp app;
    std::vector<float> depth;
    std::vector<unsigned char> mask;

    Sampler(int w, int h) : depth((size_t)w * h, 1.0f) {
        app.screenW = w;
        app.screenH = h;
        app.stepX = app.stepY = 8;
        app.smallW = w / 8;
        app.smallH = h / 8;
        app.smallSize = app.smallW * app.smallH;
        mask.assign(app.smallSize, 77);
        app.depthBuffer = depth.data();
        app.mask = mask.data();
    }
    float& at(int x, int y) { return depth[(size_t)y * app.screenW + x]; }
};

}  // namespace

TEST(ShadowMask, EmptyDepthGivesAnEmptyMask) {
    Sampler s(1280, 800);
    s.app.sampleShadowMask();
    for (unsigned char v : s.mask) ASSERT_EQ(v, 0);
}

TEST(ShadowMask, SamplesEveryEighthPixelFromTheBottomLeft) {
    Sampler s(1366, 768);  // 170 x 96 samples; last sampled column 1352
    ASSERT_EQ(s.app.smallW, 170);
    s.at(0, 0) = 0.5f;                  // sample (0, 0)
    s.at(8, 16) = 0.99999994f;          // sample (1, 2): just below 1.0 counts
    s.at(1352, 760) = 0.0f;             // the last sample
    s.at(9, 16) = 0.1f;                 // between samples: never read
    s.at(1353, 0) = 0.1f;               // right of the last sampled column
    s.at(0, 767) = 0.1f;                // above the last sampled row
    s.at(16, 0) = std::nanf("");        // not a number: empty
    s.app.sampleShadowMask();

    int covered = 0;
    for (unsigned char v : s.mask) {
        ASSERT_TRUE(v == 0 || v == 255);
        covered += v == 255;
    }
    EXPECT_EQ(covered, 3);
    EXPECT_EQ(s.mask[0], 255);
    EXPECT_EQ(s.mask[2 * 170 + 1], 255);
    EXPECT_EQ(s.mask[95 * 170 + 169], 255);
    EXPECT_EQ(s.mask[2], 0);
}

TEST(ShadowQuad, CentreAndCentringFollowTheScreen) {
    struct Case { int w, h; float cx, cy, sx, sy; };
    const Case cases[] = {
        {1280, 800, 678.4f, 584.0f, -80, 50},
        {1366, 768, (float)(1366 * 0.53), (float)(768 * 0.73), -85, 48},
        {1368, 1080, (float)(1368 * 0.53), (float)(1080 * 0.73), -85, 67},
    };
    for (const Case& c : cases) {
        ShadowQuadPlacement p = shadowQuadPlacement(c.w, c.h, c.w / 8, c.h / 8);
        EXPECT_FLOAT_EQ(p.centreX, c.cx) << c.w;
        EXPECT_FLOAT_EQ(p.centreY, c.cy) << c.w;
        EXPECT_EQ(p.shiftX, c.sx) << c.w;
        EXPECT_EQ(p.shiftY, c.sy) << c.w;
    }
}

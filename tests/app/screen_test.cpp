// Set-up and one frame on a 1365 x 767 screen, which neither 2 nor 8 divides. The test
// command runs this program on an Xvfb screen of that size; the 1280 x 800 test window
// is narrower than that screen and taller than it.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "GlCapture.h"
#include "ofAppRunner.h"
#include "testApp.h"

using OddScreenTest = PieceTest;

TEST_F(OddScreenTest, SetUpTruncatesAndTheFrameReadsOnlyTheScreenPartOfTheWindow) {
    ASSERT_EQ(ofGetScreenWidth(), 1365);
    ASSERT_EQ(ofGetScreenHeight(), 767);
    EXPECT_EQ(app.smoothMouseX, 682.0f);
    EXPECT_EQ(app.smallW, 170);
    EXPECT_EQ(app.smallH, 95);
    EXPECT_EQ(app.smallSize, 16150);
    EXPECT_EQ(app.depthSize, 1365 * 767);

    app.update();
    resetGlCapture();
    drawTestFrame(app);
    // Rows a screen width apart, no more of them than the screen has; the columns right
    // of the window are empty.
    EXPECT_EQ(glCapture.depthReads, 1);
    EXPECT_EQ(glCapture.depthRead, (GlCapture::Read{0, 0, 1280, 767, 1365}));
    for (int y = 0; y < 767; ++y)
        for (int x = 1280; x < 1365; ++x) ASSERT_EQ(app.depthBuffer[y * 1365 + x], 1.0f) << x << "," << y;
}

// One frame of the real application in a GL window: clock reads, the lit state left in
// force, the blend tables and the shadow mask of a real surface.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <algorithm>

#include "AppTestSupport.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "testApp.h"

namespace {

class DrawTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        app.update();
    }
    // What the display callback does around draw().
    void frame() {
        glViewport(0, 0, ofGetWidth(), ofGetHeight());
        ofClearToBackground();
        ofSetupScreen();
        app.draw();
        glutSwapBuffers();
    }
};

}  // namespace

TEST_F(DrawTest, ReadsTheClockEightySixTimes) {
    testClockReads = 0;
    frame();
    EXPECT_EQ(testClockReads, 86);
    // Root, first and second finger joint of the left hand: depths 0, 1, 2 at 0 ms.
    EXPECT_EQ(app.jointDepth[2], 2);
    EXPECT_EQ(app.strength[0], 0.147f);
    EXPECT_EQ(app.strength[1], 0.13858528f);
    EXPECT_EQ(app.strength[2], 0.13790703f);
}

TEST_F(DrawTest, LeavesTheLitStateInForce) {
    for (bool overlay : {false, true}) {
        app.showInfo = overlay;
        frame();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint cull = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_FRONT);
        GLfloat twoSided = 0;
        glGetFloatv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
        EXPECT_EQ(twoSided, 1.0f);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], overlay ? 0.2f : 0.5f);
        EXPECT_FLOAT_EQ(colour[1], overlay ? 0.0f : 0.5f);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(DrawTest, BlendModeTables) {
    const GLenum source[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                             GL_SRC_ALPHA_SATURATE};
    const GLenum destination[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    for (int s = 0; s < 9; ++s) {
        for (int d = 0; d < 8; ++d) {
            glDisable(GL_BLEND);
            app.setBlendMode(s, d);
            GLint src = 0, dst = 0;
            glGetIntegerv(GL_BLEND_SRC, &src);
            glGetIntegerv(GL_BLEND_DST, &dst);
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
            EXPECT_EQ((GLenum)src, source[s]);
            EXPECT_EQ((GLenum)dst, destination[d]);
        }
    }
}

TEST_F(DrawTest, ShadowMaskCoversTheFormAndNothingElse) {
    frame();
    int w = app.smallW, h = app.smallH;
    // All balls still sit near the field's origin: one blob in the window centre.
    EXPECT_EQ(app.mask[(h / 2) * w + w / 2], 255);
    for (int corner : {0, w - 1, (h - 1) * w, h * w - 1}) EXPECT_EQ(app.mask[corner], 0);
    // The blurred shadow went into both bytes of each texel.
    const unsigned char* blurred = app.shadowImg.getPixels();
    int centre = (h / 2) * w + w / 2;
    EXPECT_GT(blurred[centre], 200);
    EXPECT_EQ(app.lumAlpha[2 * centre], blurred[centre]);
    EXPECT_EQ(app.lumAlpha[2 * centre + 1], blurred[centre]);
    EXPECT_EQ(app.lumAlpha[0], 0);
}

TEST_F(DrawTest, ScreenOutsideASmallerWindowCastsNoShadow) {
    glutReshapeWindow(640, 400);
    for (int i = 0; i < 50 && ofGetWidth() != 640; ++i) {
        glutMainLoopEvent();
        usleep(10000);
    }
    ASSERT_EQ(ofGetWidth(), 640);
    frame();  // Mesa takes the new drawable size at this frame's swap
    // The read-back writes only the window's pixels; the rest holds what set-up left, 0.
    std::fill(app.depthBuffer, app.depthBuffer + app.depthSize, 0.0f);
    frame();
    int w = app.smallW, h = app.smallH;
    // Samples above and right of the window's 640 x 400 pixels lie outside it.
    for (int y = 400 / 8 + 1; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(app.mask[y * w + x], 0) << x << "," << y;
    for (int y = 0; y < h; ++y)
        for (int x = 640 / 8 + 1; x < w; ++x) ASSERT_EQ(app.mask[y * w + x], 0) << x << "," << y;
    EXPECT_EQ(app.mask[(200 / 8) * w + 320 / 8], 255);  // the form in the window's centre
}

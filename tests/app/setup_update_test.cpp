// Set-up, the per-frame update and the input handlers of the real application object,
// in a GLUT window with fixture recordings and the test clock.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

#include "AppTestSupport.h"
#include "ofAppRunner.h"
#include "ofImage.h"
#include "ofTime.h"
#include "testApp.h"

namespace {

using AppTest = PieceTest;

bool isIdentity(const Matrix4& m) {
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    return true;
}

// The title of the test's own window, as the X server holds it. The window is the GLX
// drawable GLUT made current, on GLUT's own connection, so the title request that the
// platform sent has been handled before this one; other test processes' windows on the
// same display do not count.
std::string ownWindowTitle() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) return "(no current window)";
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

TEST(AppObject, RootMatrixIsZeroUntilSetUp) {
    testApp app;
    for (float v : app.rootMatrix.m) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(app.matrixStack.empty());
    EXPECT_EQ(app.mouseX, 0);
}

TEST_F(AppTest, SetUpSizesEverythingFromTheScreen) {
    int w = ofGetScreenWidth(), h = ofGetScreenHeight();
    EXPECT_EQ(app.screenW, w);
    EXPECT_EQ(app.screenH, h);
    EXPECT_EQ(app.depthSize, w * h);
    EXPECT_EQ(app.smallW, w / 8);
    EXPECT_EQ(app.smallH, h / 8);
    EXPECT_EQ(app.smallSize, (w / 8) * (h / 8));
    EXPECT_EQ(app.smoothMouseX, (float)(w / 2));
    for (int i = 0; i < 2 * app.smallSize; ++i) ASSERT_EQ(app.lumAlpha[i], 255);
    for (int i = 0; i < app.smallSize; ++i) ASSERT_EQ(app.mask[i], 255);
    EXPECT_EQ(app.depthBuffer[app.depthSize - 1], 0.0f);
}

TEST_F(AppTest, SetUpLeavesTheFrameStateReady) {
    EXPECT_EQ(app.frameIndex, 0);
    EXPECT_EQ(app.cycleLength, 819);
    EXPECT_EQ(app.ballCount, 42);
    EXPECT_EQ(app.pointCount, 42);
    EXPECT_EQ(app.scale, 0.008333334f);
    EXPECT_FALSE(app.showInfo);
    EXPECT_FALSE(app.dragging);
    EXPECT_FALSE(app.cycleCompleted);
    ASSERT_EQ(app.matrixStack.size(), 1u);
    EXPECT_TRUE(isIdentity(app.matrixStack[0]));
    EXPECT_TRUE(isIdentity(app.rootMatrix));
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(app.jointPos[i].x, 0.5f);
        EXPECT_EQ(app.jointPos[i].z, 0.5f);
        EXPECT_EQ(app.ballPos[i].y, 0.0f);
        EXPECT_EQ(app.strength[i], 1.0f);
        EXPECT_EQ(app.jointDepth[i], 0);
    }
    for (float* material : {app.matAmbient, app.matDiffuse, app.matSpecular})
        for (int i = 0; i < 4; ++i) EXPECT_EQ(material[i], 1.0f);
    EXPECT_EQ(ownWindowTitle(), "VESKA");
}

TEST_F(AppTest, CycleRunsTwoToEightNineteenThenOne) {
    app.update();
    EXPECT_EQ(app.frameIndex, 2);
    EXPECT_FALSE(app.cycleCompleted);
    for (int i = 0; i < 817; ++i) app.update();
    EXPECT_EQ(app.frameIndex, 819);
    EXPECT_FALSE(app.cycleCompleted);
    app.update();
    EXPECT_EQ(app.cycleCounter, 0);
    EXPECT_EQ(app.frameIndex, 1);
    EXPECT_TRUE(app.cycleCompleted);
    app.update();
    EXPECT_EQ(app.frameIndex, 2);
    EXPECT_TRUE(app.cycleCompleted);
}

TEST_F(AppTest, FrameRateMovesOnlyWhenTheClockHasAdvanced) {
    testClockMillis = 500;
    app.update();
    EXPECT_FLOAT_EQ(app.fps, 0.2f);  // 0.1 / 0.5 s
    EXPECT_EQ(app.lastTime, 0.5f);
    app.update();  // dt = 0
    EXPECT_FLOAT_EQ(app.fps, 0.2f);
    EXPECT_EQ(app.lastTime, 0.5f);
    testClockMillis = 520;
    app.update();
    EXPECT_FLOAT_EQ(app.fps, (float)(0.2f * 0.9 + (1 / (0.52f - (double)0.5f)) * 0.1));
}

TEST_F(AppTest, PointerSmoothingClosesAFifthOfTheDistance) {
    app.mouseX = 100;
    float start = app.smoothMouseX;
    app.update();
    EXPECT_FLOAT_EQ(app.smoothMouseX, start * 0.8f + 100 * 0.2f);
    for (int i = 0; i < 200; ++i) app.update();
    EXPECT_NEAR(app.smoothMouseX, 100.0f, 1e-3);
}

TEST_F(AppTest, DragTurnsTowardAQuarterDegreePerPixelAndEasesBack) {
    // The centre is half the screen's width, between two pixels on a screen of odd width:
    // the pointer is held 640 pixels right of the centre's pixel, 639.5 from the centre
    // there, and the turn heads for a quarter degree per pixel of that (160 or 159.875).
    int w = ofGetScreenWidth();
    app.mouseX = w / 2 + 640;
    app.smoothMouseX = (float)app.mouseX;
    const double target = (app.mouseX - w * 0.5) * 0.25;
    EXPECT_EQ(target, w % 2 ? 159.875 : 160.0);
    app.mousePressed(app.mouseX, 0, 0);
    // Each frame closes half the distance to the target.
    for (double share : {0.5, 0.75, 0.875, 0.9375}) {
        app.update();
        EXPECT_FLOAT_EQ(app.rotationY, (float)(target * share));
    }
    for (int i = 0; i < 60; ++i) app.update();
    EXPECT_NEAR(app.rotationY, target, 1e-3);

    app.mouseReleased(app.mouseX, 0, 0);
    float held = app.rotationY;
    app.update();
    EXPECT_FLOAT_EQ(app.rotationY, held * 0.99f);
}

TEST_F(AppTest, CentredPointerHalvesTheTurn) {
    // On a screen of odd width the centre's pixel lies half a pixel left of the centre,
    // an eighth of a degree of target: the turn halves to 20 less a sixteenth there.
    int w = ofGetScreenWidth();
    app.mouseX = w / 2;
    app.smoothMouseX = (float)app.mouseX;
    app.rotationY = 40;
    app.mouseDragged(app.mouseX, 0, 0);
    app.update();
    EXPECT_FLOAT_EQ(app.rotationY, w % 2 ? 19.9375f : 20.0f);
}

TEST_F(AppTest, UpperCaseFTogglesTheOverlayAndOtherKeysDoNothing) {
    app.keyPressed('F');
    EXPECT_TRUE(app.showInfo);
    for (int key : {(int)'f', (int)'s', 27, 256 + 1, 256 + 12, 256 + 100, 256 + 108}) app.keyPressed(key);
    EXPECT_TRUE(app.showInfo);
    app.keyReleased('F');
    EXPECT_TRUE(app.showInfo);
    app.keyPressed('F');
    EXPECT_FALSE(app.showInfo);
    app.keyPressed(0x146);  // only the low eight bits count: an F
    EXPECT_TRUE(app.showInfo);
    ofTakeRequestedScreenshots();  // as the display callback does after the next draw
    EXPECT_FALSE(fileExists("data/0.png"));
}

TEST_F(AppTest, UpperCaseSSavesNumberedScreenshots) {
    app.keyPressed('s');
    ofTakeRequestedScreenshots();  // as the display callback does after the next draw
    EXPECT_FALSE(fileExists("data/0.png"));
    app.keyPressed('S');
    app.keyPressed('S');
    ofTakeRequestedScreenshots();
    EXPECT_TRUE(fileExists("data/0.png"));
    EXPECT_TRUE(fileExists("data/1.png"));
    EXPECT_FALSE(fileExists("data/2.png"));
}

TEST_F(AppTest, MousePressHidesTheOverlayAndStartsADrag) {
    app.keyPressed('F');
    app.mousePressed(10, 10, 2);
    EXPECT_FALSE(app.showInfo);
    EXPECT_TRUE(app.dragging);
    app.keyPressed('F');  // F during a drag leaves the drag alone
    EXPECT_TRUE(app.showInfo);
    EXPECT_TRUE(app.dragging);
    app.mouseMoved(20, 20);
    EXPECT_FALSE(app.dragging);
    app.mouseDragged(30, 30, 0);
    EXPECT_TRUE(app.dragging);
    app.mouseReleased(30, 30, 0);
    EXPECT_FALSE(app.dragging);
}

// One frame of the real application in a GL window: clock reads, the lit state, the
// transforms of the surface and the shadow quad, the shadow pass's read-back and saved
// attributes, the blend tables, the shadow mask of a real surface, and the shadow's
// stages by value from a known depth pattern.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "GlCapture.h"
#include "ofAppRunner.h"
#include "testApp.h"

namespace {

// A column-major 4 x 4 matrix in double precision, built the way OpenGL builds its own.
struct Mat {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat of(const double* values) {
        Mat r;
        std::copy(values, values + 16, r.m);
        return r;
    }
    Mat operator*(const Mat& b) const {
        Mat r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[c * 4 + k];
                r.m[c * 4 + row] = sum;
            }
        return r;
    }
    void apply(const double in[4], double out[4]) const {
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
    }
};

Mat translation(double x, double y, double z) {
    Mat r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat scaling(double x, double y, double z) {
    Mat r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// Counter-clockwise by deg degrees about the x, y or z axis (axis 0, 1, 2), as glRotatef.
Mat rotation(double deg, int axis) {
    double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    Mat r;
    r.m[i * 4 + i] = c;
    r.m[j * 4 + j] = c;
    r.m[i * 4 + j] = s;
    r.m[j * 4 + i] = -s;
    return r;
}

class DrawTest : public PieceTest {
protected:
    void SetUp() override {
        PieceTest::SetUp();
        app.update();
    }
    void TearDown() override {
        if (ofGetWidth() != 1280 || ofGetHeight() != 800) resize(1280, 800);
    }
    void beginFrame() { beginTestFrame(); }
    void frame() { drawTestFrame(app); }
    // A new window size, in force from the next frame on (Mesa takes the new drawable
    // size at a swap).
    void resize(int w, int h) {
        resizeTestWindow(w, h);
        ASSERT_EQ(ofGetWidth(), w);
        ASSERT_EQ(ofGetHeight(), h);
        frame();
    }
    // The window at the screen's size, as the piece is once it is full screen; false where
    // a window manager keeps the window from taking that size.
    bool coverTheScreen() {
        resizeTestWindow(app.screenW, app.screenH);
        if (ofGetWidth() != app.screenW || ofGetHeight() != app.screenH) return false;
        frame();
        return true;
    }
    // Why a test that needs the window at the screen's size skips.
    std::string refusedScreen() const {
        return "the window cannot take the screen's size (" + std::to_string(app.screenW) + "x" +
               std::to_string(app.screenH) + ") here: it is " + std::to_string(ofGetWidth()) + "x" +
               std::to_string(ofGetHeight());
    }
};

// The pack state a depth read goes by, and how many client attribute groups are saved:
// row length, skip rows, skip pixels, alignment, client attribute stack depth.
std::vector<GLint> packState() {
    std::vector<GLint> v;
    for (GLenum p : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT,
                     GL_CLIENT_ATTRIB_STACK_DEPTH}) {
        GLint value = -1;
        glGetIntegerv(p, &value);
        v.push_back(value);
    }
    return v;
}
// Before a shadow pass: an alignment other than the one the pass reads with, the rest
// at GL's defaults. The pass must hand this back unchanged.
const std::vector<GLint> packStateBefore = {0, 0, 0, 1, 0};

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
    // The window at the screen's size, so that its centre, where the form is, lies on the
    // screen and in the mask whatever the screen's size.
    if (!coverTheScreen()) GTEST_SKIP() << refusedScreen();
    int w = app.smallW, h = app.smallH;
    // All balls still sit near the field's origin: one blob in the centre.
    int centre = (app.screenH / 2 / 8) * w + app.screenW / 2 / 8;
    EXPECT_EQ(app.mask[centre], 255);
    for (int corner : {0, w - 1, (h - 1) * w, h * w - 1}) EXPECT_EQ(app.mask[corner], 0);
    // The blurred shadow went into both bytes of each texel.
    const unsigned char* blurred = app.shadowImg.getPixels();
    EXPECT_GT(blurred[centre], 200);
    EXPECT_EQ(app.lumAlpha[2 * centre], blurred[centre]);
    EXPECT_EQ(app.lumAlpha[2 * centre + 1], blurred[centre]);
    EXPECT_EQ(app.lumAlpha[0], 0);
}

TEST_F(DrawTest, AWindowOtherThanTheScreenReadsTheirOverlapAndTheRestOfTheScreenIsEmpty) {
    const int sw = app.screenW, sh = app.screenH;
    struct Case { const char* what; int w, h; };
    const Case cases[] = {
        {"narrower and shorter", 640, 400},
        {"as wide, shorter", sw, sh / 2},
        {"narrower, taller", sw / 2, sh + 64},
        {"wider and taller", sw + 64, sh + 64},
    };
    // The read goes into a buffer with a guard past its screenW x screenH floats, as long
    // as 64 more rows and columns than the screen's would need.
    const size_t guard = (size_t)65 * sw;
    std::vector<float> buffer(app.depthSize + guard);
    float* own = app.depthBuffer;
    app.depthBuffer = buffer.data();
    std::string refused;  // sizes a window manager kept the window from
    for (const Case& c : cases) {
        resizeTestWindow(c.w, c.h);
        if (ofGetWidth() != c.w || ofGetHeight() != c.h) {
            refused += std::string(" ") + c.what + ";";
            continue;
        }
        frame();
        std::fill(buffer.begin(), buffer.begin() + app.depthSize, 0.25f);  // what earlier frames left
        std::fill(buffer.begin() + app.depthSize, buffer.end(), -7.0f);
        beginFrame();
        app.walkSkeletons();
        app.steerBalls();
        app.renderSurface();
        // The depth as the shadow pass finds it, read by the state the pass should find, so
        // that a pass that left its own behind shows below instead of overrunning this read.
        glPixelStorei(GL_PACK_ROW_LENGTH, packStateBefore[0]);
        glPixelStorei(GL_PACK_ALIGNMENT, packStateBefore[3]);
        std::vector<float> window((size_t)c.w * c.h);
        glReadPixels(0, 0, c.w, c.h, GL_DEPTH_COMPONENT, GL_FLOAT, window.data());
        resetGlCapture();
        app.drawShadow();
        glutSwapBuffers();
        EXPECT_EQ(packState(), packStateBefore) << c.what;
        glPixelStorei(GL_PACK_ALIGNMENT, 4);

        int rw = std::min(c.w, sw), rh = std::min(c.h, sh);
        EXPECT_EQ(glCapture.depthReads, 1) << c.what;
        EXPECT_EQ(glCapture.depthRead, (GlCapture::Read{0, 0, rw, rh, sw})) << c.what;
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                float want = x < rw && y < rh ? window[(size_t)y * c.w + x] : 1.0f;
                if (buffer[(size_t)y * sw + x] != want && wrong++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(wrong, 0) << c.what << ": first at " << firstX << "," << firstY;
        EXPECT_EQ(std::count(buffer.begin() + app.depthSize, buffer.end(), -7.0f), (long)guard) << c.what;

        // The form in the window's centre is in the mask; a row above a shorter window is not.
        EXPECT_LT(window[(size_t)(c.h / 2) * c.w + c.w / 2], 1.0f) << c.what;
        int w = app.smallW;
        EXPECT_EQ(app.mask[(c.h / 2 / 8) * w + c.w / 2 / 8], 255) << c.what;
        if (c.h < sh) {
            EXPECT_EQ(app.mask[(c.h / 8 + 1) * w + c.w / 2 / 8], 0) << c.what;
        }
    }
    app.depthBuffer = own;
    if (!refused.empty()) GTEST_SKIP() << "the window could not take these sizes:" << refused;
}

TEST_F(DrawTest, ShadowPassReadsTheWholeScreenBetweenOneSaveAndItsRestore) {
    if (!coverTheScreen()) GTEST_SKIP() << refusedScreen();
    glPixelStorei(GL_PACK_ALIGNMENT, packStateBefore[3]);
    resetGlCapture();
    frame();
    EXPECT_EQ(packState(), packStateBefore);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    ASSERT_EQ(glCapture.pushedAttributes.size(), 1u);
    EXPECT_EQ(glCapture.pushedAttributes[0], 0x000FFFFFu);
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
    // The window covers the screen: the read is the screen's rectangle.
    EXPECT_EQ(glCapture.depthReads, 1);
    EXPECT_EQ(glCapture.depthRead, (GlCapture::Read{0, 0, app.screenW, app.screenH, app.screenW}));
}

TEST_F(DrawTest, LitStateReadsBack) {
    // Everything the lit state sets starts out otherwise, so each value read back is its own.
    glPushAttrib(GL_ALL_ATTRIB_BITS);  // the later tests of this program find the state as it was
    for (GLenum cap : {GL_POLYGON_SMOOTH, GL_LIGHTING, GL_LIGHT0, GL_DEPTH_TEST, GL_NORMALIZE, GL_COLOR_MATERIAL,
                       GL_CULL_FACE})
        glDisable(cap);
    glEnable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glCullFace(GL_BACK);
    glShadeModel(GL_FLAT);
    glColor4f(0, 0, 0, 0);
    const GLfloat zero[4] = {0, 0, 0, 0};
    for (GLenum p : {GL_POSITION, GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT}) glLightfv(GL_LIGHT0, p, zero);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();  // the light's position is kept in eye coordinates

    app.beginLitState();

    auto light = [](GLenum p) {
        std::vector<float> v(4);
        glGetLightfv(GL_LIGHT0, p, v.data());
        return v;
    };
    auto material = [](GLenum face, GLenum p, int n) {
        std::vector<float> v(n);
        glGetMaterialfv(face, p, v.data());
        return v;
    };
    auto floats = [](GLenum p, int n) {
        std::vector<float> v(n);
        glGetFloatv(p, v.data());
        return v;
    };
    auto ints = [](GLenum p, int n) {
        std::vector<GLint> i(n);
        glGetIntegerv(p, i.data());
        return std::vector<float>(i.begin(), i.end());
    };
    auto on = [](GLenum cap) { return std::vector<float>{(float)glIsEnabled(cap)}; };
    const std::vector<float> grey = {0.5f, 0.5f, 0.5f, 1}, white = {1, 1, 1, 1};
    struct Row {
        const char* what;
        std::vector<float> got, want;
    };
    const Row rows[] = {
        {"light position", light(GL_POSITION), {0, 0, -100, 0}},
        {"light diffuse", light(GL_DIFFUSE), {1, 0.99f, 0.98f, 1}},
        {"light specular", light(GL_SPECULAR), {0.1f, 0.1f, 0.1f, 1}},
        {"light ambient", light(GL_AMBIENT), {0.45f, 0.43f, 0.44f, 1}},
        // Ambient and diffuse follow the current colour under colour material.
        {"front ambient", material(GL_FRONT, GL_AMBIENT, 4), grey},
        {"back ambient", material(GL_BACK, GL_AMBIENT, 4), grey},
        {"front diffuse", material(GL_FRONT, GL_DIFFUSE, 4), grey},
        {"back diffuse", material(GL_BACK, GL_DIFFUSE, 4), grey},
        {"front specular", material(GL_FRONT, GL_SPECULAR, 4), white},
        {"back specular", material(GL_BACK, GL_SPECULAR, 4), white},
        {"front shininess", material(GL_FRONT, GL_SHININESS, 1), {0}},
        {"back shininess", material(GL_BACK, GL_SHININESS, 1), {0}},
        {"current colour", floats(GL_CURRENT_COLOR, 4), grey},
        {"two-sided lighting", floats(GL_LIGHT_MODEL_TWO_SIDE, 1), {1}},
        {"polygon mode front, back", ints(GL_POLYGON_MODE, 2), {GL_POINT, GL_FILL}},
        {"shade model", ints(GL_SHADE_MODEL, 1), {GL_SMOOTH}},
        {"culled face", ints(GL_CULL_FACE_MODE, 1), {GL_FRONT}},
        {"polygon smoothing", on(GL_POLYGON_SMOOTH), {1}},
        {"lighting", on(GL_LIGHTING), {1}},
        {"light 0", on(GL_LIGHT0), {1}},
        {"depth test", on(GL_DEPTH_TEST), {1}},
        {"normalising", on(GL_NORMALIZE), {1}},
        {"colour material", on(GL_COLOR_MATERIAL), {1}},
        {"culling", on(GL_CULL_FACE), {1}},
        {"blending", on(GL_BLEND), {0}},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glPopAttrib();
}

TEST_F(DrawTest, SurfaceIsCentredScaledToTheSmallerSideAndTurnedAboutZFirst) {
    // At 30 s the wobbles stand at 40 sin(30000 / 65432) about y and 30 sin(30000 / 40000)
    // about z, in degrees; the drag has turned the form 25 degrees.
    testClockMillis = 30000;
    app.rotationY = 25;
    const double wobbleY = 17.7038269, wobbleZ = 20.4491634;
    struct Case { int w, h; double cx, cy, s; };
    const Case cases[] = {{1280, 800, 640, 400, 600}, {800, 1280, 400, 640, 600}, {700, 700, 350, 350, 525}};
    for (const Case& c : cases) {
        resize(c.w, c.h);
        beginFrame();
        double screen[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, screen);
        resetGlCapture();
        app.draw();
        glutSwapBuffers();
        ASSERT_TRUE(glCapture.trianglesSeen) << c.w << "x" << c.h;
        Mat want = Mat::of(screen) * translation(c.cx, c.cy, 0) * scaling(c.s, c.s, c.s) * rotation(25, 1) *
                   rotation(wobbleY, 1) * rotation(wobbleZ, 2);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(glCapture.trianglesModelView[i], want.m[i], 2e-4) << c.w << "x" << c.h << " element " << i;
    }
}

TEST_F(DrawTest, ShadowQuadLiesTiltedBehindTheFormUprightAndUnmirroredAndTheOverlayIsOneLine) {
    app.showInfo = true;
    app.fps = 59.5f;
    app.frameIndex = 12;
    beginFrame();
    double projection[16], screen[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, screen);
    std::vector<GLfloat> feedback(1 << 22);
    glFeedbackBuffer((GLsizei)feedback.size(), GL_3D_COLOR_TEXTURE, feedback.data());
    glRenderMode(GL_FEEDBACK);
    app.draw();
    GLint used = glRenderMode(GL_RENDER);
    ASSERT_GT(used, 0);

    EXPECT_STREQ(app.text, "FPS: 59.500000   Counter: 12");

    // The quad: centre (0.53 screenW, 0.73 screenH, -200), (678.4, 584, -200) on a 1280 x 800
    // screen; scale (12, 12, 1) after a 60-degree tilt about x; texel (u, v) at
    // (u + (-smallW) / 2, smallH / 2 - v) before them, (u - 80, 50 - v) there: texel row 0
    // on the lower edge. The window may be smaller or larger than the screen.
    const int windowW = ofGetWidth(), windowH = ofGetHeight();
    Mat toClip = Mat::of(projection) * Mat::of(screen) * translation(0, 0, -200) *
                 translation((float)(app.screenW * 0.53), (float)(app.screenH * 0.73), 0) * scaling(12, 12, 1) *
                 rotation(60, 0);
    const int shiftX = -app.smallW / 2, shiftY = app.smallH / 2;
    bool rectangle = app.shadowTex.target() != GL_TEXTURE_2D;
    double texelsS = rectangle ? 1 : app.shadowTex.textureWidth();
    double texelsT = rectangle ? 1 : app.shadowTex.textureHeight();
    int quadVertices = 0, bitmaps = 0;
    double firstBitmap[2] = {0, 0};
    const int stride = 11;  // x, y, z, RGBA, s, t, r, q
    for (GLint i = 0; i < used;) {
        GLenum token = (GLenum)feedback[i++];
        if (token == GL_POLYGON_TOKEN) {
            int n = (int)feedback[i++];
            for (int k = 0; k < n; ++k, i += stride) {
                const GLfloat* v = &feedback[i];
                if (v[6] > 0.5f) continue;  // the lit surface is opaque; the shadow's alpha is 0.17
                ++quadVertices;
                double u = v[7] / v[10] * texelsS, t = v[8] / v[10] * texelsT;
                double object[4] = {u + shiftX, shiftY - t, 0, 1}, clip[4];
                toClip.apply(object, clip);
                EXPECT_NEAR(v[0], (clip[0] / clip[3] + 1) / 2 * windowW, 0.01) << "texel " << u << "," << t;
                EXPECT_NEAR(v[1], (clip[1] / clip[3] + 1) / 2 * windowH, 0.01) << "texel " << u << "," << t;
                EXPECT_NEAR(v[2], (clip[2] / clip[3] + 1) / 2, 1e-5) << "texel " << u << "," << t;
                // The shadow colour, before the texture modulates it.
                EXPECT_NEAR(v[3], 0.0f, 1e-6);
                EXPECT_NEAR(v[4], 0.002f, 1e-6);
                EXPECT_NEAR(v[5], 0.005f, 1e-6);
                EXPECT_NEAR(v[6], 0.17f, 1e-6);
            }
        } else if (token == GL_BITMAP_TOKEN) {
            if (bitmaps++ == 0) firstBitmap[0] = feedback[i], firstBitmap[1] = feedback[i + 1];
            i += stride;
        } else if (token == GL_POINT_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            i += stride;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 2 * stride;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            FAIL() << "feedback token " << token;
        }
    }
    EXPECT_GE(quadVertices, 4);
    // One bitmap per character of the line, from (50, 50) in the screen set-up's pixels.
    EXPECT_EQ(bitmaps, (int)std::strlen("FPS: 59.500000   Counter: 12"));
    EXPECT_NEAR(firstBitmap[0], 50, 1e-3);
    EXPECT_NEAR(firstBitmap[1], windowH - 50, 1e-3);
}

// The shadow's stages by value, from a depth pattern laid straight into the depth buffer:
// every sample point (each 8th pixel from the bottom left) is empty but a block of 30 x 30
// samples and the four corner samples, and every pixel between the sample points is
// covered, so that a sample taken off its point shows in the mask. Each stage's output is
// checked against what the stage should make of the previous stage's expected output.
TEST_F(DrawTest, ShadowStagesHandOnTheirValuesFromTheDepthReadToTheQuad) {
    if (!coverTheScreen()) GTEST_SKIP() << refusedScreen();
    const int sw = app.screenW, sh = app.screenH, w = app.smallW, h = app.smallH;
    // Room for the block and an empty band of 11 samples above it.
    if (h < 60)
        GTEST_SKIP() << "a " << sw << "x" << sh << " screen gives " << w << "x" << h
                     << " shadow samples; the pattern needs 60 rows of them";
    const int bx = w / 2 - 15, by = h / 2 - 15;  // the block's bottom-left sample
    auto covered = [&](int i, int j) {
        bool block = i >= bx && i < bx + 30 && j >= by && j < by + 30;
        bool corner = (i == 0 || i == w - 1) && (j == 0 || j == h - 1);
        return block || corner;
    };
    // The corners lie at the largest depth below 1.0 that the depth buffer holds.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    const float justBelowOne = std::min(0.99999994f, (float)(1.0 - 1.0 / (std::pow(2.0, depthBits) - 1)));
    std::vector<float> pattern((size_t)sw * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            int i = x / 8, j = y / 8;
            float d = 1.0f;
            if (x % 8 != 0 || y % 8 != 0) d = 0.25f;
            else if (i < w && j < h && covered(i, j)) d = (i == 0 || i == w - 1) ? justBelowOne : 0.5f;
            pattern[(size_t)y * sw + x] = d;
        }

    beginFrame();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(-1, -1);  // the window's lower-left corner
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // the fragments carry the raster colour too
    glDrawPixels(sw, sh, GL_DEPTH_COMPONENT, GL_FLOAT, pattern.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    glPushAttrib(testApp::shadowAttributes);  // as drawShadow() runs the stages
    // Depth read: the pattern back, empty pixels at exactly 1.0 and covered ones below it.
    app.beginShadowPass();
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            float want = pattern[(size_t)y * sw + x], got = app.depthBuffer[(size_t)y * sw + x];
            bool ok = want == 1.0f ? got == 1.0f : got < 1.0f && std::fabs(got - want) < 1e-6f;
            if (!ok && wrong++ == 0) firstX = x, firstY = y;
        }
    EXPECT_EQ(wrong, 0) << "depth read; first at " << firstX << "," << firstY;

    // Mask: 255 at the covered samples, 0 elsewhere, rows from the bottom.
    std::vector<unsigned char> mask(app.smallSize);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) mask[j * w + i] = covered(i, j) ? 255 : 0;
    app.sampleShadowMask();
    EXPECT_EQ(std::vector<unsigned char>(app.mask, app.mask + app.smallSize), mask) << "mask";

    // Blur: what cvSmooth makes of that mask in its Gaussian mode, aperture 21, sigmas 0.
    // Its 21 taps reach 10 samples: a sample whose 21 x 21 window lies in the block stays
    // 255, one 11 samples off every covered sample stays 0.
    std::vector<unsigned char> blurred(app.smallSize);
    CvMat from = cvMat(h, w, CV_8UC1, mask.data()), to = cvMat(h, w, CV_8UC1, blurred.data());
    cvSmooth(&from, &to, CV_GAUSSIAN, 21, 0, 0, 0);
    const int core = (by + 15) * w + bx + 15, clear = (by + 29 + 11) * w + bx + 15;
    ASSERT_EQ(blurred[core], 255);
    ASSERT_EQ(blurred[clear], 0);
    app.blurShadowMask();
    const unsigned char* image = app.shadowImg.getPixels();
    EXPECT_EQ(std::vector<unsigned char>(image, image + app.smallSize), blurred) << "blurred image";

    // Upload buffer and texture: luminance and alpha both the blurred value, texel row 0
    // the bottom row of samples.
    std::vector<unsigned char> texels(2 * app.smallSize);
    for (int k = 0; k < app.smallSize; ++k) texels[2 * k] = texels[2 * k + 1] = blurred[k];
    EXPECT_EQ(std::vector<unsigned char>(app.lumAlpha, app.lumAlpha + 2 * app.smallSize), texels) << "lumAlpha";
    const int tw = app.shadowTex.textureWidth(), th = app.shadowTex.textureHeight();
    std::vector<unsigned char> uploaded((size_t)2 * tw * th);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(app.shadowTex.target(), app.shadowTex.textureId());
    glGetTexImage(app.shadowTex.target(), 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, uploaded.data());
    glBindTexture(app.shadowTex.target(), 0);
    glPopClientAttrib();
    wrong = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < 2 * w; ++i) wrong += uploaded[(size_t)j * 2 * tw + i] != texels[j * 2 * w + i];
    EXPECT_EQ(wrong, 0) << "texture";

    // Quad, on a cleared depth buffer (the pattern's covered pixels would hide it): where
    // it shows a texel of value v, the background b becomes b (1 - 0.17 v) + (0, 0.002,
    // 0.005) v; v is 1 at the block's centre and 0 in the empty band.
    double projection[16], screen[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, screen);
    glClear(GL_DEPTH_BUFFER_BIT);
    app.drawShadowQuad();
    glPopAttrib();
    Mat toClip = Mat::of(projection) * Mat::of(screen) * translation(0, 0, -200) *
                 translation((float)(sw * 0.53), (float)(sh * 0.73), 0) * scaling(12, 12, 1) * rotation(60, 0);
    auto pixelShowing = [&](int texel, double v) {
        int u = texel % w, t = texel / w;
        double object[4] = {u + 0.5 - w / 2, h / 2 - (t + 0.5), 0, 1}, clip[4];
        toClip.apply(object, clip);
        int x = (int)std::floor((clip[0] / clip[3] + 1) / 2 * sw), y = (int)std::floor((clip[1] / clip[3] + 1) / 2 * sh);
        ASSERT_TRUE(x >= 0 && x < sw && y >= 0 && y < sh) << "texel " << u << "," << t << " at " << x << "," << y;
        unsigned char rgb[3];
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        const double background[3] = {198, 199, 200}, tint[3] = {0, 0.002 * 255, 0.005 * 255};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], background[c] * (1 - 0.17 * v) + tint[c] * v, v == 0 ? 0 : 1)
                << "texel " << u << "," << t << " channel " << c;
    };
    pixelShowing(core, 1);
    pixelShowing(clear, 0);
    glutSwapBuffers();
}

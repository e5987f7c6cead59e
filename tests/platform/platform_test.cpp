// The platform layer's own rules, through its public calls: the data-path rule, the
// log levels, the save-frame naming and when a screenshot is taken, the grayscale
// blur against OpenCV's cvSmooth, texture upload and draw through a real GL context
// (GLUT window on $DISPLAY), and which platform objects refuse to be copied.
#include "ofMain.h"
#include "ofxCvGrayscaleImage.h"

#include <FreeImage.h>
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A copied texture would release the same GL texture twice, so copies do not compile.
static_assert(!std::is_copy_constructible<ofTexture>::value && !std::is_copy_assignable<ofTexture>::value,
              "ofTexture must not be copyable");

constexpr int windowSize = 64;

// One GLUT window per test process; GL tests draw into its back buffer.
void needGlWindow() {
    static ofAppGlutWindow window;
    static bool open = false;
    if (open) return;
    ofSetupOpenGL(&window, windowSize, windowSize, OF_WINDOW);
    open = true;
}

// A fresh folder as the working directory, left again at the end of the test.
class InTempFolder {
public:
    InTempFolder() {
        char pattern[] = "/tmp/platform-test-XXXXXX";
        folder = mkdtemp(pattern);
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd);
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InTempFolder() {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder, previous;
};

bool fileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

TEST(DataPath, PutsDataInFrontUnlessAbsoluteOrAlreadyThere) {
    struct Case { const char* in; const char* out; };
    constexpr Case cases[] = {
        {"lwrist.bvh.txt", "data/lwrist.bvh.txt"},
        {"0.png", "data/0.png"},
        {"data/0.png", "data/0.png"},
        {"/tmp/x.png", "/tmp/x.png"},
        {"", "data/"},
        {"data", "data/data"},           // the prefix is "data/", not "data"
        {"database.txt", "data/database.txt"},
        {"./x.png", "data/./x.png"},
        {"sub/x.png", "data/sub/x.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToDataPath(c.in), c.out) << "input \"" << c.in << "\"";
}

TEST(DataPath, AbsoluteFlagPutsTheWorkingDirectoryInFront) {
    InTempFolder temp;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(ofToDataPath("a.txt", true), std::string(cwd) + "/data/a.txt");
    EXPECT_EQ(ofToDataPath("/abs/a.txt", true), "/abs/a.txt");
}

TEST(Log, PrefixesEachLevelAndDropsThoseBelowWarning) {
    struct Case { ofLogLevel level; const char* line; };
    constexpr Case cases[] = {
        {OF_LOG_VERBOSE, ""},
        {OF_LOG_NOTICE, ""},
        {OF_LOG_WARNING, "OF_WARNING: m\n"},
        {OF_LOG_ERROR, "OF_ERROR: m\n"},
        {OF_LOG_FATAL_ERROR, "OF_FATAL_ERROR: m\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        ofLog(c.level, "m");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << "level " << c.level;
    }
}

// The save-frame names follow the counter, which advances after every attempt,
// also one whose file cannot be written; an existing file is replaced.
TEST(SaveFrame, NamesFollowTheCounterThroughFailedAttempts) {
    needGlWindow();
    InTempFolder temp;
    ASSERT_EQ(mkdir("data", 0755), 0);
    {
        FILE* old = std::fopen("data/0.png", "w");
        ASSERT_NE(old, nullptr);
        std::fputs("not an image", old);
        std::fclose(old);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();

    // Attempts 0..11; attempt 4 runs while the data folder is missing.
    std::string errors;
    for (int attempt = 0; attempt < 12; attempt++) {
        if (attempt == 4) {
            ASSERT_EQ(rename("data", "away"), 0);
        }
        testing::internal::CaptureStdout();
        ofSaveFrame();
        ofTakeRequestedScreenshots();
        std::string out = testing::internal::GetCapturedStdout();
        if (attempt == 4) {
            ASSERT_EQ(rename("away", "data"), 0);
            EXPECT_EQ(out, "OF_ERROR: ofSaveScreen: cannot write \"data/4.png\": the file could not be written\n");
        } else {
            EXPECT_EQ(out, "") << "attempt " << attempt;
        }
    }
    for (int n = 0; n < 12; n++) {
        std::string path = "data/" + std::to_string(n) + ".png";
        EXPECT_EQ(fileExists(path), n != 4) << path;
    }
    EXPECT_FALSE(fileExists("data/12.png"));
    EXPECT_FALSE(fileExists("data/00.png"));

    FIBITMAP* replaced = FreeImage_Load(FIF_PNG, "data/0.png");
    ASSERT_NE(replaced, nullptr) << "the old data/0.png was not replaced by a PNG";
    EXPECT_EQ(FreeImage_GetWidth(replaced), (unsigned)windowSize);
    EXPECT_EQ(FreeImage_GetHeight(replaced), (unsigned)windowSize);
    EXPECT_EQ(FreeImage_GetBPP(replaced), 24u);
    FreeImage_Unload(replaced);
}

// What is asked for between frames is taken from the back buffer as the next frame
// leaves it, not as the last swap left it; two asks before one frame give two files.
TEST(SaveScreen, TakesTheFrameDrawnAfterTheRequest) {
    needGlWindow();
    InTempFolder temp;
    ASSERT_EQ(mkdir("data", 0755), 0);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();

    ofSaveScreen("a.png");
    ofSaveScreen("b.png");
    EXPECT_TRUE(ofScreenshotsRequested());
    EXPECT_FALSE(fileExists("data/a.png")) << "written before the frame was drawn";
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ofTakeRequestedScreenshots();
    EXPECT_FALSE(ofScreenshotsRequested());

    for (const char* path : {"data/a.png", "data/b.png"}) {
        FIBITMAP* image = FreeImage_Load(FIF_PNG, path);
        ASSERT_NE(image, nullptr) << path;
        RGBQUAD c;
        ASSERT_TRUE(FreeImage_GetPixelColor(image, windowSize / 2, windowSize / 2, &c));
        EXPECT_EQ((int)c.rgbRed, 0) << path;
        EXPECT_EQ((int)c.rgbBlue, 255) << path;
        FreeImage_Unload(image);
    }
    // Taken once: a second call writes nothing again.
    ASSERT_EQ(remove("data/a.png"), 0);
    ofTakeRequestedScreenshots();
    EXPECT_FALSE(fileExists("data/a.png"));
}

// A window whose rows are not a whole number of 4-byte words (333 pixels, 999 bytes):
// each row must land on its own row of the picture, unshifted and in its own colours.
// Narrow enough to fit any screen; 1365 or 1366 wide screens have rows of this kind.
TEST(SaveScreen, OddWidthKeepsEveryRowInPlaceAndInColour) {
    needGlWindow();
    InTempFolder temp;
    ASSERT_EQ(mkdir("data", 0755), 0);
    constexpr int w = 333, h = 41;
    int previous = glutGetWindow();
    glutInitWindowSize(w, h);
    int odd = glutCreateWindow("odd width");
    ASSERT_EQ(ofGetWidth(), w);
    ASSERT_EQ(ofGetHeight(), h);

    // Pixel-exact regions in GL's rows (row 0 at the bottom): a background, a stripe
    // and a band along the top, each with three distinct channels.
    struct Region { int x0, y0, x1, y1; unsigned char r, g, b; };
    constexpr Region regions[] = {
        {0, 0, w, h, 200, 100, 50},
        {100, 0, 107, h, 20, 240, 130},
        {0, h - 6, w, h, 70, 10, 250},
    };
    glEnable(GL_SCISSOR_TEST);
    for (const Region& r : regions) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glClearColor(r.r / 255.0f, r.g / 255.0f, r.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    ofSaveScreen("odd.png");
    ofTakeRequestedScreenshots();
    glutDestroyWindow(odd);
    glutSetWindow(previous);

    FIBITMAP* image = FreeImage_Load(FIF_PNG, "data/odd.png");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ((int)FreeImage_GetWidth(image), w);
    ASSERT_EQ((int)FreeImage_GetHeight(image), h);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < h; y++) {
        const BYTE* row = FreeImage_GetScanLine(image, y);  // bottom-up, as GL's rows
        for (int x = 0; x < w; x++) {
            const Region* expected = regions;
            for (const Region& r : regions)
                if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) expected = &r;
            const BYTE* p = row + 3 * x;
            if (p[FI_RGBA_RED] == expected->r && p[FI_RGBA_GREEN] == expected->g && p[FI_RGBA_BLUE] == expected->b)
                continue;
            if (wrong++ == 0)
                first = "pixel " + std::to_string(x) + " of row " + std::to_string(y) + " from the bottom: " +
                        std::to_string(p[FI_RGBA_RED]) + "," + std::to_string(p[FI_RGBA_GREEN]) + "," +
                        std::to_string(p[FI_RGBA_BLUE]);
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong " << first;
    FreeImage_Unload(image);
}

TEST(SaveScreen, UnknownExtensionGivesOneErrorLineNamingTheFile) {
    needGlWindow();
    InTempFolder temp;
    ASSERT_EQ(mkdir("data", 0755), 0);
    testing::internal::CaptureStdout();
    ofSaveScreen("shot.nosuchformat");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OF_ERROR: ofSaveScreen: cannot write \"data/shot.nosuchformat\": "
              "no 24-bit image type for this file extension\n");
    EXPECT_FALSE(ofScreenshotsRequested());
    ofTakeRequestedScreenshots();
    EXPECT_FALSE(fileExists("data/shot.nosuchformat"));
}

// A mask with covered blocks on all four borders, a corner and the interior, and
// odd sizes: both the border rule and the sigma derived from the aperture show.
std::vector<unsigned char> borderMask(int w, int h) {
    std::vector<unsigned char> mask(w * h, 0);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) mask[y * w + x] = 255;
    };
    fill(0, 0, 7, 5);              // corner
    fill(w - 3, 10, w, 30);        // right border
    fill(20, h - 4, 60, h);        // bottom border
    fill(0, 40, 2, 41);            // a thin sliver on the left border
    fill(30, 20, 55, 45);          // interior
    for (int x = 70; x < w; x += 9) mask[x] = 255;  // dots along the top border
    return mask;
}

TEST(GrayscaleImage, BlurEqualsCvSmoothGaussian21ByteForByte) {
    constexpr int w = 161, h = 97;
    std::vector<unsigned char> mask = borderMask(w, h);

    ofxCvGrayscaleImage image;
    image.allocate(w, h);
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    image.setFromPixels(mask.data(), w, h);
    image.blurGaussian(21);

    std::vector<unsigned char> expected = mask;
    IplImage* source = cvCreateImageHeader(cvSize(w, h), IPL_DEPTH_8U, 1);
    IplImage* target = cvCreateImage(cvSize(w, h), IPL_DEPTH_8U, 1);
    cvSetData(source, expected.data(), w);
    cvSmooth(source, target, CV_GAUSSIAN, 21, 21, 0, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) expected[y * w + x] = (unsigned char)target->imageData[y * target->widthStep + x];
    cvReleaseImage(&target);
    cvReleaseImageHeader(&source);

    const unsigned char* got = image.getPixels();
    int differing = 0;
    for (int i = 0; i < w * h; i++) differing += got[i] != expected[i];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(expected[0], 0) << "the fixture should reach the corner";
    EXPECT_NE(expected, mask) << "the fixture should be changed by the blur";
}

TEST(GrayscaleImage, RefusesMismatchedSizesAndApertures) {
    ofxCvGrayscaleImage image;
    std::vector<unsigned char> pixels(4 * 3, 7);
    testing::internal::CaptureStdout();
    image.setFromPixels(pixels.data(), 4, 3);  // not allocated
    image.blurGaussian(21);
    image.allocate(4, 3);
    image.setFromPixels(pixels.data(), 4, 3);
    image.setFromPixels(std::vector<unsigned char>(5 * 3, 9).data(), 5, 3);
    image.blurGaussian(20);
    image.blurGaussian(0);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out,
              "OF_ERROR: ofxCvGrayscaleImage::setFromPixels: 4 x 3 does not match the image's 0 x 0\n"
              "OF_ERROR: ofxCvGrayscaleImage::blurGaussian: the image is not allocated\n"
              "OF_ERROR: ofxCvGrayscaleImage::setFromPixels: 5 x 3 does not match the image's 4 x 3\n"
              "OF_ERROR: ofxCvGrayscaleImage::blurGaussian: aperture 20 is not odd and positive\n"
              "OF_ERROR: ofxCvGrayscaleImage::blurGaussian: aperture 0 is not odd and positive\n");
    for (int i = 0; i < 12; i++) EXPECT_EQ(image.getPixels()[i], 7);
}

// Texture upload and draw: a 5 x 3 luminance-alpha texture (rows of 10 bytes, not a
// multiple of 4) drawn 10 pixels a texel under a pixel projection, half a pixel off
// the grid so that a pixel centre meets each texel centre and linear filtering reads
// that texel exactly, modulated by the current colour.
struct TextureCase {
    bool rectangleAllowed;
    float y, h;       // draw rectangle rows; a negative h runs row 0 downward
    bool rowsUp;      // texel row 0 at the bottom of the window
};

void PrintTo(const TextureCase& c, std::ostream* os) {
    *os << (c.rectangleAllowed ? "rectangle allowed" : "powers of two") << ", y " << c.y << ", h " << c.h;
}

class TextureDraw : public testing::TestWithParam<TextureCase> {};

TEST_P(TextureDraw, UploadsFromTheOriginAndDrawsRowZeroAlongY) {
    const TextureCase& c = GetParam();
    needGlWindow();
    constexpr int tw = 5, th = 3, cell = 10;
    unsigned char texels[tw * th * 2];
    for (int row = 0; row < th; row++)
        for (int col = 0; col < tw; col++) {
            texels[(row * tw + col) * 2] = (unsigned char)(40 + 50 * row + 8 * col);   // luminance
            texels[(row * tw + col) * 2 + 1] = (unsigned char)(250 - 30 * row - col);  // alpha
        }

    ofTexture::allowRectangleTextures(c.rectangleAllowed);
    ofTexture texture;
    texture.allocate(tw, th, GL_LUMINANCE_ALPHA);
    ofTexture::allowRectangleTextures(true);
    if (c.rectangleAllowed) {
        EXPECT_EQ(texture.target(), (GLenum)GL_TEXTURE_RECTANGLE_ARB) << "llvmpipe offers rectangle textures";
        EXPECT_EQ(texture.textureWidth(), tw);
        EXPECT_EQ(texture.textureHeight(), th);
    } else {
        EXPECT_EQ(texture.target(), (GLenum)GL_TEXTURE_2D);
        EXPECT_EQ(texture.textureWidth(), 8);
        EXPECT_EQ(texture.textureHeight(), 4);
    }
    texture.loadData(texels, tw, th, GL_LUMINANCE_ALPHA);

    glViewport(0, 0, windowSize, windowSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, windowSize, 0, windowSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 0.5f, 0.25f, 1);
    texture.draw(0.5f, c.y, tw * cell, c.h);

    EXPECT_FALSE(glIsEnabled(texture.target())) << "the texture stays enabled after the draw";
    GLint bound = -1;
    glGetIntegerv(texture.target() == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(bound, 0) << "the texture stays bound after the draw";

    std::vector<unsigned char> pixels(windowSize * windowSize * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowSize, windowSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    for (int row = 0; row < th; row++)
        for (int col = 0; col < tw; col++) {
            int windowRow = c.rowsUp ? row : th - 1 - row;
            const unsigned char* p = &pixels[((windowRow * cell + cell / 2) * windowSize + col * cell + cell / 2) * 4];
            int l = texels[(row * tw + col) * 2], a = texels[(row * tw + col) * 2 + 1];
            EXPECT_NEAR(p[0], l, 1) << "red, texel " << col << "," << row;
            EXPECT_NEAR(p[1], l * 0.5, 1) << "green, texel " << col << "," << row;
            EXPECT_NEAR(p[2], l * 0.25, 1) << "blue, texel " << col << "," << row;
            EXPECT_NEAR(p[3], a, 1) << "alpha, texel " << col << "," << row;
        }
    // Outside the quad nothing is drawn.
    EXPECT_EQ(pixels[((th * cell + 2) * windowSize + 2) * 4], 0);
    EXPECT_EQ(pixels[((2) * windowSize + tw * cell + 2) * 4], 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureDraw,
                         testing::Values(TextureCase{true, 0.5f, 30, true}, TextureCase{false, 0.5f, 30, true},
                                         TextureCase{true, 30.5f, -30, false},
                                         TextureCase{false, 30.5f, -30, false}),
                         [](const testing::TestParamInfo<TextureCase>& info) {
                             return std::string(info.param.rectangleAllowed ? "Rectangle" : "PowerOfTwo") +
                                    (info.param.rowsUp ? "RowsUp" : "RowsDown");
                         });

TEST(Texture, RefusesAnUploadLargerThanTheAllocation) {
    needGlWindow();
    ofTexture texture;
    texture.allocate(4, 4, GL_LUMINANCE);
    std::vector<unsigned char> data(5 * 4, 1);
    testing::internal::CaptureStdout();
    texture.loadData(data.data(), 5, 4, GL_LUMINANCE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OF_ERROR: ofTexture::loadData: 5 x 4 does not fit the allocated 4 x 4\n");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace

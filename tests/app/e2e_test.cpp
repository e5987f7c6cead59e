// The real program as a person sees it: started on its own Xvfb screen in a folder with
// the recordings, driven by xdotool, its screenshots read back with FreeImage.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "AppTestSupport.h"

namespace {

// Each channel is 0..255 as read from a 24-bit scan line, so sum() runs from 0 to 765; the checks
// below compare brightness by this plain sum.
struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

// An image with its top row first.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    // Pixels are stored row by row with y counted from the top, so callers must keep x in [0, w)
    // and y in [0, h).
    const Rgb& at(int x, int y) const { return px[(size_t)y * w + x]; }
};

// A file that FreeImage cannot load gives an empty Picture (w = h = 0, no pixels). Any PNG depth
// is converted to 24 bits, so each pixel is three bytes, placed at FreeImage's FI_RGBA_* offsets.
Picture readPng(const std::string& path) {
    Picture p;
    FIBITMAP* raw = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    if (!raw) return p;
    FIBITMAP* img = FreeImage_ConvertTo24Bits(raw);
    // The converted bitmap is a separate one, so the loaded original can be freed straight away.
    FreeImage_Unload(raw);
    p.w = (int)FreeImage_GetWidth(img);
    p.h = (int)FreeImage_GetHeight(img);
    p.px.resize((size_t)p.w * p.h);
    for (int y = 0; y < p.h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(img, p.h - 1 - y);  // FreeImage rows run bottom-up
        for (int x = 0; x < p.w; ++x)
            p.px[(size_t)y * p.w + x] = {row[3 * x + FI_RGBA_RED], row[3 * x + FI_RGBA_GREEN], row[3 * x + FI_RGBA_BLUE]};
    }
    FreeImage_Unload(img);
    return p;
}

// A missing file gives an empty string, so a status or output check then fails by comparison
// rather than by an exception.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds what one driven run leaves behind. png(n) is where the n-th screenshot, counted from 0,
// should appear under the run folder's data directory.
struct PieceRun {
    std::string dir;
    std::string status;
    std::string output;
    std::string png(int n) const { return dir + "/data/" + std::to_string(n) + ".png"; }
};

// Starts the piece in a fresh folder holding a copy of our recordings on a screen of
// `screen` pixels, runs the xdotool words, then types Escape.
PieceRun runPiece(const std::string& screen, const std::string& xdotool) {
    PieceRun run;
    run.dir = makeTempDir();
    // The recordings are copied into the run folder's data directory, where png(n) also looks for
    // screenshots. Every path is wrapped in single quotes for the shell, so none may contain one.
    std::string cmd = "mkdir -p '" + run.dir + "/data' && cp '" VESKA_DATA_DIR "'/*.bvh.txt '" + run.dir +
                      "/data/' && '" RUN_PIECE "' '" VESKA_EXE "' '" + run.dir + "' " + screen + " " + xdotool;
    // ADD_FAILURE does not stop the test, so status and output are still read for the expectations
    // that follow.
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "driver failed: " << cmd;
    run.status = slurp(run.dir + "/status");
    run.output = slurp(run.dir + "/output");
    return run;
}

// Long enough for set-up and the first frames even under the sanitizers.
const std::string kSettle = "sleep 6 mousemove 200 200 sleep 0.5 ";

// isBackground matches all three channels exactly, so any tint in a corner pixel fails
// expectCornersAreBackground.
const Rgb kBackground{198, 199, 200};

bool isBackground(const Rgb& c) { return c.r == kBackground.r && c.g == kBackground.g && c.b == kBackground.b; }

// The surface is lit with a warm light (red above blue); the background and the shadow
// over it are cool (blue above red). So red above blue marks the form.
bool isForm(const Rgb& c) { return c.r > c.b; }

// top and left start at 2^30, and bottom and right at -1, so the first form pixel sets them;
// darkest and brightest start at opposite ends of 0..765 for the same reason.
struct FormStats {
    double centreX = 0, centreY = 0;
    int count = 0, top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    int darkest = 765, brightest = 0;
    double edgeMean = 0, innerMean = 0;
};

FormStats formStats(const Picture& p) {
    FormStats s;
    double edgeSum = 0, innerSum = 0;
    int edgeCount = 0, innerCount = 0;
    // The four-pixel margin keeps the four-pixel probes below inside the image.
    for (int y = 4; y < p.h - 4; ++y) {
        for (int x = 4; x < p.w - 4; ++x) {
            const Rgb& c = p.at(x, y);
            if (!isForm(c)) continue;
            ++s.count;
            s.centreX += x;
            s.centreY += y;
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.darkest = std::min(s.darkest, c.sum());
            s.brightest = std::max(s.brightest, c.sum());
            // A pixel two in from the form's border is neither edge nor inner: its direct
            // neighbours are form, but four pixels out is not.
            bool edge = !isForm(p.at(x - 1, y)) || !isForm(p.at(x + 1, y)) ||
                        !isForm(p.at(x, y - 1)) || !isForm(p.at(x, y + 1));
            bool inner = isForm(p.at(x - 4, y)) && isForm(p.at(x + 4, y)) &&
                         isForm(p.at(x, y - 4)) && isForm(p.at(x, y + 4));
            if (edge) { edgeSum += c.sum(); ++edgeCount; }
            if (inner) { innerSum += c.sum(); ++innerCount; }
        }
    }
    // With no form pixel the centre stays at (0, 0) instead of dividing by zero.
    if (s.count) {
        s.centreX /= s.count;
        s.centreY /= s.count;
    }
    s.edgeMean = edgeCount ? edgeSum / edgeCount : 0;
    s.innerMean = innerCount ? innerSum / innerCount : 0;
    return s;
}

void expectCornersAreBackground(const Picture& p) {
    // Checks the two outermost rows and columns at each corner, sixteen pixels in all.
    for (int y : {0, 1, p.h - 2, p.h - 1})
        for (int x : {0, 1, p.w - 2, p.w - 1})
            EXPECT_TRUE(isBackground(p.at(x, y))) << "corner pixel " << x << "," << y;
}

// The lit form in the middle, and a shadow that only darkens, mostly below and right of the form.
void expectLitShadowedForm(const Picture& p) {
    expectCornersAreBackground(p);
    FormStats f = formStats(p);
    // Stops when less than one percent of the screen is form, for example fewer than 10240 pixels
    // at 1280 x 800, because the bounds checked below would mean nothing then.
    ASSERT_GT(f.count, p.w * p.h / 100) << "no form on screen";
    int height = f.bottom - f.top + 1;
    // At 800 high, the form must span 161 to 639 rows, and it must straddle the vertical midline.
    EXPECT_GT(height, p.h / 5);
    EXPECT_LT(height, p.h * 4 / 5);
    EXPECT_LT(f.left, p.w / 2);
    EXPECT_GT(f.right, p.w / 2);
    EXPECT_GT(f.darkest, 0) << "pure black inside the form";
    EXPECT_GT(f.brightest - f.darkest, 150) << "the form is not shaded";
    EXPECT_GT(f.innerMean, f.edgeMean + 30) << "the form is not brightest where it faces the viewer";

    long darkX = 0, darkY = 0, dark = 0;
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const Rgb& c = p.at(x, y);
            // Every pixel that is not form, whether background or shadow, may only be darker than
            // the background in each channel; a single brighter channel anywhere ends the test.
            if (isForm(c)) continue;
            ASSERT_LE(c.r, kBackground.r) << x << "," << y;
            ASSERT_LE(c.g, kBackground.g) << x << "," << y;
            ASSERT_LE(c.b, kBackground.b) << x << "," << y;
            // The background's sum is 597, so a pixel counts as shadow below 567.
            if (c.sum() < kBackground.sum() - 30) {
                darkX += x;
                darkY += y;
                ++dark;
            }
        }
    }
    // More than 2000 shadow pixels are required before the centroid comparison carries any
    // meaning.
    ASSERT_GT(dark, 2000) << "no shadow";
    EXPECT_GT((double)darkX / dark, f.centreX) << "shadow not right of the form";
    EXPECT_GT((double)darkY / dark, f.centreY) << "shadow not below the form";
}

// Dark text pixels where the overlay line goes (the form never reaches that corner).
int overlayInk(const Picture& p) {
    int ink = 0;
    // Counts pixels in the box x 45..329, y 30..59 whose sum is under 497, which is 100 below the
    // background; the picture must be at least 330 wide and 60 tall.
    for (int y = 30; y < 60; ++y)
        for (int x = 45; x < 330; ++x) ink += p.at(x, y).sum() < kBackground.sum() - 100;
    return ink;
}

}  // namespace

TEST(RunContract, ScreenshotsKeysDragAndEscape) {
    // All three screenshots are taken before the drag, about three seconds apart, so any change
    // between the first and last comes from the piece's own motion. The drag and Escape only need
    // to end with status 0.
    PieceRun run = runPiece("1280x800",
                         kSettle + "key S sleep 1.5 key S sleep 1.5 key S sleep 1 "
                                   "mousedown 1 mousemove 600 200 sleep 0.3 mousemove 1000 200 sleep 0.5 "
                                   "mouseup 1 sleep 0.5");
    EXPECT_EQ(run.status, "0\n") << run.output;
    for (int n = 0; n < 3; ++n) {
        Picture p = readPng(run.png(n));
        EXPECT_EQ(p.w, 1280) << n;
        EXPECT_EQ(p.h, 800) << n;
    }
    EXPECT_FALSE(fileExists(run.png(3)));

    Picture first = readPng(run.png(0)), last = readPng(run.png(2));
    expectLitShadowedForm(first);
    int changed = 0;
    // Compares by channel sum, so a change of hue at equal brightness is not counted.
    for (size_t i = 0; i < first.px.size(); ++i) changed += first.px[i].sum() != last.px[i].sum();
    EXPECT_GT(changed, 1000) << "the form did not move between the screenshots";
}

TEST(RunContract, OverlayShowsWithFAndAMousePressHidesIt) {
    // F shows the overlay before the first screenshot; the click between the two S presses must
    // remove every trace of its ink.
    PieceRun run = runPiece("1280x800",
                         kSettle + "key F sleep 1 key S sleep 1 mousedown 1 mouseup 1 sleep 1 key S sleep 1");
    EXPECT_EQ(run.status, "0\n") << run.output;
    Picture shown = readPng(run.png(0)), hidden = readPng(run.png(1));
    EXPECT_GT(overlayInk(shown), 100);
    EXPECT_EQ(overlayInk(hidden), 0);
}

TEST(RunContract, FollowsALargerScreenFullScreen) {
    // Runs the same checks at 1920 x 1080, where the screenshots must take the larger screen's
    // size.
    PieceRun run = runPiece("1920x1080", kSettle + "key S sleep 1.5");
    EXPECT_EQ(run.status, "0\n") << run.output;
    Picture p = readPng(run.png(0));
    ASSERT_EQ(p.w, 1920);
    ASSERT_EQ(p.h, 1080);
    expectLitShadowedForm(p);
}

// Each case expects exit status 1 from the piece, the given one-line message somewhere in its
// output, and no AddressSanitizer or undefined-behaviour report.
TEST(RunContract, StopsWithOneLineWhenARecordingIsMissingOrShort) {
    struct Case { const char* what; const char* file; std::string text; std::string line; };
    const Case cases[] = {
        {"missing", nullptr, "",
         "veska: data/rwrist.bvh.txt: no hand recording loaded (the file is missing, unreadable or holds no joint hierarchy)\n"},
        {"short", "rwrist.bvh.txt", handBvh(5, 4, 500),
         "veska: data/rwrist.bvh.txt: joint \"wrist\" has 500 motion frames; the cycle needs 819\n"},
    };
    for (const Case& c : cases) {
        std::string dir = makeTempDir();
        writeHands(dir, slurp(VESKA_DATA_DIR "/lwrist.bvh.txt"), c.text);
        // In the missing case the right recording is removed after writing, so its absence is the
        // only bad input.
        if (!c.file) std::remove((dir + "/data/rwrist.bvh.txt").c_str());
        std::string cmd = "'" RUN_PIECE "' '" VESKA_EXE "' '" + dir + "' 1280x800";
        // Only the driver's own exit is asserted to be 0; the piece's exit status is read from the
        // status file.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(slurp(dir + "/status"), "1\n") << c.what;
        std::string output = slurp(dir + "/output");
        EXPECT_NE(output.find(c.line), std::string::npos) << c.what << ":\n" << output;
        EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    }
}

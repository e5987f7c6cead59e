/*
 * Support code for the application tests: temporary folders removed at exit, file writing,
 * synthetic BVH hands, a scoped working-directory change, one shared GLUT window, frames drawn by
 * hand and a fake clock. PieceTest::SetUp runs these in order: it opens the window, installs the
 * clock and zeroes it, writes both hand files and then calls the app's setup.
 */
#include "AppTestSupport.h"

#include <GL/freeglut.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "BvhSkeleton.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofTime.h"

namespace {

// The folders made for a test program's tests, removed when the program ends.
struct TempDirs {
    std::vector<std::string> paths;
    // Runs when the program ends; every folder is removed, and failures are ignored.
    ~TempDirs() {
        std::error_code ignored;
        for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
    }
};
TempDirs tempDirs;

}  // namespace

// mkdtemp replaces the XXXXXX in place, under TMPDIR or /tmp, and the folder is registered for
// removal at exit.
std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base ? base : "/tmp") + "/veska-app-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    tempDirs.paths.push_back(templ);
    return templ;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // The stream is checked after the write, so failing to open or to write throws.
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Each motion line carries 6 root values plus 3 for each joint, matching the channel counts. For 5
// fingers and 4 segments that is 6 + 60 = 66 values, and the finger x offsets run from -4 to 4.
std::string handBvh(int fingers, int segments, int motionFrames) {
    std::ostringstream s;
    s << "HIERARCHY\nROOT wrist\n{\n  OFFSET 0 0 0\n"
      << "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
    for (int f = 0; f < fingers; ++f) {
        for (int j = 0; j < segments; ++j) {
            s << "JOINT f" << f << "_" << j << "\n{\n  OFFSET " << (f - fingers / 2) * 2.0 << " "
              << (j == 0 ? 8.0 : 3.0) << " 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n";
        }
        s << "End Site\n{\n  OFFSET 0 2 0\n}\n";
        // Closes this finger's joints; the final brace after the loop closes the root.
        for (int j = 0; j < segments; ++j) s << "}\n";
    }
    s << "}\nMOTION\nFrames: " << motionFrames << "\nFrame Time: 0.0333333\n";
    for (int i = 0; i < motionFrames; ++i) {
        double t = i * 0.01;
        s << std::sin(t) << " " << std::cos(t) << " 0 " << 10 * std::sin(t) << " 0 0";
        for (int k = 0; k < fingers * segments; ++k) s << " " << 20 * std::sin(t + k) << " 5 0";
        s << "\n";
    }
    return s.str();
}

BvhSkeleton& loadSkeleton(const std::string& path) {
    // Holding pointers keeps each returned reference valid when the vector grows.
    static auto* kept = new std::vector<BvhSkeleton*>;  // never destroyed: stays reachable at exit
    kept->push_back(new BvhSkeleton(path));
    return *kept->back();
}

void writeHands(const std::string& dir, const std::string& left, const std::string& right) {
    // The mkdir result is ignored, so an existing data folder is reused.
    mkdir((dir + "/data").c_str(), 0755);
    writeFile(dir + "/data/lwrist.bvh.txt", left);
    writeFile(dir + "/data/rwrist.bvh.txt", right);
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char buf[4096];
    // If getcwd fails, the destructor goes back to "/".
    previous_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

ScopedCwd::~ScopedCwd() {
    // A destructor cannot throw, and the later tests would run in the wrong folder, so the process
    // stops.
    if (chdir(previous_.c_str()) != 0) std::abort();
}

void openTestWindow() {
    // One window per process; later calls return at once.
    static bool open = false;
    if (open) return;
    open = true;
    static ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 800, OF_WINDOW);
    glutDisplayFunc([] {});  // frames are drawn by hand; GLUT only needs a callback to map the window
    // Runs GLUT's events by hand for about 100 ms, so the window can map before the first test
    // draws.
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

void resizeTestWindow(int w, int h) {
    glutReshapeWindow(w, h);
    // Polls for up to about one second until GLUT reports the new size, and returns either way.
    for (int i = 0; i < 100 && (ofGetWidth() != w || ofGetHeight() != h); ++i) {
        glutMainLoopEvent();
        usleep(10000);
    }
}

void beginTestFrame() {
    // Repeats the display callback's steps before draw(), without its update, screenshots or frame
    // count.
    glViewport(0, 0, ofGetWidth(), ofGetHeight());
    ofClearToBackground();
    ofSetupScreen();
}

void drawTestFrame(testApp& app) {
    beginTestFrame();
    app.draw();
    glutSwapBuffers();
}

// State of the fake clock: the next value, the step added after each read, and the number of
// reads.
int testClockMillis = 0;
int testClockStep = 0;
int testClockReads = 0;

void useTestClock() {
    testClockReads = 0;
    testClockStep = 0;
    // A lambda without captures converts to the plain function pointer that ofSetElapsedTimeSource
    // takes. With millis 0 and step 16, reads return 0, 16, 32.
    ofSetElapsedTimeSource([] {
        ++testClockReads;
        int now = testClockMillis;
        testClockMillis += testClockStep;
        return now;
    });
}

void PieceTest::SetUp() {
    openTestWindow();
    useTestClock();
    // useTestClock resets the step and read count but not the time, so the time is set here.
    testClockMillis = 0;
    // Both hands get the same text: 5 fingers of 4 segments, 819 motion frames.
    writeHands(dir, handBvh(5, 4, 819), handBvh(5, 4, 819));
    app.setup();
}

#include "ofAppRunner.h"

#include "ofAppGlutWindow.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofTime.h"

#include <GL/freeglut.h>

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

ofAppGlutWindow::ofAppGlutWindow()
    : mode(OF_WINDOW), requestedWidth(0), requestedHeight(0), fullScreenDone(false) {}

namespace {

constexpr unsigned char escapeKey = 27;
constexpr int specialKeyOffset = 256;  // GLUT special-key codes arrive above the 0..255 characters

// Everything the run loop keeps between callbacks.
struct RunLoop {
    ofAppGlutWindow* window = nullptr;
    ofBaseApp* app = nullptr;
    int frameNum = 0;           // finished display callbacks
    int lastButton = 0;         // button of the latest button event, for drags
    float frameRate = 0;        // smoothed frames per second
    std::chrono::steady_clock::time_point lastFrame;
};
RunLoop loop_;

void onExit() {
    if (!loop_.app) return;
    ofBaseApp* app = loop_.app;
    loop_.app = nullptr;
    app->exit();
    delete app;
}

void measureFrameRate() {
    auto now = std::chrono::steady_clock::now();
    if (loop_.frameNum > 0) {
        double dt = std::chrono::duration<double>(now - loop_.lastFrame).count();
        if (dt > 0) loop_.frameRate = (float)(loop_.frameRate * 0.9 + (1.0 / dt) * 0.1);
    }
    loop_.lastFrame = now;
}

void onDisplay() {
    if (loop_.window->mode == OF_FULLSCREEN && !loop_.window->fullScreenDone) {
        glutFullScreen();
        loop_.window->fullScreenDone = true;
    }
    int w = ofGetWidth(), h = ofGetHeight();
    glViewport(0, 0, w, h > 0 ? h : 1);
    ofClearToBackground();
    ofSetupScreen();
    loop_.app->draw();
    ofTakeRequestedScreenshots();  // the back buffer holds this frame only until the swap
    glutSwapBuffers();
    measureFrameRate();
    loop_.frameNum++;
}

void onIdle() {
    loop_.app->update();
    glutPostRedisplay();
}

// Mouse events before the first finished frame are dropped whole: no position is
// stored and no handler runs.
bool mouseLive() { return loop_.frameNum > 0; }

void storeMouse(int x, int y) {
    loop_.app->mouseX = x;
    loop_.app->mouseY = y;
}

void onMouseButton(int button, int state, int x, int y) {
    if (!mouseLive()) return;
    storeMouse(x, y);
    loop_.lastButton = button;
    if (state == GLUT_DOWN) {
        loop_.app->mousePressed(x, y, button);
    } else {
        loop_.app->mouseReleased(x, y, button);
        loop_.app->mouseReleased();
    }
}

void onMotion(int x, int y) {
    if (!mouseLive()) return;
    storeMouse(x, y);
    loop_.app->mouseDragged(x, y, loop_.lastButton);
}

void onPassiveMotion(int x, int y) {
    if (!mouseLive()) return;
    storeMouse(x, y);
    loop_.app->mouseMoved(x, y);
}

void onKeyDown(unsigned char key, int, int) {
    loop_.app->keyPressed(key);
    if (key != escapeKey) return;
    // A screenshot asked for just before Escape, in the same batch of events, would
    // otherwise be lost: draw the frame that takes it first.
    if (ofScreenshotsRequested()) onDisplay();
    std::exit(0);
}

void onKeyUp(unsigned char key, int, int) { loop_.app->keyReleased(key); }
void onSpecialDown(int key, int, int) { loop_.app->keyPressed(key + specialKeyOffset); }
void onSpecialUp(int key, int, int) { loop_.app->keyReleased(key + specialKeyOffset); }
void onReshape(int w, int h) { loop_.app->windowResized(w, h); }

void installCallbacks() {
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutMouseFunc(onMouseButton);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutKeyboardFunc(onKeyDown);
    glutKeyboardUpFunc(onKeyUp);
    glutSpecialFunc(onSpecialDown);
    glutSpecialUpFunc(onSpecialUp);
    glutReshapeFunc(onReshape);
}

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its driver when the display closes at exit, before LeakSanitizer
// reports; the driver's own allocations then show as "<unknown module>" and the
// suppressions for it (tests/lsan.supp) cannot match. A sanitizer build therefore
// pins every library loaded so far, the driver among them, until the process ends.
int collectLibrary(dl_phdr_info* info, size_t, void* names) {
    if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    return 0;
}
void keepLibrariesLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(collectLibrary, &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keepLibrariesLoaded() {}
#endif

}  // namespace

void ofSetupOpenGL(ofAppGlutWindow* window, int w, int h, int screenMode) {
    static int argc = 1;
    static char name[] = "veska";
    static char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);

    window->mode = screenMode;
    window->requestedWidth = w;
    window->requestedHeight = h;
    window->fullScreenDone = false;
    loop_.window = window;

    if (screenMode == OF_GAME_MODE) {
        char modeString[32];
        std::snprintf(modeString, sizeof modeString, "%dx%d:24", w, h);
        glutGameModeString(modeString);
        glutEnterGameMode();
    } else {
        glutInitWindowSize(w, h);
        glutCreateWindow("");
    }
    ofSetDrawingDefaults();
    keepLibrariesLoaded();
}

void ofRunApp(ofBaseApp* app) {
    loop_.app = app;
    app->mouseX = 0;
    app->mouseY = 0;
    std::atexit(onExit);
    installCallbacks();
    ofResetElapsedTimeCounter();
    app->setup();
    app->update();
    glutMainLoop();
    std::exit(0);  // glutMainLoop only comes back if GLUT is told to leave it
}

int ofGetWidth() { return glutGet(GLUT_WINDOW_WIDTH); }
int ofGetHeight() { return glutGet(GLUT_WINDOW_HEIGHT); }
int ofGetScreenWidth() { return glutGet(GLUT_SCREEN_WIDTH); }
int ofGetScreenHeight() { return glutGet(GLUT_SCREEN_HEIGHT); }
int ofGetFrameNum() { return loop_.frameNum; }
float ofGetFrameRate() { return loop_.frameRate; }
void ofSetWindowTitle(const std::string& title) { glutSetWindowTitle(title.c_str()); }

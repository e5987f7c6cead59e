// A small application for the run-contract test: it draws a fixed asymmetric
// pattern and logs every handler call it receives, one line each, to stdout.
//
// Pattern, in the screen set-up's pixels (origin top left, y down), over the
// background (10, 20, 30):
//   red   (255, 0, 0)  rectangle (0, 0)-(200, 100): the top-left corner
//   green (0, 255, 0)  rectangle (0, h - 50)-(w / 2, h): the left half of the bottom edge
//   frame patch        rectangle (w - 60, 300)-(w - 10, 350) in the colour
//                      (n & 255, (n >> 8) & 255, (n >> 16) & 255), n the frame number
//
// Keys: S saves a frame; U saves into a folder that does not exist; W sleeps 300 ms in
// the handler, so that the keys typed after it arrive in one batch of events.
// Set-up prints "setup" and then waits for a line on stdin, so the driver can send
// input before the first frame. Draws are logged for the first two frames, at every
// new size, and for the frame after one in which a key arrived: that line tells that
// the frame the key was followed by has been taken and shown. A draw after Escape is
// logged too, so that the driver sees whether a frame was drawn before the exit.
#include "ofMain.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

void rectangle(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

class RunTestApp : public ofBaseApp {
public:
    ~RunTestApp() override { say("destroyed"); }

    void setup() override {
        ofBackground(10, 20, 30);
        ofSetWindowTitle("run-test-app");
        // A round trip to the X server, so the window exists there before the driver
        // sends input toward it.
        glutGet(GLUT_WINDOW_X);
        say("setup frame %d mouse %d %d", ofGetFrameNum(), mouseX, mouseY);
        std::string line;
        std::getline(std::cin, line);
    }

    void update() override {
        if (updates++ == 0) say("update frame %d", ofGetFrameNum());
    }

    void draw() override {
        int w = ofGetWidth(), h = ofGetHeight();
        int n = ofGetFrameNum();
        if (n < 2 || w != lastW || h != lastH || n == lastKeyFrame + 1)
            say("draw frame %d size %d %d mouse %d %d", n, w, h, mouseX, mouseY);
        if (escaped) say("draw after Escape frame %d", n);
        lastW = w;
        lastH = h;
        ofSetColor(0xff0000);
        rectangle(0, 0, 200, 100);
        ofSetColor(0x00ff00);
        rectangle(0, h - 50, w / 2, h);
        glColor3ub((GLubyte)(n & 255), (GLubyte)((n >> 8) & 255), (GLubyte)((n >> 16) & 255));
        rectangle(w - 60, 300, w - 10, 350);
    }

    void exit() override { say("exit"); }
    void windowResized(int w, int h) override { say("resized %d %d", w, h); }

    void keyPressed(int key) override {
        say("keyPressed %d frame %d", key, ofGetFrameNum());
        lastKeyFrame = ofGetFrameNum();
        if (key == 'S') ofSaveFrame();
        if (key == 'U') ofSaveScreen("missing/shot.png");
        if (key == 'W') usleep(300000);
        if (key == 27) escaped = true;
    }
    void keyReleased(int key) override { say("keyReleased %d", key); }

    void mouseMoved(int x, int y) override { say("moved %d %d mouse %d %d", x, y, mouseX, mouseY); }
    void mouseDragged(int x, int y, int b) override { say("dragged %d %d %d mouse %d %d", x, y, b, mouseX, mouseY); }
    void mousePressed(int x, int y, int b) override {
        say("pressed %d %d %d mouse %d %d frame %d", x, y, b, mouseX, mouseY, ofGetFrameNum());
    }
    void mouseReleased(int x, int y, int b) override { say("released %d %d %d mouse %d %d", x, y, b, mouseX, mouseY); }
    void mouseReleased() override { say("released()"); }

private:
    int updates = 0;
    int lastW = 0, lastH = 0;
    int lastKeyFrame = -2;
    bool escaped = false;
};

}  // namespace

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 800, OF_FULLSCREEN);
    ofRunApp(new RunTestApp);
    return 0;
}

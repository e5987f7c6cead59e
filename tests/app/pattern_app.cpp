// A known picture for the screenshot orientation test: red top-left quarter, blue
// bottom-right quarter, black elsewhere, drawn in the screen set-up's pixels (y down).
#include <GL/gl.h>

#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofImage.h"

namespace {

class PatternApp : public ofBaseApp {
public:
    void setup() override {
        ofSetWindowTitle("VESKA");
        ofBackground(0, 0, 0);
    }
    void draw() override {
        float w = (float)ofGetWidth(), h = (float)ofGetHeight();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glColor3f(1, 0, 0);
        glRectf(0, 0, w / 2, h / 2);
        glColor3f(0, 0, 1);
        glRectf(w / 2, h / 2, w, h);
    }
    void keyPressed(int key) override {
        if (key == 'S') ofSaveFrame();
    }
};

}  // namespace

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 800, OF_FULLSCREEN);
    ofRunApp(new PatternApp());
    return 0;
}

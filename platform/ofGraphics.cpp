#include "ofGraphics.h"

#include "ofAppRunner.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>

namespace {

constexpr double fieldOfViewDeg = 60.0;
constexpr double pi = 3.14159265358979323846;

struct Background {
    float r = 200 / 255.0f, g = 200 / 255.0f, b = 200 / 255.0f;
};
Background background_;

}  // namespace

void ofBackground(int r, int g, int b) {
    background_.r = r / 255.0f;
    background_.g = g / 255.0f;
    background_.b = b / 255.0f;
}

void ofSetColor(int hexColor) {
    int r = (hexColor >> 16) & 0xff, g = (hexColor >> 8) & 0xff, b = hexColor & 0xff;
    glColor4f(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    // The raster position goes through the current matrices, so (x, y) are in the
    // screen set-up's pixels; the colour is latched from the current colour here.
    glRasterPos2f(x, y);
    for (char c : text) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, (unsigned char)c);
}

void ofSetupScreen() {
    double w = ofGetWidth(), h = ofGetHeight();
    double halfFov = fieldOfViewDeg * 0.5 * pi / 180.0;
    double d = (h / 2) / std::tan(halfFov);
    double aspect = h > 0 ? w / h : 1.0;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfViewDeg, aspect, d / 10, d * 10);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(w / 2, h / 2, d, w / 2, h / 2, 0, 0, 1, 0);
    // Mirror y so the origin is the top-left corner and y grows downward.
    glScalef(1, -1, 1);
    glTranslatef(0, (float)-h, 0);
}

void ofClearToBackground() {
    glClearColor(background_.r, background_.g, background_.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofSetDrawingDefaults() {
    background_ = Background();
    glColor4f(1, 1, 1, 1);
}

#include "testApp.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BvhJoint.h"
#include "BvhSkeleton.h"
#include "CubeTables.h"
#include "MetaballField.h"
#include "RecordingCheck.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

constexpr int kJointSlots = 42;  // jointPos entries; also the most joints the walk may visit
constexpr int kGridSize = 120;

// Pointer smoothing: 0.19999999f is 1 - 0.8f in single precision, so the weights sum to 1.
constexpr float kMouseKeep = 0.8f;
constexpr float kMouseFollow = 0.19999999f;
static_assert(kMouseFollow == 1.0f - kMouseKeep, "smoothing weights must sum to exactly 1");

// Blend factor tables of setBlendMode: source factors 0..8, destination factors 0..7.
constexpr GLenum kSourceFactors[] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
};
constexpr GLenum kDestinationFactors[] = {
    GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
};

// Lit state. The light is directional, pointing into the screen in eye coordinates.
constexpr GLfloat kTwoSided[] = {1.0f};
constexpr GLfloat kShininess[] = {0.0f};
constexpr GLfloat kLightPosition[] = {0.0f, 0.0f, -100.0f, 0.0f};
constexpr GLfloat kLightDiffuse[] = {1.0f, 0.99f, 0.98f, 1.0f};
constexpr GLfloat kLightSpecular[] = {0.1f, 0.1f, 0.1f, 1.0f};
constexpr GLfloat kLightAmbient[] = {0.45f, 0.43f, 0.44f, 1.0f};

constexpr int kBlurAperture = 21;

}  // namespace

float followWeight(int frameIndex, int cycleLength) {
    float p = (float)(0.5f * std::cos((double)frameIndex / cycleLength * 6.283185307179586) + 0.5f);
    float q = (float)(p * 0.95 + 0.05);
    return (float)std::pow((double)q, 4.0);
}

ShadowQuadPlacement shadowQuadPlacement(int screenW, int screenH, int smallW, int smallH) {
    return {(float)(screenW * 0.53), (float)(screenH * 0.73), (float)(-smallW / 2), (float)(smallH / 2)};
}

void testApp::setup() {
    frameIndex = 0;
    cycleCounter = 0;
    fps = 0;
    lastTime = 0;
    text = new char[64];
    showInfo = false;
    dragging = false;
    smoothMouseX = (float)(ofGetScreenWidth() / 2);
    rotationY = 0;

    // Every shadow buffer is sized from the screen, which the window covers once it is full screen.
    screenW = ofGetScreenWidth();
    screenH = ofGetScreenHeight();
    stepX = 8;
    stepY = 8;
    depthSize = screenW * screenH;
    smallW = screenW / 8;
    smallH = screenH / 8;
    smallSize = smallW * smallH;
    shadowTex.allocate(smallW, smallH, GL_LUMINANCE_ALPHA);
    depthBuffer = new float[depthSize];
    for (int i = 0; i < depthSize; ++i) depthBuffer[i] = 0;
    mask = new unsigned char[smallSize];
    lumAlpha = new unsigned char[2 * smallSize];
    for (int i = 0; i < smallSize; ++i) {
        mask[i] = 255;
        lumAlpha[i] = 255;
        lumAlpha[smallSize + i] = 255;
    }
    shadowImg.allocate(smallW, smallH);

    glutSetCursor(GLUT_CURSOR_NONE);
    ofSetWindowTitle("VESKA");
    ofBackground(198, 199, 200);

    matAmbient = new float[4];
    matDiffuse = new float[4];
    matSpecular = new float[4];
    for (int i = 0; i < 4; ++i) matAmbient[i] = matDiffuse[i] = matSpecular[i] = 1.0f;

    std::string leftPath = ofToDataPath("lwrist.bvh.txt", false);
    std::string rightPath = ofToDataPath("rwrist.bvh.txt", false);
    leftHand = new BvhSkeleton(leftPath);
    rightHand = new BvhSkeleton(rightPath);

    cycleLength = 819;
    pointCount = 42;
    ballCount = 42;
    jointCount = 0;

    // The walk indexes every visited joint at frames 1 to cycleLength and writes one
    // slot per visited joint: a recording that breaks either stops the piece here.
    std::string fault = recordingFault(*leftHand, leftPath, *rightHand, rightPath, kJointSlots, cycleLength);
    if (!fault.empty()) {
        std::fprintf(stderr, "veska: %s\n", fault.c_str());
        std::exit(1);
    }

    jointPos = new ofPoint[kJointSlots];
    ballPos = new ofPoint[ballCount];
    strength = new float[ballCount];
    jointDepth = new int[ballCount];
    for (int i = 0; i < ballCount; ++i) {
        jointPos[i] = ofPoint(0.5f, 0.5f, 0.5f);
        ballPos[i] = ofPoint(0, 0, 0);
        strength[i] = 1.0f;
        jointDepth[i] = 0;
    }

    blobs = new MetaballField(ballCount);
    blobs->setGridSize(kGridSize);
    buildNeighbourTable();

    rootMatrix.setIdentity();
    matrixStack.reserve(64);  // deeper than any hand: the walk never grows it per frame
    matrixStack.push_back(rootMatrix);

    centre = ofPoint(0, 0, 0);
    scale = 1.0f / 120.0f;
    cycleCompleted = false;
}

void testApp::update() {
    cycleCounter = (cycleCounter + 1) % cycleLength;
    frameIndex = cycleCounter + 1;
    if (cycleCounter == 0) cycleCompleted = true;

    float t = ofGetElapsedTimef();
    double dt = (double)t - lastTime;
    if (dt > 0) fps = (float)(fps * 0.9 + (1.0 / dt) * 0.1);
    lastTime = t;

    smoothMouseX = (float)((double)smoothMouseX * kMouseKeep + (double)mouseX * kMouseFollow);

    if (dragging) {
        double target = (smoothMouseX - ofGetScreenWidth() * 0.5) * 0.25f;
        rotationY = (float)(target * 0.5 + rotationY * 0.5);
    } else {
        rotationY = (float)(rotationY * 0.99);
    }
}

void testApp::keyPressed(int key) {
    switch (key & 0xFF) {
        case 'F': showInfo = !showInfo; break;
        case 'S': ofSaveFrame();        break;
        default:                        break;
    }
}

void testApp::keyReleased(int) {}
void testApp::mouseMoved(int, int) { dragging = false; }
void testApp::mouseDragged(int, int, int) { dragging = true; }
void testApp::mousePressed(int, int, int) {
    dragging = true;
    showInfo = false;
}
void testApp::mouseReleased(int, int, int) { dragging = false; }

void testApp::draw() {
    walkSkeletons();
    steerBalls();
    renderSurface();
    drawShadow();
    drawOverlay();
}

void testApp::collectJointPositions(BvhJoint& joint, int depth) {
    const Matrix4& parent = matrixStack.back();
    Matrix4 m = parent * joint.frames[0];
    const Matrix4& frame = joint.frames[frameIndex];
    m.translate(frame.m[12], frame.m[13], frame.m[14]);
    m.multiplyRotation(frame);
    matrixStack.push_back(m);

    jointPos[jointCount].x = m.m[12];
    jointPos[jointCount].y = m.m[13];
    jointPos[jointCount].z = m.m[14];
    jointDepth[jointCount] = depth;
    ++jointCount;

    for (BvhJoint* child : joint.children)
        if (!child->children.empty()) collectJointPositions(*child, depth + 1);

    matrixStack.pop_back();
}

void testApp::walkSkeletons() {
    jointCount = 0;
    collectJointPositions(*leftHand->root, 0);
    collectJointPositions(*rightHand->root, 0);
}

void testApp::steerBalls() {
    // The centre is an exponential average over the first cycle, then stays put.
    if (!cycleCompleted) {
        for (int i = 0; i < pointCount; ++i) {
            centre.x = (float)(0.999 * centre.x + 0.001 * jointPos[i].x);
            centre.y = (float)(0.999 * centre.y + 0.001 * jointPos[i].y);
            centre.z = (float)(0.999 * centre.z + 0.001 * jointPos[i].z);
        }
    }

    float a = followWeight(frameIndex, cycleLength);
    float b = (float)(1.0f - a);

    for (int i = 0; i < pointCount; ++i) {
        float tx = (float)(((double)jointPos[i].x - centre.x) * scale);
        float ty = (float)(((double)jointPos[i].y - centre.y) * scale);
        float tz = (float)(((double)jointPos[i].z - centre.z) * scale);
        ballPos[i].x = (float)((double)a * ballPos[i].x + (double)b * tx);
        ballPos[i].y = (float)((double)a * ballPos[i].y + (double)b * ty);
        ballPos[i].z = (float)((double)a * ballPos[i].z + (double)b * tz);

        // Two waves: a slow one common to all balls, a fast one lagging a radian per depth.
        int m1 = ofGetElapsedTimeMillis();
        float s1 = (float)(0.035 * std::sin(m1 / (double)4000.0f));
        int m2 = ofGetElapsedTimeMillis();
        float s2 = (float)(0.01 * std::sin(m2 / (double)1300.0f - jointDepth[i]));
        strength[i] = (float)(((double)s1 + 0.147f) + s2);
    }
}

void testApp::renderSurface() {
    blobs->setBalls(ballCount, ballPos, strength);
    beginLitState();

    glPushMatrix();
        float w = (float)ofGetWidth();
        float h = (float)ofGetHeight();
        glTranslatef(0.5f * w, 0.5f * h, 0);
        float s = (float)(0.75f * (w > h ? h : w));
        glScalef(s, s, s);
        glRotatef(rotationY, 0, 1, 0);
        int m3 = ofGetElapsedTimeMillis();
        glRotatef((float)(40.0f * std::sin(m3 / (double)65432.0f)), 0, 1, 0);
        int m4 = ofGetElapsedTimeMillis();
        glRotatef((float)(30.0f * std::sin(m4 / (double)40000.0f)), 0, 0, 1);
        blobs->render();
    glPopMatrix();
}

void testApp::beginLitState() {
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glPolygonMode(GL_BACK, GL_FILL);
    // The screen set-up mirrors y, so the outer side facing the viewer winds clockwise:
    // culling front faces keeps it, and two-sided lighting lights it with the normal turned.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glShadeModel(GL_SMOOTH);
    glColor3f(0.5f, 0.5f, 0.5f);
    glLightModelfv(GL_LIGHT_MODEL_TWO_SIDE, kTwoSided);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, matAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, matDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, matSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, kShininess);
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
}

void testApp::setBlendMode(int srcIndex, int dstIndex) {
    glEnable(GL_BLEND);
    glBlendFunc(kSourceFactors[srcIndex], kDestinationFactors[dstIndex]);
}

void testApp::drawShadow() {
    // Every attribute group the stages change is saved here and restored below, so the
    // lit state holds again for the overlay.
    glPushAttrib(shadowAttributes);
        beginShadowPass();
        sampleShadowMask();
        blurShadowMask();
        drawShadowQuad();
    glPopAttrib();
}

void testApp::beginShadowPass() {
    glColor4f(0.0f, 0.002f, 0.005f, 0.17f);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    readDepth();
    setBlendMode(1, 5);
}

void testApp::readDepth() {
    // The surface is all this frame has drawn, so any depth below the cleared 1.0 is the form.
    // Only the window's own pixels have a depth: until the window covers the screen the
    // read takes the window's rectangle, rows still screenW apart, and the rest of the
    // screen reads as empty so that it casts no shadow.
    int w = std::min(ofGetWidth(), screenW);
    int h = std::min(ofGetHeight(), screenH);
    if (w < screenW || h < screenH) {
        for (int y = 0; y < screenH; ++y) {
            float* row = depthBuffer + (size_t)y * screenW;
            std::fill(row + (y < h ? w : 0), row + screenW, 1.0f);
        }
    }
    if (w <= 0 || h <= 0) return;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ROW_LENGTH, screenW);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depthBuffer);
    glPopClientAttrib();
}

void testApp::sampleShadowMask() {
    int k = 0;
    for (int y = 0; y < smallH; ++y) {
        for (int x = 0; x < smallW; ++x) {
            float d = depthBuffer[(y * stepY) * screenW + x * stepX];
            mask[k++] = d < 1.0f ? 255 : 0;  // a NaN depth counts as empty
        }
    }
}

void testApp::blurShadowMask() {
    shadowImg.setFromPixels(mask, smallW, smallH);
    shadowImg.blurGaussian(kBlurAperture);
    const unsigned char* p = shadowImg.getPixels();
    for (int j = 0; j < smallSize; ++j) {
        lumAlpha[2 * j] = p[j];
        lumAlpha[2 * j + 1] = p[j];
    }
    shadowTex.loadData(lumAlpha, smallW, smallH, GL_LUMINANCE_ALPHA);
}

void testApp::drawShadowQuad() {
    // A floor behind the form, right of and below the centre, tilted 60 degrees; the
    // negative height lays the bottom-up read-back upright.
    ShadowQuadPlacement at = shadowQuadPlacement(screenW, screenH, smallW, smallH);
    glPushMatrix();
        glTranslatef(0, 0, -200.0f);
        glTranslatef(at.centreX, at.centreY, 0);
        glScalef(12.0f, 12.0f, 1.0f);
        glRotatef(60.0f, 1, 0, 0);
        glTranslatef(at.shiftX, at.shiftY, 0);
        shadowTex.draw(0, 0, (float)smallW, (float)-smallH);
    glPopMatrix();
}

void testApp::drawOverlay() {
    if (!showInfo) return;
    ofSetColor(0x330000);
    std::snprintf(text, 64, "FPS: %f   Counter: %d", (double)fps, frameIndex);
    ofDrawBitmapString(text, 50.0f, 50.0f);
}

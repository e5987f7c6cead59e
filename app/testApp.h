#pragma once
// testApp: the piece. Two hand recordings steer 42 metaballs; their lit surface turns in
// the window centre above a blurred drop shadow made from the depth buffer.
//
// The platform run loop drives it on one thread: setup() once, update() once, then per
// frame update() and draw(), with the key and mouse handlers between frames.
// Units: joint positions in the recordings' units, ball positions in field units (the
// cube [-1, 1]^3), screen in pixels, lastTime in seconds, rotationY in degrees.
// Everything setup() allocates lives until the process ends; the frame only reuses it.
// Shadow buffers (depthBuffer, mask, lumAlpha) hold rows bottom-up, as OpenGL reads back.
#include <vector>

#include "Matrix4.h"
#include "ofBaseApp.h"
#include "ofPoint.h"
#include "ofTexture.h"
#include "ofxCvGrayscaleImage.h"

class BvhJoint;
class BvhSkeleton;
class MetaballField;

class testApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;

    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;

    // Forward kinematics of joint's subtree at frameIndex: appends the world position and
    // depth of joint and of every descendant that has children to jointPos/jointDepth.
    // The top of matrixStack places joint's parent; the stack is left as found.
    void collectJointPositions(BvhJoint& joint, int depth);
    // The OpenGL state the surface render relies on (culling, two-sided lighting, light 0).
    void beginLitState();
    // glEnable(GL_BLEND) and glBlendFunc(source table[srcIndex], destination table[dstIndex]);
    // srcIndex in 0..8, dstIndex in 0..7.
    void setBlendMode(int srcIndex, int dstIndex);

    // The stages of draw(), in frame order.
    void walkSkeletons();      // both hands into jointPos/jointDepth, left first
    void steerBalls();         // centre, follow weight, ball positions and strengths
    void renderSurface();      // hand-over to the field, lit state, transformed render
    void drawShadow();         // the shadow stages below between saving and restoring the attributes
    void drawOverlay();        // frame rate and frame index when showInfo

    // The attribute groups drawShadow() saves: the twenty groups from GL_CURRENT_BIT to
    // GL_SCISSOR_BIT. This header's GL_ALL_ATTRIB_BITS is 0xFFFFFFFF, which takes in later
    // groups (multisample) as well.
    static constexpr GLbitfield shadowAttributes = 0x000FFFFF;
    // The stages of drawShadow(), in order. They change attributes without saving them:
    // only drawShadow() calls them in the frame (and the frame benchmark, between the
    // same save and restore, to time them apart).
    void beginShadowPass();    // shadow colour and switches, readDepth(), blending
    void readDepth();          // the window's depth into depthBuffer; the screen beyond it 1.0
    void sampleShadowMask();   // depthBuffer sampled every 8th pixel into mask (255 covered)
    void blurShadowMask();     // mask blurred into lumAlpha and uploaded to shadowTex
    void drawShadowQuad();     // the tilted shadow quad

    int frameIndex = 0;
    int cycleCounter = 0;
    float lastTime = 0;
    float fps = 0;
    bool showInfo = false;
    bool dragging = false;
    float smoothMouseX = 0;
    float rotationY = 0;
    char* text = nullptr;
    MetaballField* blobs = nullptr;
    ofPoint* jointPos = nullptr;
    ofPoint* ballPos = nullptr;
    float* strength = nullptr;
    int* jointDepth = nullptr;
    int ballCount = 0;
    int pointCount = 0;
    BvhSkeleton* leftHand = nullptr;
    BvhSkeleton* rightHand = nullptr;
    int jointCount = 0;
    Matrix4 rootMatrix;                 // all zeros until setup() makes it the identity
    std::vector<Matrix4> matrixStack;   // back() is the top; rootMatrix stays at the bottom
    ofPoint centre;
    float scale = 0;
    bool cycleCompleted = false;
    int cycleLength = 0;
    float* depthBuffer = nullptr;
    int depthSize = 0;
    int screenW = 0;
    int screenH = 0;
    ofTexture shadowTex;
    ofxCvGrayscaleImage shadowImg;
    int stepX = 0;
    int stepY = 0;
    unsigned char* mask = nullptr;
    unsigned char* lumAlpha = nullptr;
    int smallSize = 0;
    int smallW = 0;
    int smallH = 0;
    float* matAmbient = nullptr;
    float* matDiffuse = nullptr;
    float* matSpecular = nullptr;
};

// The follow weight a of the ball easing at frameIndex of a cycle of cycleLength frames:
// 1 at the seam (the balls stand still), least at mid-cycle. b = 1 - a.
float followWeight(int frameIndex, int cycleLength);

// Where the shadow quad goes for a screen of screenW x screenH pixels sampled into
// smallW x smallH: its centre in the screen set-up's pixels, and the centring shift
// applied in the quad's own frame before the texture draw.
struct ShadowQuadPlacement {
    float centreX, centreY;
    float shiftX, shiftY;
};
ShadowQuadPlacement shadowQuadPlacement(int screenW, int screenH, int smallW, int smallH);

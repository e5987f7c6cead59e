#pragma once
// Drawing helpers of the platform layer over OpenGL 1.x.
#include <string>

// The colour the display callback clears to before each draw: r, g, b in 0..255, alpha 1.
void ofBackground(int r, int g, int b);
// Current colour from 0xRRGGBB, alpha 1.
void ofSetColor(int hexColor);
// GLUT's 8x13 bitmap font, from the raster position (x, y) in screen pixels.
void ofDrawBitmapString(const std::string& text, float x, float y);
// The screen set-up the display callback makes before draw(): 60-degree perspective,
// eye on the window centre at d = (h/2)/tan 30 degrees, near d/10, far 10 d, then
// scale (1, -1, 1) and translate (0, -h, 0): one unit a pixel on z = 0, origin top left.
void ofSetupScreen();

// Run-loop side: the display callback clears colour and depth with this before the
// screen set-up (colour to the background, alpha 1; depth to 1).
void ofClearToBackground();
// The window set-up call's drawing defaults: background (200, 200, 200), colour white.
void ofSetDrawingDefaults();

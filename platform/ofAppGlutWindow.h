#pragma once
// ofAppGlutWindow: the GLUT window the run loop draws into. main() makes one as a
// local object and hands it to ofSetupOpenGL; the run loop keeps a pointer to it.

class ofAppGlutWindow {
public:
    ofAppGlutWindow();
    // ... window state (mode, size, first-frame flag) is the platform layer's own.
};

#pragma once
// ofAppGlutWindow: the GLUT window the run loop draws into. main() makes one as a
// local object and hands it to ofSetupOpenGL; the run loop keeps a pointer to it.
// Sizes are in window pixels; mode is an ofWindowMode value (0 window, 1 full
// screen at the first frame, 2 GLUT game mode).

class ofAppGlutWindow {
public:
    ofAppGlutWindow();

    int mode;            // as handed to ofSetupOpenGL
    int requestedWidth;  // size the window was created with
    int requestedHeight;
    bool fullScreenDone; // the first display callback has switched to full screen
};

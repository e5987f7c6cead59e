/*
 * Opens a 1280x800 full-screen GLUT window, then runs testApp in the platform run loop.
 */
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "testApp.h"

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1280, 800, OF_FULLSCREEN);
    ofRunApp(new testApp());
    return 0;
}

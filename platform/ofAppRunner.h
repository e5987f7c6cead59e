#pragma once
// The run loop over GLUT, and the window and screen queries.
#include <string>

class ofAppGlutWindow;
class ofBaseApp;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// Initialises GLUT (GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH) and creates a
// w x h window with an empty title. OF_FULLSCREEN turns it full screen at the first frame.
void ofSetupOpenGL(ofAppGlutWindow* window, int w, int h, int screenMode);

// Takes ownership of app, installs the GLUT callbacks, starts the clock, calls
// setup() and update() once and enters the GLUT main loop. Never returns.
void ofRunApp(ofBaseApp* app);

int ofGetWidth();         // window width in pixels
int ofGetHeight();        // window height in pixels
int ofGetScreenWidth();   // glutGet(GLUT_SCREEN_WIDTH)
int ofGetScreenHeight();  // glutGet(GLUT_SCREEN_HEIGHT)
int ofGetFrameNum();      // finished display callbacks
float ofGetFrameRate();   // frames per second: each frame moves it a tenth toward 1 / frame time
void ofSetWindowTitle(const std::string& title);

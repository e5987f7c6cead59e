#pragma once
// A hidden GLUT window with a current OpenGL context, for tests that talk to real
// OpenGL (Mesa under Xvfb in the test command).
//
// Mesa unloads its driver at exit before LeakSanitizer looks, which leaves the
// driver's own allocations without a module name to suppress; the driver is kept
// loaded so tests/lsan.supp can name it.

// Returns the GLUT window id.
int createHiddenGlWindow(int* argc, char** argv, int width = 16, int height = 16);

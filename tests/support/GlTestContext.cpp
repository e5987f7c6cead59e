#include "GlTestContext.h"

#include <GL/freeglut.h>
#include <dlfcn.h>

void createHiddenGlWindow(int* argc, char** argv, int width, int height) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow("test");
    glutHideWindow();
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

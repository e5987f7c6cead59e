/*
 * Creates a hidden, double-buffered GLUT window of the given size and pins every loaded Mesa
 * driver library so it stays loaded until the process ends.
 */
#include "GlTestContext.h"

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

// Pins every loaded Mesa driver (*_dri.so) until the process ends.
void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // RTLD_NOLOAD only takes another reference on a library already loaded, and
            // RTLD_NODELETE keeps it from ever being unloaded.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Returning 0 lets dl_iterate_phdr go on to every loaded object.
            return 0;
        },
        nullptr);
}

}  // namespace

int createHiddenGlWindow(int* argc, char** argv, int width, int height) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    const int window = glutCreateWindow("test");
    glutHideWindow();
    // Runs after the window exists, so that the driver its context loaded is among those pinned.
    keepGlDriversLoaded();
    return window;
}

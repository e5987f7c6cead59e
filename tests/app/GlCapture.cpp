/*
 * Defines glBegin, glPushAttrib and glReadPixels ahead of libGL. Each records what it was handed
 * into the shared glCapture, then passes the call on to the libGL definition. Tests call
 * resetGlCapture() before the calls they inspect.
 */
#include "GlCapture.h"

#include <dlfcn.h>

#include <cstdlib>

GlCapture glCapture;

void resetGlCapture() { glCapture = GlCapture(); }

namespace {

// The libGL definition behind ours.
template <typename Fn>
Fn next(const char* name) {
    // RTLD_NEXT finds the next definition after this object in symbol search order, which is
    // libGL's; a missing one aborts the run.
    Fn fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    if (!fn) std::abort();
    return fn;
}

}  // namespace

extern "C" {

void GLAPIENTRY glBegin(GLenum mode) {
    // Looked up once, on the first call.
    static auto real = next<void (*)(GLenum)>("glBegin");
    if (mode == GL_TRIANGLES && !glCapture.trianglesSeen) {
        glGetFloatv(GL_MODELVIEW_MATRIX, glCapture.trianglesModelView);
        glCapture.trianglesSeen = true;
    }
    real(mode);
}

void GLAPIENTRY glPushAttrib(GLbitfield mask) {
    static auto real = next<void (*)(GLbitfield)>("glPushAttrib");
    glCapture.pushedAttributes.push_back(mask);
    real(mask);
}

void GLAPIENTRY glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels) {
    static auto real = next<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*)>("glReadPixels");
    if (format == GL_DEPTH_COMPONENT) {
        GLint rowLength = 0;
        // Read before passing the call on, so the record holds the pack row length the caller's
        // read ran under.
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glCapture.depthRead = {x, y, w, h, rowLength};
        ++glCapture.depthReads;
    }
    real(x, y, w, h, format, type, pixels);
}

}  // extern "C"

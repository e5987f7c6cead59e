#pragma once
// What a few OpenGL calls were handed during a test. The test program that links
// GlCapture.cpp defines these calls itself, ahead of libGL, records, and passes each
// call on to libGL; only that program should link it.
#include <GL/gl.h>

#include <ostream>
#include <vector>

struct GlCapture {
    // The model-view matrix in force when the first glBegin(GL_TRIANGLES) after the
    // last reset began: the transform the surface is drawn under.
    bool trianglesSeen = false;
    GLfloat trianglesModelView[16] = {};
    // Every glPushAttrib mask, in call order.
    std::vector<GLbitfield> pushedAttributes;
    // The last glReadPixels of depth: its rectangle and the pack row length then.
    struct Read {
        GLint x = -1, y = -1;
        GLsizei w = 0, h = 0;
        GLint rowLength = -1;
        bool operator==(const Read& o) const {
            return x == o.x && y == o.y && w == o.w && h == o.h && rowLength == o.rowLength;
        }
    };
    Read depthRead;
    int depthReads = 0;
};

extern GlCapture glCapture;
void resetGlCapture();

inline std::ostream& operator<<(std::ostream& out, const GlCapture::Read& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ", row length " << r.rowLength << ")";
}

// The one math function that calls OpenGL, kept in a library of its own so that
// code using only the vector and matrix math does not link libGL.
#include "Vec3f.h"

#include <GL/gl.h>

void emitTriangleNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    Vec3f u = a - b;
    Vec3f v = a - c;
    Vec3f n = u.cross(v);
    float len = n.length();
    glNormal3f(n.x / len, n.y / len, n.z / len);
}

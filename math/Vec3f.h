#pragma once
// Vec3f: a point or direction of three 32-bit floats, x, y, z, copied by value.
//
// Arithmetic is component-wise with the vector always on the left: v + w, v - w,
// v * w, v / w, and the same with a float on the right (applied to each component;
// v / s makes three divisions). Every result is a new vector except abs(), which
// also changes the vector it is called on. Sums of products are formed in double
// and stored as the nearest float.
//
// The comparisons hold only when they hold for all three components, so they are a
// partial order: !(a < b) does not imply a >= b, and any NaN makes them false.
// Nothing is checked: division by zero gives IEEE infinities and NaNs.

struct Vec3f {
    float x, y, z;

    Vec3f() : x(0), y(0), z(0) {}
    Vec3f(float x, float y, float z) : x(x), y(y), z(z) {}

    float length() const;
    float lengthSquared() const;
    float dot(const Vec3f& b) const;
    // Right-handed: (y*b.z - z*b.y, z*b.x - x*b.z, x*b.y - y*b.x).
    Vec3f cross(const Vec3f& b) const;
    // Negates the components below 0 in place (-0 and NaN stay), returns a copy.
    Vec3f abs();

    bool operator==(const Vec3f& b) const;
    bool operator<=(const Vec3f& b) const;
    bool operator>=(const Vec3f& b) const;
    bool operator<(const Vec3f& b) const;
    bool operator>(const Vec3f& b) const;

    Vec3f operator+(const Vec3f& b) const;
    Vec3f operator-(const Vec3f& b) const;
    Vec3f operator*(const Vec3f& b) const;
    Vec3f operator/(const Vec3f& b) const;
    Vec3f operator+(float s) const;
    Vec3f operator-(float s) const;
    Vec3f operator*(float s) const;
    Vec3f operator/(float s) const;
};

// A triangle as averageFaceNormal reads it. The three leading words are unused
// by the math and free for the owner of the mesh.
struct Face {
    int reserved[3];
    int vertexIndices[3];
    Vec3f normal;
};

// Sets the current OpenGL normal (one glNormal3f call) to the unit normal of the
// triangle a, b, c: (b - a) x (c - a) normalised, the side from which a, b, c run
// counter-clockwise. Collinear points give NaNs. Defined in the library math_gl,
// the only math code that links libGL.
void emitTriangleNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c);

// The sum of the normals of the faces among faces[0..faceCount-1] that list
// vertexIndex (a face listing it twice counts twice), divided by its length.
// No such face gives NaNs.
Vec3f averageFaceNormal(int vertexIndex, int faceCount, Face* const* faces);

#pragma once
// Matrix4: a 4x4 single-precision transform, laid out as OpenGL reads it.
//
//   m[4c + r] is row r, column c (column-major). Columns 0-2 hold the axes,
//   m[12], m[13], m[14] the translation; an affine bottom row is 0 0 0 1.
//
// A default-constructed matrix is all zeros, not the identity: call setIdentity
// before building a transform. Vectors are columns, so A * B applies B first.
// translate and the rotation builders post-multiply (M <- M x T, M <- M x R):
// the new transform acts in M's own axes.
//
// Rotation sign: rotateX/Y/Z(a) post-multiply by the right-handed rotation through
// -a radians (rotateZ(a) on the identity maps (1, 0, 0) to (cos a, -sin a, 0)).
// To turn by +theta, pass -theta. rotateXDeg/YDeg/ZDeg take whole degrees and keep
// the angle in double precision (their cosine of 90 is ~6.1e-17, not ~-4.4e-8).
//
// Sums of products are formed in double and stored as the nearest float. Nothing
// is checked: singular or degenerate input gives IEEE infinities and NaNs.
#include "Vec3f.h"

struct Matrix3;

struct Matrix4 {
    float m[16];

    Matrix4();
    Matrix4(const Matrix4&) = default;

    void setIdentity();
    // Moves the translation along M's own axes (M <- M x T for an affine M).
    void translate(float x, float y, float z);
    void rotateX(float radians);
    void rotateY(float radians);
    void rotateZ(float radians);
    void rotateXDeg(int degrees);
    void rotateYDeg(int degrees);
    void rotateZDeg(int degrees);
    // Columns 0-2 <- M x (B's upper-left 3x3 block); M's column 3 is kept and B's
    // translation and bottom row are not read.
    void multiplyRotation(Matrix4 b);
    // m[0] *= x, m[5] *= y, m[10] *= z, nothing else.
    void scaleDiagonal(float x, float y, float z);
    // Rows 0-2 of M x (v, 1); no division by w.
    Vec3f transformPoint(const Vec3f& v) const;
    // The upper-left 3x3 block transposed; everything else copied in place.
    Matrix4 transposed() const;
    // c2 <- c1 x c0, c0 <- c2 x c1, then each unit length: keeps c1's direction and
    // gives a left-handed frame (the identity comes out with m[10] = -1).
    void orthonormalize();
    // M <- M x 0.
    void multiplyByZero();
    // Rows 0-2 of columns 0, 1, 2 <- a, b, c.
    void setAxes(const Vec3f& a, const Vec3f& b, const Vec3f& c);

    Matrix4& operator=(const Matrix4& b) = default;
    Matrix4 operator*(const Matrix4& b) const;
    Matrix4 operator+(const Matrix4& b) const;
    // Adds v to the translation.
    Matrix4 operator+(const Vec3f& v) const;
    Matrix4 operator-(const Matrix4& b) const;
    Matrix4 operator*(float s) const;
    Matrix4 operator/(float s) const;
    // Exact float equality of all sixteen elements (+0 == -0, NaN never equal).
    bool operator==(const Matrix4& b) const;

    // Mixed with Matrix3 (defined with Matrix3): the 3x3 block plus B, the rest
    // copied; the 3x3 block times B.
    Matrix4 operator+(const Matrix3& b) const;
    Matrix3 operator*(const Matrix3& b) const;
};

// Writes rows 0-2 to standard output, elements tab-separated in the default double
// notation (six significant digits), rows 0 and 1 ending "\n", row 2 "\n\n".
void printMatrix(const Matrix4& a);

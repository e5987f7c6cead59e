#pragma once
// Matrix3: a 3x3 single-precision matrix, laid out and multiplied like the
// upper-left block of a Matrix4.
//
//   m[3c + r] is row r, column c (column-major). Vectors are columns: M * v.
//
// A default-constructed matrix is all zeros. The whole-degree rotations follow
// Matrix4's sign: M <- M x R, R the right-handed rotation through -d degrees,
// angle, sine and cosine in double, stored as floats. inverse() is the adjugate
// over the determinant without a test: a singular matrix gives infinities or NaNs.
// Sums of products are formed in double, left to right, stored as the nearest float.
#include "Matrix4.h"
#include "Vec3f.h"

struct Matrix3 {
    float m[9];

    Matrix3();
    Matrix3(const Matrix3&) = default;

    void setIdentity();
    Matrix3 transposed() const;
    Matrix3 inverse() const;
    void rotateXDeg(int degrees);
    void rotateYDeg(int degrees);
    void rotateZDeg(int degrees);
    // The matrix whose product with w is v x w.
    static Matrix3 crossMatrix(const Vec3f& v);

    Matrix3& operator=(const Matrix3& b) = default;
    Matrix3 operator+(const Matrix3& b) const;
    Matrix3 operator-(const Matrix3& b) const;
    Matrix3 operator*(float s) const;
    Matrix3 operator/(float s) const;
    Matrix3 operator*(const Matrix3& b) const;
    Vec3f operator*(const Vec3f& v) const;
    // M times N's upper-left 3x3 block; N's translation and bottom row are not read.
    Matrix3 operator*(const Matrix4& n) const;
    // Exact float equality of all nine elements (+0 == -0, NaN never equal).
    bool operator==(const Matrix3& b) const;
};

// a*d - b*c: the determinant of the 2x2 matrix with columns (a, b) and (c, d).
float det2(float a, float b, float c, float d);

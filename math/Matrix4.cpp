/*
 * A 4x4 float matrix, column-major (m[4c + r] is row r, column c), with translation, axis
 * rotations, products and partial updates. Every sum of products is formed in double, left to
 * right, and rounded once. Each rotation post-multiplies, M becoming M x R, with R built by
 * axisRotation from either radian or whole-degree entries. multiplyRotation, setAxes, transposed
 * and scaleDiagonal leave the translation column as it was.
 */
#include "Matrix4.h"

#include "DegreeRotation.h"

#include <cmath>
#include <cstring>
#include <iostream>

namespace {

// The rotation about one axis through -a, given its cosine and sine as stored
// floats: c on the diagonal at (i, i) and (j, j), s at row i column j and
// minusS at row j column i.
Matrix4 axisRotation(int i, int j, float c, float s, float minusS) {
    Matrix4 r;
    r.setIdentity();
    r.m[4 * i + i] = c;
    r.m[4 * j + j] = c;
    // For X, i = 1 and j = 2, so s lands at m[9] (row 1, column 2) and minusS at m[6].
    r.m[4 * j + i] = s;
    r.m[4 * i + j] = minusS;
    return r;
}

Matrix4 radianRotation(int i, int j, float a) {
    // Here minusS is exactly -s, unlike the degree form, which takes its own sine.
    float c = (float)std::cos((double)a);
    float s = (float)std::sin((double)a);
    return axisRotation(i, j, c, s, -s);
}

Matrix4 degreeRotation(int i, int j, int d) {
    const DegreeRotationEntries e = degreeRotationEntries(d);
    return axisRotation(i, j, e.c, e.s, e.minusS);
}

}  // namespace

Matrix4::Matrix4() {
    for (float& e : m) e = 0.0f;
}

void Matrix4::setIdentity() {
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::translate(float x, float y, float z) {
    for (int r = 0; r < 3; ++r) {
        // M x T: the new offset is M applied to (x, y, z), so successive calls add along the
        // matrix's current axes.
        m[12 + r] = (float)((double)m[r] * x + (double)m[4 + r] * y + (double)m[8 + r] * z + m[12 + r]);
    }
}

// The plane of each axis rotation is given by the pair of rows (i, j) whose
// entries change: X turns rows 1, 2; Y turns rows 2, 0; Z turns rows 0, 1.
void Matrix4::rotateX(float radians) { *this = *this * radianRotation(1, 2, radians); }
void Matrix4::rotateY(float radians) { *this = *this * radianRotation(2, 0, radians); }
void Matrix4::rotateZ(float radians) { *this = *this * radianRotation(0, 1, radians); }
void Matrix4::rotateXDeg(int degrees) { *this = *this * degreeRotation(1, 2, degrees); }
void Matrix4::rotateYDeg(int degrees) { *this = *this * degreeRotation(2, 0, degrees); }
void Matrix4::rotateZDeg(int degrees) { *this = *this * degreeRotation(0, 1, degrees); }

void Matrix4::multiplyRotation(Matrix4 b) {
    float out[12];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Built in out so no element of m is overwritten while a product still reads it; b's
            // last row and column and m's translation are never read.
            out[4 * c + r] = (float)((double)m[r] * b.m[4 * c] + (double)m[4 + r] * b.m[4 * c + 1] +
                                     (double)m[8 + r] * b.m[4 * c + 2]);
        }
    }
    std::memcpy(m, out, sizeof out);
}

void Matrix4::scaleDiagonal(float x, float y, float z) {
    // Off-diagonal entries keep their values, so this equals M x diag(x, y, z) only when the
    // upper-left block is diagonal.
    m[0] *= x;
    m[5] *= y;
    m[10] *= z;
}

Vec3f Matrix4::transformPoint(const Vec3f& v) const {
    double p[3];
    // The bottom row is not read.
    for (int r = 0; r < 3; ++r) p[r] = (double)m[r] * v.x + (double)m[4 + r] * v.y + (double)m[8 + r] * v.z + m[12 + r];
    return Vec3f((float)p[0], (float)p[1], (float)p[2]);
}

Matrix4 Matrix4::transposed() const {
    Matrix4 t = *this;
    // The translation column and bottom row are copied unchanged.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[4 * c + r] = m[4 * r + c];
    return t;
}

void Matrix4::orthonormalize() {
    Vec3f c0(m[0], m[1], m[2]);
    Vec3f c1(m[4], m[5], m[6]);
    // Column 1 keeps its direction and column 0 is rebuilt perpendicular to it; a zero-length
    // column, or parallel columns 0 and 1, divides by zero.
    Vec3f c2 = c1.cross(c0);
    c0 = c2.cross(c1);
    c0 = c0 / c0.length();
    c1 = c1 / c1.length();
    c2 = c2 / c2.length();
    setAxes(c0, c1, c2);
}

// A row holding an infinity or NaN becomes NaN rather than 0.
void Matrix4::multiplyByZero() { *this = *this * Matrix4(); }

void Matrix4::setAxes(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    const Vec3f* axes[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        m[4 * k] = axes[k]->x;
        m[4 * k + 1] = axes[k]->y;
        m[4 * k + 2] = axes[k]->z;
    }
}

Matrix4 Matrix4::operator*(const Matrix4& b) const {
    Matrix4 p;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            p.m[4 * c + r] = (float)((double)m[r] * b.m[4 * c] + (double)m[4 + r] * b.m[4 * c + 1] +
                                     (double)m[8 + r] * b.m[4 * c + 2] + (double)m[12 + r] * b.m[4 * c + 3]);
        }
    }
    return p;
}

Matrix4 Matrix4::operator+(const Matrix4& b) const {
    Matrix4 s;
    for (int i = 0; i < 16; ++i) s.m[i] = m[i] + b.m[i];
    return s;
}

Matrix4 Matrix4::operator+(const Vec3f& v) const {
    Matrix4 s = *this;
    s.m[12] += v.x;
    s.m[13] += v.y;
    s.m[14] += v.z;
    return s;
}

Matrix4 Matrix4::operator-(const Matrix4& b) const {
    Matrix4 d;
    for (int i = 0; i < 16; ++i) d.m[i] = m[i] - b.m[i];
    return d;
}

Matrix4 Matrix4::operator*(float s) const {
    Matrix4 p;
    for (int i = 0; i < 16; ++i) p.m[i] = m[i] * s;
    return p;
}

Matrix4 Matrix4::operator/(float s) const {
    Matrix4 q;
    for (int i = 0; i < 16; ++i) q.m[i] = m[i] / s;
    return q;
}

bool Matrix4::operator==(const Matrix4& b) const {
    // A NaN element makes the matrices unequal; +0 and -0 compare equal.
    for (int i = 0; i < 16; ++i)
        if (!(m[i] == b.m[i])) return false;
    return true;
}

void printMatrix(const Matrix4& a) {
    // Row 3 is never printed; values use std::cout's current notation.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0) std::cout << '\t';
            std::cout << (double)a.m[4 * c + r];
        }
        std::cout << (r < 2 ? "\n" : "\n\n");
    }
}

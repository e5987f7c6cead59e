#include "Matrix3.h"

#include "DegreeRotation.h"

namespace {

// Element (r, c) of a product A x B whose operands' rows and columns are read
// through the column strides sa and sb (3 for a Matrix3, 4 for a Matrix4).
float productElement(const float* a, int sa, const float* b, int sb, int r, int c) {
    return (float)(((double)a[r] * b[sb * c] + (double)a[sa + r] * b[sb * c + 1]) +
                   (double)a[2 * sa + r] * b[sb * c + 2]);
}

Matrix3 product3(const float* a, int sa, const float* b, int sb) {
    Matrix3 p;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) p.m[3 * c + r] = productElement(a, sa, b, sb, r, c);
    return p;
}

// The rotation through -d degrees in the plane of rows (i, j): cosines at (i, i)
// and (j, j), the sine at row i column j, minus the sine at row j column i.
Matrix3 degreeRotation(int i, int j, int d) {
    const DegreeRotationEntries e = degreeRotationEntries(d);
    Matrix3 r;
    r.setIdentity();
    r.m[3 * i + i] = e.c;
    r.m[3 * j + j] = e.c;
    r.m[3 * j + i] = e.s;
    r.m[3 * i + j] = e.minusS;
    return r;
}

}  // namespace

Matrix3::Matrix3() {
    for (float& e : m) e = 0.0f;
}

void Matrix3::setIdentity() {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

Matrix3 Matrix3::transposed() const {
    Matrix3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[3 * c + r] = m[3 * r + c];
    return t;
}

Matrix3 Matrix3::inverse() const {
    const float* e = m;
    // minor[r][c]: det2 of what remains with row r and column c struck out, the
    // lower remaining column first, each column top to bottom.
    float minor[3][3] = {
        {det2(e[4], e[5], e[7], e[8]), det2(e[1], e[2], e[7], e[8]), det2(e[1], e[2], e[4], e[5])},
        {det2(e[3], e[5], e[6], e[8]), det2(e[0], e[2], e[6], e[8]), det2(e[0], e[2], e[3], e[5])},
        {det2(e[3], e[4], e[6], e[7]), det2(e[0], e[1], e[6], e[7]), det2(e[0], e[1], e[3], e[4])},
    };
    float det = (float)(((double)e[0] * minor[0][0] - (double)e[3] * minor[0][1]) + (double)e[6] * minor[0][2]);
    Matrix3 inv;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // result(r, c) = cofactor(c, r) / det
            float cofactor = ((r + c) % 2 == 0) ? minor[c][r] : -minor[c][r];
            inv.m[3 * c + r] = cofactor / det;
        }
    }
    return inv;
}

void Matrix3::rotateXDeg(int degrees) { *this = *this * degreeRotation(1, 2, degrees); }
void Matrix3::rotateYDeg(int degrees) { *this = *this * degreeRotation(2, 0, degrees); }
void Matrix3::rotateZDeg(int degrees) { *this = *this * degreeRotation(0, 1, degrees); }

Matrix3 Matrix3::crossMatrix(const Vec3f& v) {
    Matrix3 k;
    // rows (0, -z, y), (z, 0, -x), (-y, x, 0)
    k.m[3] = -v.z;
    k.m[6] = v.y;
    k.m[1] = v.z;
    k.m[7] = -v.x;
    k.m[2] = -v.y;
    k.m[5] = v.x;
    return k;
}

Matrix3 Matrix3::operator+(const Matrix3& b) const {
    Matrix3 s;
    for (int i = 0; i < 9; ++i) s.m[i] = m[i] + b.m[i];
    return s;
}

Matrix3 Matrix3::operator-(const Matrix3& b) const {
    Matrix3 d;
    for (int i = 0; i < 9; ++i) d.m[i] = m[i] - b.m[i];
    return d;
}

Matrix3 Matrix3::operator*(float s) const {
    Matrix3 p;
    for (int i = 0; i < 9; ++i) p.m[i] = m[i] * s;
    return p;
}

Matrix3 Matrix3::operator/(float s) const {
    Matrix3 q;
    for (int i = 0; i < 9; ++i) q.m[i] = m[i] / s;
    return q;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const { return product3(m, 3, b.m, 3); }

Matrix3 Matrix3::operator*(const Matrix4& n) const { return product3(m, 3, n.m, 4); }

Vec3f Matrix3::operator*(const Vec3f& v) const {
    double p[3];
    for (int r = 0; r < 3; ++r) p[r] = ((double)m[r] * v.x + (double)m[3 + r] * v.y) + (double)m[6 + r] * v.z;
    return Vec3f((float)p[0], (float)p[1], (float)p[2]);
}

bool Matrix3::operator==(const Matrix3& b) const {
    bool equal = true;
    for (int i = 0; i < 9; ++i) equal = equal && (m[i] == b.m[i]);
    return equal;
}

Matrix4 Matrix4::operator+(const Matrix3& b) const {
    Matrix4 s = *this;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) s.m[4 * c + r] = m[4 * c + r] + b.m[3 * c + r];
    return s;
}

Matrix3 Matrix4::operator*(const Matrix3& b) const { return product3(m, 4, b.m, 3); }

float det2(float a, float b, float c, float d) { return (float)((double)a * d - (double)b * c); }

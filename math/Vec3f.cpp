/*
 * Implements the Vec3f operations and averageFaceNormal. Lengths, dot products and cross products
 * widen to double, so each float product is exact and only the sums and the final conversion to
 * float round. averageFaceNormal builds on operator+, length and operator/(float) to sum and
 * normalise normals.
 */
#include "Vec3f.h"

#include <cmath>

namespace {

// Dot product of two triples, accumulated in double as (a0*b0 + a1*b1) + a2*b2.
double dot3(double a0, double a1, double a2, double b0, double b1, double b2) {
    // Fixed grouping: x and y are added first, then z, so results don't depend on contraction
    // order.
    return (a0 * b0 + a1 * b1) + a2 * b2;
}

}  // namespace

// One rounding to float, after the double square root.
float Vec3f::length() const { return (float)std::sqrt(dot3(x, y, z, x, y, z)); }

float Vec3f::lengthSquared() const { return (float)dot3(x, y, z, x, y, z); }

float Vec3f::dot(const Vec3f& b) const { return (float)dot3(x, y, z, b.x, b.y, b.z); }

Vec3f Vec3f::cross(const Vec3f& b) const {
    // Each component subtracts two exact double products, rounding once to double and once to
    // float.
    return Vec3f((float)((double)y * b.z - (double)z * b.y),
                 (float)((double)z * b.x - (double)x * b.z),
                 (float)((double)x * b.y - (double)y * b.x));
}

Vec3f Vec3f::abs() {
    if (x < 0) x = -x;
    if (y < 0) y = -y;
    if (z < 0) z = -z;
    return *this;
}

bool Vec3f::operator==(const Vec3f& b) const { return x == b.x && y == b.y && z == b.z; }
bool Vec3f::operator<=(const Vec3f& b) const { return x <= b.x && y <= b.y && z <= b.z; }
bool Vec3f::operator>=(const Vec3f& b) const { return x >= b.x && y >= b.y && z >= b.z; }
bool Vec3f::operator<(const Vec3f& b) const { return x < b.x && y < b.y && z < b.z; }
bool Vec3f::operator>(const Vec3f& b) const { return x > b.x && y > b.y && z > b.z; }

Vec3f Vec3f::operator+(const Vec3f& b) const { return Vec3f(x + b.x, y + b.y, z + b.z); }
Vec3f Vec3f::operator-(const Vec3f& b) const { return Vec3f(x - b.x, y - b.y, z - b.z); }
Vec3f Vec3f::operator*(const Vec3f& b) const { return Vec3f(x * b.x, y * b.y, z * b.z); }
Vec3f Vec3f::operator/(const Vec3f& b) const { return Vec3f(x / b.x, y / b.y, z / b.z); }
Vec3f Vec3f::operator+(float s) const { return Vec3f(x + s, y + s, z + s); }
Vec3f Vec3f::operator-(float s) const { return Vec3f(x - s, y - s, z - s); }
Vec3f Vec3f::operator*(float s) const { return Vec3f(x * s, y * s, z * s); }
Vec3f Vec3f::operator/(float s) const { return Vec3f(x / s, y / s, z / s); }

Vec3f averageFaceNormal(int vertexIndex, int faceCount, Face* const* faces) {
    Vec3f sum;
    for (int i = 0; i < faceCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Checked per slot, so a face naming vertexIndex twice adds its normal twice.
            if (faces[i]->vertexIndices[k] == vertexIndex) sum = sum + faces[i]->normal;
        }
    }
    // Normals that cancel, such as (0,0,1) and (0,0,-1), also leave a zero sum and give 0/0 = NaN.
    return sum / sum.length();
}

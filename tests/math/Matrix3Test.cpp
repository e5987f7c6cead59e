/*
 * Tests Matrix3, a 3x3 float matrix stored by columns (m[3c + r]), against hand-computed values
 * and against Matrix4's upper-left block. Most checks use exact equality, so they fix rounding as
 * well as results: the inverse must equal the adjugate divided by the determinant, products must
 * match a sum accumulated in double, and degree rotations must match Matrix4's bit for bit.
 */
#include "Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

Matrix3 fromElements(std::initializer_list<float> e) {
    Matrix3 m;
    int i = 0;
    // Fills m in storage order, so each run of three values is one column.
    for (float v : e) m.m[i++] = v;
    return m;
}

Matrix3 identity3() {
    Matrix3 m;
    m.setIdentity();
    return m;
}

void expectElements(const Matrix3& m, std::initializer_list<float> e) {
    int i = 0;
    for (float v : e) {
        EXPECT_EQ(m.m[i], v) << "element " << i;
        ++i;
    }
}

TEST(Matrix3, DefaultIsZeroAndSetIdentity) {
    Matrix3 m;
    for (float e : m.m) EXPECT_EQ(e, 0.0f);
    m = fromElements({9, 9, 9, 9, 9, 9, 9, 9, 9});
    m.setIdentity();
    expectElements(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST(Matrix3, InverseByAdjugate) {
    expectElements(identity3().inverse(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    expectElements(fromElements({2, 0, 0, 0, 4, 0, 0, 0, 8}).inverse(), {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f});

    // rows (1, 2, 3), (0, 1, 4), (5, 6, 0): determinant 1, an exact integer inverse
    Matrix3 a = fromElements({1, 0, 5, 2, 1, 6, 3, 4, 0});
    Matrix3 inv = a.inverse();
    expectElements(inv, {-24, 20, -5, 18, -15, 4, 5, -4, 1});
    EXPECT_TRUE(a * inv == identity3());
    EXPECT_TRUE(inv * a == identity3());

    // rows (3, 2, 2), (2, 4, 3), (4, 1, 2): determinant 3, so the adjugate's 5, -14 and
    // -5 show a multiplication by the float nearest 1/3 in place of the division.
    const float three = 3;
    Matrix3 b = fromElements({3, 2, 4, 2, 4, 1, 2, 3, 2});
    const float adjugate[9] = {5, 8, -14, -2, -2, 5, -2, -5, 8};
    Matrix3 binv = b.inverse();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(binv.m[i], adjugate[i] / three) << i;

    Matrix3 zero;
    // With the determinant and every element zero, each entry comes out NaN.
    for (float e : zero.inverse().m) EXPECT_TRUE(std::isnan(e));
}

TEST(Matrix3, DegreeRotationsTurnByTheNegatedAngle) {
    const float c = (float)std::cos(3.141592653589793 / 2);  // ~6.12e-17
    Matrix3 z = identity3(), x = identity3(), y = identity3();
    z.rotateZDeg(90);
    x.rotateXDeg(90);
    y.rotateYDeg(90);
    Vec3f zx = z * Vec3f(1, 0, 0), xy = x * Vec3f(0, 1, 0), yz = y * Vec3f(0, 0, 1);
    // rotateZDeg(90) takes x to (c, -1, 0), a turn by -90 degrees.
    EXPECT_EQ(zx.x, c); EXPECT_EQ(zx.y, -1); EXPECT_EQ(zx.z, 0);
    EXPECT_EQ(xy.x, 0); EXPECT_EQ(xy.y, c); EXPECT_EQ(xy.z, -1);
    EXPECT_EQ(yz.x, -1); EXPECT_EQ(yz.y, 0); EXPECT_EQ(yz.z, c);

    Matrix3 m = fromElements({1, 2, 3, 4, 5, 6, 7, 8, 9.5f});
    Matrix3 same = m;
    // A zero angle leaves every element exactly as it was.
    same.rotateXDeg(0);
    EXPECT_TRUE(same == m);
}

// Each builder post-multiplies: M rotated is M x (the identity rotated), whose entries
// DegreeRotationsMatchMatrix4sBlock ties to Matrix4's.
TEST(Matrix3, DegreeRotationsPostMultiply) {
    for (auto rotate : {&Matrix3::rotateXDeg, &Matrix3::rotateYDeg, &Matrix3::rotateZDeg}) {
        Matrix3 r = identity3();
        (r.*rotate)(30);
        Matrix3 m = fromElements({1, 2, 3, 4, 5, 6, 7, 8, 10});
        const Matrix3 expected = m * r;
        (m.*rotate)(30);
        EXPECT_TRUE(m == expected);
    }
}

// Matrix3's degree builders give the upper-left block of Matrix4's, bit for bit.
TEST(Matrix3, DegreeRotationsMatchMatrix4sBlock) {
    struct Builders {
        void (Matrix3::*three)(int);
        void (Matrix4::*four)(int);
    };
    const Builders builders[] = {
        {&Matrix3::rotateXDeg, &Matrix4::rotateXDeg},
        {&Matrix3::rotateYDeg, &Matrix4::rotateYDeg},
        {&Matrix3::rotateZDeg, &Matrix4::rotateZDeg},
    };
    for (const Builders& b : builders) {
        // -2147483647 - 1 is the int minimum written as an int expression; the large angles check
        // agreement far beyond one turn.
        for (int d : {1, 17, 90, -135, 359, 100000, -2147483647 - 1}) {
            Matrix3 r3 = identity3();
            Matrix4 r4;
            r4.setIdentity();
            (r3.*b.three)(d);
            (r4.*b.four)(d);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    EXPECT_EQ(std::memcmp(&r3.m[3 * c + r], &r4.m[4 * c + r], sizeof(float)), 0) << d << " at " << r << c;
        }
    }
}

TEST(Matrix3, ProductsAndCrossMatrix) {
    Matrix3 a = fromElements({1, 2, 3, 4, 5, 6, 7, 8, 10});
    Matrix3 b = fromElements({-1, 0, 2, 3, 1, -2, 0.5f, 4, 1});
    Matrix3 ab = a * b;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(ab.m[3 * c + r],
                      (float)(((double)a.m[r] * b.m[3 * c] + (double)a.m[3 + r] * b.m[3 * c + 1]) +
                              (double)a.m[6 + r] * b.m[3 * c + 2]));
    EXPECT_FALSE(ab == b * a);

    Vec3f w = Matrix3::crossMatrix(Vec3f(1, 2, 3)) * Vec3f(4, 5, 6);
    // (1, 2, 3) × (4, 5, 6) = (2·6 - 3·5, 3·4 - 1·6, 1·5 - 2·4) = (-3, 6, -3).
    EXPECT_TRUE(w == Vec3f(-3, 6, -3));

    EXPECT_TRUE(a + b - b == a);
    expectElements(a * 2.0f, {2, 4, 6, 8, 10, 12, 14, 16, 20});
    const float three = 3;
    Matrix3 third = a / three;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(third.m[i], a.m[i] / three) << i;  // 5, 7, 10 tell
    expectElements(a.transposed(), {1, 4, 7, 2, 5, 8, 3, 6, 10});
    // Here 1·4 - 2·3 = -2.
    EXPECT_EQ(det2(1, 2, 3, 4), -2);
}

TEST(Matrix3, MixedWithMatrix4ReadsOnlyTheUpperLeftBlock) {
    Matrix3 a = fromElements({1, 2, 3, 4, 5, 6, 7, 8, 10});
    Matrix4 shifted;
    shifted.setIdentity();
    shifted.translate(5, 6, 7);
    shifted.m[3] = 4;
    // The product reads only the Matrix4's 3x3 block, the identity here, so the translation and
    // m[3] = 4 have no effect.
    EXPECT_TRUE(a * shifted == a);

    Matrix4 n;
    for (int i = 0; i < 16; ++i) n.m[i] = (float)(i + 1);
    Matrix4 sum = n + a;
    // a is added to n's upper-left block: m[4] is 5 + 4 = 9; row 3 and column 3 keep n's values.
    const float want[16] = {2, 4, 6, 4, 9, 11, 13, 8, 16, 18, 21, 12, 13, 14, 15, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sum.m[i], want[i]) << i;

    Matrix3 block = fromElements({1, 2, 3, 5, 6, 7, 9, 10, 11});
    // block is n's upper-left 3x3, so products with n must equal products with block.
    EXPECT_TRUE(n * a == block * a);
    EXPECT_TRUE(a * n == a * block);
}

TEST(Matrix3, EqualityIsExactWithSignedZeroEqualAndNaNUnequal) {
    Matrix3 a = identity3(), b = identity3();
    b.m[3] = -0.0f;
    // Equality is per element with float ==, so -0 equals 0 and a NaN makes a matrix unequal even
    // to itself.
    EXPECT_TRUE(a == b);
    b.m[8] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(b == b);
    for (int i = 0; i < 9; ++i) {
        Matrix3 c = identity3(), d = identity3();
        // A change at any one of the nine elements must break equality.
        d.m[i] = 5;
        EXPECT_FALSE(c == d) << "element " << i;
    }
}

}  // namespace

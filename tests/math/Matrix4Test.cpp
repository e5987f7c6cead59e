/*
 * Tests Matrix4, a 4x4 float matrix stored by columns (m[4c + r]), with exact equality wherever
 * the result is fixed bit for bit. The builders post-multiply, so rotations and translations
 * follow the matrix's current axes, and positive angles turn the negative way; products apply the
 * right operand first. Several operations read or write only the upper-left 3x3 block or rows 0 to
 * 2, and the tests pin which elements stay untouched. printMatrix is checked by capturing standard
 * output.
 */
#include "Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const float kHalfPi = 1.57079632679489661923f;  // the float nearest pi/2

Matrix4 identity() {
    Matrix4 m;
    m.setIdentity();
    return m;
}

// A matrix whose sixteen elements all differ, so a transposed index shows.
Matrix4 counting(float start) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = start + i;
    return m;
}

// An absolute tolerance of 1e-6 per coordinate, for results that pass through sine and cosine.
void expectNear(const Vec3f& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6);
    EXPECT_NEAR(v.y, y, 1e-6);
    EXPECT_NEAR(v.z, z, 1e-6);
}

TEST(Matrix4, DefaultIsZeroAndSetIdentityIsTheIdentity) {
    Matrix4 m;
    for (float e : m.m) EXPECT_EQ(e, 0.0f);
    m = counting(3);
    m.setIdentity();
    // Elements 0, 5, 10 and 15 are the diagonal under m[4c + r].
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f) << i;
}

// Each builder on the identity: which way it turns a unit axis. Positive angles
// turn by the negated angle, right-handed.
TEST(Matrix4, RotationBuildersTurnByTheNegatedAngle) {
    const float a = 0.3f;
    const double c = std::cos((double)a), s = std::sin((double)a);
    struct Case {
        void (Matrix4::*rotate)(float);
        Vec3f in;
        Vec3f out;
    };
    const Case cases[] = {
        {&Matrix4::rotateX, {0, 1, 0}, {0, (float)c, (float)-s}},
        {&Matrix4::rotateY, {0, 0, 1}, {(float)-s, 0, (float)c}},
        {&Matrix4::rotateZ, {1, 0, 0}, {(float)c, (float)-s, 0}},
        {&Matrix4::rotateZ, {0, 1, 0}, {(float)s, (float)c, 0}},
    };
    for (const Case& k : cases) {
        Matrix4 m = identity();
        (m.*k.rotate)(a);
        // rotateX(0.3) takes y to (0, c, -s): a right-handed turn by -0.3.
        expectNear(m.transformPoint(k.in), k.out.x, k.out.y, k.out.z);
    }
    Matrix4 z = identity();
    z.rotateZ(-kHalfPi);
    // rotateZ(-pi/2) takes x to y; the positive angle takes it to -y.
    expectNear(z.transformPoint(Vec3f(1, 0, 0)), 0, 1, 0);
    z = identity();
    z.rotateZ(kHalfPi);
    expectNear(z.transformPoint(Vec3f(1, 0, 0)), 0, -1, 0);
}

TEST(Matrix4, RotationEntriesAreExactNegativesAtTheirPlaces) {
    Matrix4 x = identity(), y = identity(), z = identity();
    x.rotateX(0.5f);
    y.rotateY(0.5f);
    z.rotateZ(0.5f);
    const float c = (float)std::cos(0.5), s = (float)std::sin(0.5);
    // rotateX puts s at row 1, column 2 (m[9]) and -s at row 2, column 1 (m[6]); the sine terms
    // must be exact negatives.
    EXPECT_EQ(x.m[5], c); EXPECT_EQ(x.m[10], c); EXPECT_EQ(x.m[9], s); EXPECT_EQ(x.m[6], -s);
    EXPECT_EQ(y.m[0], c); EXPECT_EQ(y.m[10], c); EXPECT_EQ(y.m[2], s); EXPECT_EQ(y.m[8], -s);
    EXPECT_EQ(z.m[0], c); EXPECT_EQ(z.m[5], c); EXPECT_EQ(z.m[4], s); EXPECT_EQ(z.m[1], -s);
}

// The degree builders: on the identity each gives R with c, s and -s at their
// elements and the identity's elsewhere; on any M it gives exactly M x R.
TEST(Matrix4, DegreeBuildersPostMultiplyTheirRotation) {
    const double a = 30 * 3.141592653589793 / 180.0;
    const float c = (float)std::cos(a), s = (float)std::sin(a);
    struct Case {
        void (Matrix4::*rotate)(int);
        int c1, c2, sAt, minusSAt;
    };
    const Case cases[] = {
        {&Matrix4::rotateXDeg, 5, 10, 9, 6},
        {&Matrix4::rotateYDeg, 0, 10, 2, 8},
        {&Matrix4::rotateZDeg, 0, 5, 4, 1},
    };
    for (const Case& k : cases) {
        Matrix4 r = identity();
        // R is built by hand from the identity: c twice on the diagonal, s and -s off it.
        r.m[k.c1] = r.m[k.c2] = c;
        r.m[k.sAt] = s;
        r.m[k.minusSAt] = -s;
        Matrix4 built = identity();
        (built.*k.rotate)(30);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(built.m[i], r.m[i]) << "s at " << k.sAt << ", element " << i;

        Matrix4 m = counting(1);
        // On a full matrix the builder must equal M × R exactly, not only on the identity.
        Matrix4 expected = m * r;
        (m.*k.rotate)(30);
        EXPECT_TRUE(m == expected) << "s at " << k.sAt;
    }
}

// The float angle rounds pi/2 to a float before the cosine; the degree builder
// keeps the angle in double.
TEST(Matrix4, DegreeBuildersKeepTheAngleInDouble) {
    Matrix4 r = identity(), d = identity();
    r.rotateZ(kHalfPi);
    d.rotateZDeg(90);
    EXPECT_EQ(r.m[0], (float)std::cos((double)kHalfPi));
    // The float nearest pi/2 lies just above pi/2, so its cosine is about -4.37e-8 rather than the
    // double's 6.12e-17.
    EXPECT_NEAR(r.m[0], -4.37e-8, 1e-10);
    EXPECT_EQ(r.m[5], r.m[0]);
    EXPECT_EQ(d.m[0], (float)std::cos(3.141592653589793 / 2));
    EXPECT_NEAR(d.m[0], 6.12e-17, 1e-19);
    // The sine of the double pi/2 rounds to exactly 1 in float, giving 1 at m[4] and -1 at m[1].
    EXPECT_EQ(d.m[4], 1.0f);
    EXPECT_EQ(d.m[1], -1.0f);

    Matrix4 x = identity(), y = identity();
    x.rotateXDeg(30);
    y.rotateYDeg(-45);
    expectNear(x.transformPoint(Vec3f(0, 1, 0)), (float)0, (float)std::cos(M_PI / 6), (float)-0.5);
    // A negative angle turns the other way: rotateYDeg(-45) takes z toward +x.
    expectNear(y.transformPoint(Vec3f(0, 0, 1)), (float)std::sin(M_PI / 4), 0, (float)std::cos(M_PI / 4));
}

TEST(Matrix4, BuildersPostMultiplySoTranslationFollowsTheRotatedAxes) {
    Matrix4 m = identity();
    m.translate(1, 2, 3);
    m.rotateX(0.7f);
    m.rotateY(-1.1f);
    m.rotateZ(2.5f);
    m.rotateXDeg(33);
    // Each rotation's column 3 is (0, 0, 0, 1), so post-multiplying keeps column 3 and the
    // translation (1, 2, 3) stays.
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    EXPECT_EQ(m.m[15], 1.0f);

    Matrix4 r = identity();
    r.rotateZ(-kHalfPi);
    r.translate(1, 0, 0);
    // After the quarter turn, translate(1, 0, 0) moves along the rotated x axis, which points
    // along y.
    EXPECT_NEAR(r.m[12], 0, 1e-6);
    EXPECT_NEAR(r.m[13], 1, 1e-6);
    EXPECT_EQ(r.m[14], 0);

    Matrix4 odd = identity();
    odd.m[3] = 1;
    odd.translate(5, 6, 7);
    // translate leaves m[15] at 1 although m[3] is 1; a full product with the translation would
    // give 1·5 + 1 = 6.
    EXPECT_EQ(odd.m[15], 1.0f);
    EXPECT_EQ(odd.m[12], 5.0f);
}

// Products apply the right operand first: T x R moves the rotated frame, R x T
// rotates the translation.
TEST(Matrix4, ProductOperandOrder) {
    Matrix4 t = identity();
    t.translate(1, 0, 0);
    Matrix4 r = identity();
    r.rotateZDeg(-90);  // maps x to y
    Matrix4 tr = t * r, rt = r * t;
    // t × r rotates (1, 0, 0) to (0, 1, 0), then shifts it to (1, 1, 0); r × t shifts first to (2,
    // 0, 0) and rotates that to (0, 2, 0).
    expectNear(tr.transformPoint(Vec3f(1, 0, 0)), 1, 1, 0);
    expectNear(rt.transformPoint(Vec3f(1, 0, 0)), 0, 2, 0);

    Matrix4 a = counting(1), b = counting(-7);
    Matrix4 ab = a * b;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double e = 0;
            // Row times column accumulated in double, k from 0 to 3, then rounded once to float.
            for (int k = 0; k < 4; ++k) e += (double)a.m[4 * k + row] * b.m[4 * c + k];
            EXPECT_EQ(ab.m[4 * c + row], (float)e);
        }
    }
    Matrix4 sq = a;
    // Assigning a product back into one of its operands must give the same as a fresh product.
    sq = sq * sq;
    EXPECT_TRUE(sq == a * a);
}

TEST(Matrix4, MultiplyRotationKeepsTheTranslationAndReadsOnlyTheBlock) {
    Matrix4 m = counting(2);
    Matrix4 before = m;

    Matrix4 shifted = identity();
    shifted.translate(9, 8, 7);
    m.multiplyRotation(shifted);
    // An identity block makes multiplyRotation change nothing, whatever the argument's
    // translation.
    EXPECT_TRUE(m == before);

    Matrix4 b = identity();
    b.rotateYDeg(40);
    Matrix4 messy = b;
    messy.m[3] = 5; messy.m[7] = 6; messy.m[11] = 7;
    messy.m[12] = 8; messy.m[13] = 9; messy.m[14] = 10; messy.m[15] = 11;
    Matrix4 viaMessy = before, viaClean = before;
    viaMessy.multiplyRotation(messy);
    viaClean.multiplyRotation(b);
    // The argument's row 3 and column 3 are ignored: messy and clean give the same matrix, and M's
    // own column 3 stays.
    EXPECT_TRUE(viaMessy == viaClean);
    for (int i = 12; i < 16; ++i) EXPECT_EQ(viaMessy.m[i], before.m[i]);
    // Equal to M x B for an affine B.
    Matrix4 product = before * b;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(viaClean.m[i], product.m[i]) << i;

    // With B the matrix itself, the values from before the call are used.
    Matrix4 self = counting(1);
    Matrix4 expected = self;
    expected.multiplyRotation(counting(1));
    self.multiplyRotation(self);
    EXPECT_TRUE(self == expected);
}

TEST(Matrix4, FurtherOperations) {
    Matrix4 m = counting(1);
    Matrix4 t = m.transposed();
    EXPECT_EQ(t.m[1], m.m[4]);
    EXPECT_EQ(t.m[8], m.m[2]);
    // transposed swaps only within the upper-left block: the elements of row 3 and column 3 keep
    // their places.
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(t.m[i], m.m[i]);

    Matrix4 o = identity();
    o.orthonormalize();
    Matrix4 leftHanded = identity();
    leftHanded.m[10] = -1;
    // On the identity, column 2 becomes column 1 × column 0 = y × x = -z.
    EXPECT_TRUE(o == leftHanded);
    // Columns (2, 1, 0) and (0, 3, 0): c2 = c1 x c0 = (0, 0, -6), c0 = c2 x c1 =
    // (18, 0, 0), then each unit length; row 3 and column 3 stay.
    Matrix4 skew = counting(1);
    skew.setAxes(Vec3f(2, 1, 0), Vec3f(0, 3, 0), Vec3f(5, 5, 5));
    Matrix4 frame = skew;
    frame.setAxes(Vec3f(1, 0, 0), Vec3f(0, 1, 0), Vec3f(0, 0, -1));
    skew.orthonormalize();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(skew.m[i], frame.m[i]) << i;

    Matrix4 s = counting(1);
    s.scaleDiagonal(2, 3, 4);
    // Only the diagonal elements are scaled: 6 × 3 = 18 and 11 × 4 = 44, while m[1] stays 2.
    EXPECT_EQ(s.m[0], 2); EXPECT_EQ(s.m[5], 18); EXPECT_EQ(s.m[10], 44); EXPECT_EQ(s.m[1], 2);

    Matrix4 z = counting(1);
    z.multiplyByZero();
    EXPECT_TRUE(z == Matrix4());

    Matrix4 axes = counting(1);
    axes.setAxes(Vec3f(-1, -2, -3), Vec3f(-4, -5, -6), Vec3f(-7, -8, -9));
    const float want[16] = {-1, -2, -3, 4, -4, -5, -6, 8, -7, -8, -9, 12, 13, 14, 15, 16};
    // setAxes writes the three vectors as columns 0 to 2 in rows 0 to 2; m[3], m[7], m[11] and
    // column 3 keep 4, 8, 12 and 13 to 16.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(axes.m[i], want[i]) << i;

    Matrix4 a = counting(1), b = counting(10);
    // Element by element: a.m[6] is 7 and b.m[6] is 16; (10 + 9) - (1 + 9) = 9; 16 × 2 = 32.
    EXPECT_EQ((a + b).m[6], 7 + 16);
    EXPECT_EQ((b - a).m[9], 9);
    EXPECT_EQ((a * 2.0f).m[15], 32);
    // One division per element: 5, 7, 10 and 14 times the float nearest 1/3 round
    // away from the quotients.
    const float three = 3;
    Matrix4 third = a / three;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(third.m[i], a.m[i] / three) << i;
    Matrix4 moved = a + Vec3f(1, 2, 3);
    // Adding a Vec3f shifts only m[12] to m[14]: 13 + 1, 14 + 2, 15 + 3, with m[15] left at 16.
    EXPECT_EQ(moved.m[12], 14); EXPECT_EQ(moved.m[13], 16); EXPECT_EQ(moved.m[14], 18); EXPECT_EQ(moved.m[15], 16);
    expectNear(identity().transformPoint(Vec3f(1, 2, 3)), 1, 2, 3);
    // Every element of rows 0-2 counts: (1 + 10 + 27 + 13, 2 + 12 + 30 + 14, 3 + 14 + 33 + 15).
    EXPECT_TRUE(counting(1).transformPoint(Vec3f(1, 2, 3)) == Vec3f(51, 58, 65));
}

TEST(Matrix4, EqualityIsExactWithSignedZeroEqualAndNaNUnequal) {
    Matrix4 a = identity(), b = identity();
    b.m[7] = -0.0f;
    EXPECT_TRUE(a == b);
    b.m[7] = 1e-30f;
    // There is no tolerance: 1e-30 against -0 already differs.
    EXPECT_FALSE(a == b);
    Matrix4 n = identity();
    n.m[11] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(n == n);
    for (int i = 0; i < 16; ++i) {
        Matrix4 c = counting(1), d = counting(1);
        d.m[i] = 100;
        EXPECT_FALSE(c == d) << "element " << i;
        // Both operand orders are checked, for each of the sixteen elements.
        EXPECT_FALSE(d == c) << "element " << i;
    }
}

TEST(Matrix4, PrintMatrixWritesThreeRowsAndAnEmptyLine) {
    struct Case {
        Matrix4 m;
        const char* text;
    };
    Matrix4 mixed = identity();
    mixed.m[4] = 0.1f;           // shown widened to double, six digits
    mixed.m[8] = -2.5e-7f;
    mixed.m[12] = 1234567.0f;
    mixed.m[13] = -0.0f;
    mixed.m[3] = 99; mixed.m[7] = 98; mixed.m[11] = 97; mixed.m[15] = 96;  // row 3: never printed
    const Case cases[] = {
        {identity(), "1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n\n"},
        {mixed, "1\t0.1\t-2.5e-07\t1.23457e+06\n0\t1\t0\t-0\n0\t0\t1\t0\n\n"},
    };
    for (const Case& k : cases) {
        testing::internal::CaptureStdout();
        printMatrix(k.m);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(k.text));
    }
}

}  // namespace

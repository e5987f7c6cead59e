/*
 * Checks Vec3f's component-wise comparisons, abs, length, dot and cross products, arithmetic with
 * vectors and scalars, IEEE division by zero, and averageFaceNormal over an array of Face
 * pointers. Each test builds its inputs inline and compares exact float results wherever the
 * values are exactly representable. The NaN and infinity constants are shared by the comparison
 * and division cases.
 */
#include "Vec3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Used to build NaN operands, since no literal NaN exists.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// One row of expected answers for the five comparison operators applied to a and b.
struct Comparison {
    Vec3f a, b;
    bool eq, le, ge, lt, gt;
};

// The comparisons hold only when they hold for every component: a partial order
// in which NaN makes everything false and -0 equals +0.
TEST(Vec3f, ComparisonsHoldComponentWise) {
    // Second row: x is less but y is greater, so neither <= nor >= holds. Equal vectors give <=
    // and >= but not < or >. The -0 row relies on float == treating -0 and +0 as equal.
    const Comparison cases[] = {
        {{1, 2, 3}, {2, 3, 4}, false, true, false, true, false},
        {{1, 2, 3}, {2, 1, 4}, false, false, false, false, false},
        {{1, 2, 3}, {1, 2, 3}, true, true, true, false, false},
        {{0, 0, 0}, {-0.0f, 0, 0}, true, true, true, false, false},
        {{kNaN, 2, 3}, {kNaN, 2, 3}, false, false, false, false, false},
        {{1, 2, 3}, {1, 2, kNaN}, false, false, false, false, false},
        {{5, 5, 5}, {1, 2, 3}, false, false, true, false, true},
    };
    for (const Comparison& c : cases) {
        // Prints both vectors on failure, because the rows are otherwise told apart only by their
        // index.
        SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << "," << c.a.z << ") vs (" << c.b.x
                                        << "," << c.b.y << "," << c.b.z << ")");
        EXPECT_EQ(c.a == c.b, c.eq);
        EXPECT_EQ(c.a <= c.b, c.le);
        EXPECT_EQ(c.a >= c.b, c.ge);
        EXPECT_EQ(c.a < c.b, c.lt);
        EXPECT_EQ(c.a > c.b, c.gt);
    }
}

TEST(Vec3f, AbsChangesTheVectorAndKeepsNegativeZeroAndNaN) {
    Vec3f v(-1, 2, -0.0f);
    Vec3f r = v.abs();
    // Both the original and the returned vector are checked, because abs is expected to change v
    // in place as well as return the result. A z of -0 must keep its sign bit.
    for (const Vec3f& w : {v, r}) {
        EXPECT_EQ(w.x, 1);
        EXPECT_EQ(w.y, 2);
        EXPECT_TRUE(std::signbit(w.z));
    }
    Vec3f n(kNaN, -3, 0);
    // The return value is dropped, so only the in-place change is tested. A NaN component stays
    // NaN.
    n.abs();
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_EQ(n.y, 3);
}

TEST(Vec3f, LengthDotAndCross) {
    // A 3-4-5 triangle gives an exact length of 5, so EXPECT_EQ can be used instead of a
    // tolerance.
    EXPECT_EQ(Vec3f(3, 4, 0).length(), 5);
    EXPECT_EQ(Vec3f(3, 4, 0).lengthSquared(), 25);
    // 1*4 + 2*5 + 3*6 = 32.
    EXPECT_EQ(Vec3f(1, 2, 3).dot(Vec3f(4, 5, 6)), 32);
    EXPECT_TRUE(Vec3f(1, 0, 0).cross(Vec3f(0, 1, 0)) == Vec3f(0, 0, 1));
    // Swapping the operands flips the sign of the cross product.
    EXPECT_TRUE(Vec3f(0, 1, 0).cross(Vec3f(1, 0, 0)) == Vec3f(0, 0, -1));
    // (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3).
    EXPECT_TRUE(Vec3f(1, 2, 3).cross(Vec3f(4, 5, 6)) == Vec3f(-3, 6, -3));
}

TEST(Vec3f, ArithmeticWithVectorsAndScalars) {
    Vec3f a(1, 2, 3), b(4, 5, 6);
    EXPECT_TRUE(a + b == Vec3f(5, 7, 9));
    EXPECT_TRUE(a - b == Vec3f(-3, -3, -3));
    // Vector times vector multiplies component by component; it is not a dot product.
    EXPECT_TRUE(a * b == Vec3f(4, 10, 18));
    // 5/2 = 2.5 is exact in float, so exact equality holds.
    EXPECT_TRUE(b / a == Vec3f(4, 2.5f, 2));
    EXPECT_TRUE(a + 1 == Vec3f(2, 3, 4));
    EXPECT_TRUE(a - 1 == Vec3f(0, 1, 2));
    EXPECT_TRUE(a * 2 == Vec3f(2, 4, 6));
    // Three divisions, not a multiplication by 1/3: 5, 7 and 10 times the float
    // nearest 1/3 round away from 5/3, 7/3 and 10/3.
    EXPECT_TRUE(Vec3f(3, 6, 9) / 3 == Vec3f(1, 2, 3));
    EXPECT_EQ((Vec3f(1, 1, 1) / 3.0f).x, 1.0f / 3.0f);
    // Named float, so that the expected quotients are also computed as float divisions.
    const float three = 3;
    EXPECT_TRUE(Vec3f(5, 7, 10) / three == Vec3f(5 / three, 7 / three, 10 / three));
}

TEST(Vec3f, DivisionByZeroFollowsIeee) {
    // A positive value divided by +0 gives +infinity in every component.
    Vec3f inf = Vec3f(1, 2, 3) / 0.0f;
    EXPECT_EQ(inf.x, kInf);
    EXPECT_EQ(inf.y, kInf);
    EXPECT_EQ(inf.z, kInf);
    // 0/0 gives NaN in every component.
    Vec3f nan = Vec3f(0, 0, 0) / 0.0f;
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
}

TEST(Vec3f, AverageFaceNormalSumsTheFacesThatUseTheVertex) {
    // The second brace lists the vertex indices that averageFaceNormal searches, and the last
    // value is the face normal. The first argument of averageFaceNormal is the vertex and the
    // second is how many faces of the array to scan.
    Face f0{{0, 0, 0}, {0, 1, 2}, Vec3f(0, 0, 2)};
    Face f1{{0, 0, 0}, {2, 3, 4}, Vec3f(0, 3, 0)};
    Face f2{{0, 0, 0}, {5, 5, 6}, Vec3f(4, 0, 0)};
    Face f3{{0, 0, 0}, {7, 5, 8}, Vec3f(0, 4, 0)};
    Face* faces[] = {&f0, &f1, &f2, &f3};

    // Vertex 0 appears only in f0, so (0, 0, 2) normalises to (0, 0, 1).
    Vec3f one = averageFaceNormal(0, 3, faces);
    EXPECT_TRUE(one == Vec3f(0, 0, 1));

    // Vertex 2 appears in f0 and f1: (0, 0, 2) + (0, 3, 0) = (0, 3, 2), with length sqrt(13).
    Vec3f shared = averageFaceNormal(2, 3, faces);  // (0, 3, 2) normalised
    EXPECT_FLOAT_EQ(shared.y, 3 / std::sqrt(13.0f));
    EXPECT_FLOAT_EQ(shared.z, 2 / std::sqrt(13.0f));

    // A face that lists the vertex twice counts twice; alone it still normalises.
    EXPECT_TRUE(averageFaceNormal(5, 3, faces) == Vec3f(1, 0, 0));
    // Beside a face that lists it once: (8, 4, 0) normalised, not (4, 4, 0).
    Vec3f twice = averageFaceNormal(5, 4, faces);
    // (8, 4, 0) has length sqrt(80) = 4*sqrt(5), which gives (2, 1, 0)/sqrt(5).
    EXPECT_FLOAT_EQ(twice.x, 2 / std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(twice.y, 1 / std::sqrt(5.0f));
    EXPECT_EQ(twice.z, 0);

    // A vertex found in no face, a zero count and a negative count all leave a zero sum, and
    // normalising that zero sum gives NaN in every component.
    for (int faceCount : {3, 0, -1}) {
        Vec3f none = averageFaceNormal(faceCount == 3 ? 99 : 0, faceCount, faces);
        EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z)) << faceCount;
    }
}

}  // namespace

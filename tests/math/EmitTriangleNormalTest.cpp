// emitTriangleNormal against a real OpenGL context: the current normal is read
// back with glGetFloatv(GL_CURRENT_NORMAL).
#include "GlTestContext.h"
#include "Vec3f.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads the normal GL currently holds, the one the last normal call set.
Vec3f currentNormal() {
    float n[3];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    return Vec3f(n[0], n[1], n[2]);
}

TEST(EmitTriangleNormal, SendsTheUnitNormalOfTheCounterClockwiseSide) {
    struct Case {
        Vec3f a, b, c, normal;
    };
    // Each expected normal is (b - a) × (c - a) scaled to unit length: in the last case (0, 0, 2)
    // × (3, 0, 0) = (0, 6, 0).
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 5, 0}, {0, 0, 3}, {1, 0, 0}},
        {{1, 1, 1}, {1, 1, 3}, {4, 1, 1}, {0, 1, 0}},
    };
    for (const Case& k : cases) {
        // A sentinel normal, so a call that sends nothing leaves (7, 7, 7) and fails the check.
        glNormal3f(7, 7, 7);
        emitTriangleNormal(k.a, k.b, k.c);
        Vec3f n = currentNormal();
        EXPECT_FLOAT_EQ(n.x, k.normal.x);
        EXPECT_FLOAT_EQ(n.y, k.normal.y);
        EXPECT_FLOAT_EQ(n.z, k.normal.z);
    }
}

TEST(EmitTriangleNormal, CollinearPointsSendNaN) {
    // The cross product is zero, so scaling it to unit length divides zero by zero.
    emitTriangleNormal(Vec3f(0, 0, 0), Vec3f(1, 1, 1), Vec3f(2, 2, 2));
    Vec3f n = currentNormal();
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
}

TEST(EmitTriangleNormal, LeavesNoGlError) {
    emitTriangleNormal(Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 1, 0));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest removes its own flags from argv first; the window gives every test a current
    // GL context.
    createHiddenGlWindow(&argc, argv);
    return RUN_ALL_TESTS();
}

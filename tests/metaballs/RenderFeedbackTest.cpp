// The surface through real OpenGL (Mesa): feedback mode returns one polygon for every
// triangle that the polygonised voxels' cases list.

#include "CubeTables.h"
#include "FieldScenes.h"
#include "GlTestContext.h"
#include "MetaballField.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

TEST(RenderFeedback, MesaReceivesEveryTriangle) {
    int argc = 1;
    char name[] = "metaballs_feedback_test";
    char* argv[] = {name, nullptr};
    const int window = createHiddenGlWindow(&argc, argv, 64, 64);
    ASSERT_GT(window, 0);

    MetaballField field(42);
    loadScene(field, handsScene());

    // Field coordinates straight to clip space, halved so nothing is clipped.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.5f, 0.5f, 0.5f);
    glDisable(GL_CULL_FACE);

    field.render();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const long long triangles = polygonisedTriangleCount(field);
    ASSERT_GT(triangles, 1000);

    // Per triangle: the polygon token, the vertex count and three xyz vertices.
    std::vector<GLfloat> buffer(size_t(triangles) * 11 + 1024);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    field.render();
    const GLint used = glRenderMode(GL_RENDER);
    ASSERT_GE(used, 0) << "feedback buffer overflow";

    long long polygons = 0;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[i]);
        ASSERT_EQ(token, GL_POLYGON_TOKEN) << "at " << i;
        const GLint count = GLint(buffer[i + 1]);
        EXPECT_EQ(count, 3);
        i += 2 + 3 * count;
        ++polygons;
    }
    EXPECT_EQ(polygons, triangles);
    EXPECT_EQ(polygonisedTriangleCount(field), triangles);
    glutDestroyWindow(window);
}

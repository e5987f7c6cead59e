/*
 * Reads a recorded call stream back as triangle blocks. It expects glBegin(GL_TRIANGLES), then
 * normal/vertex pairs, then glEnd. At the first malformed piece it adds a gtest failure and
 * returns the blocks gathered so far.
 */
#include "RecordedTriangles.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

std::vector<std::vector<float>> recordedTriangleBlocks(const std::vector<GlCall>& calls) {
    std::vector<std::vector<float>> blocks;
    size_t i = 0;
    while (i < calls.size()) {
        if (calls[i].kind != GlCall::Begin || calls[i].mode != GL_TRIANGLES) {
            ADD_FAILURE() << "call " << i << " is not glBegin(GL_TRIANGLES)";
            return blocks;
        }
        ++i;
        std::vector<float> block;
        while (i < calls.size() && calls[i].kind != GlCall::End) {
            if (calls[i].kind != GlCall::Normal || i + 1 >= calls.size() ||
                calls[i + 1].kind != GlCall::Vertex) {
                ADD_FAILURE() << "call " << i << " does not start a normal/vertex pair";
                return blocks;
            }
            // Copies the normal's three floats and then the vertex's three, six per vertex.
            for (int pair = 0; pair < 2; ++pair) block.insert(block.end(), calls[i + pair].v, calls[i + pair].v + 3);
            i += 2;
        }
        if (i == calls.size()) {
            ADD_FAILURE() << "glBegin without glEnd";
            return blocks;
        }
        ++i;  // glEnd
        // 18 floats make one triangle (3 vertices × 6). A block of 24 floats reports "block of 4
        // vertices".
        if (block.size() % 18 != 0) {
            ADD_FAILURE() << "block of " << block.size() / 6 << " vertices";
            return blocks;
        }
        // Empty blocks are skipped, so streams recorded with or without dropEmptyPairs give the
        // same result.
        if (!block.empty()) blocks.push_back(std::move(block));
    }
    return blocks;
}

#pragma once
// Recorded GL calls read back as blocks of triangles, for comparing two renders.

#include "GlRecorder.h"

#include <vector>

// The non-empty glBegin(GL_TRIANGLES)/glEnd blocks, in call order; each block is its
// (normal, vertex) pairs as 6 floats per vertex. Reports a gtest failure for a malformed
// stream (wrong mode, a vertex without its normal, a vertex count not a multiple of 3).
std::vector<std::vector<float>> recordedTriangleBlocks(const std::vector<GlCall>& calls);

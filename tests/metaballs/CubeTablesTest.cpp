// The marching-cubes tables, checked row by row against the cube's geometry.

#include "CubeTables.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace {

using Vec = std::array<double, 3>;

// These helpers work in double. Corner offsets are 0 or 1 and midpoints are halves, so every check
// below is exact.
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec corner(int c) { return {cornerOffsets[c][0], cornerOffsets[c][1], cornerOffsets[c][2]}; }
// Each midpoint coordinate is 0, 0.5 or 1.
Vec edgeMidpoint(int e) {
    const Vec a = corner(edgeCorners[e][0]);
    const Vec b = corner(edgeCorners[e][1]);
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}
// Bit c of the case index marks corner c as inside. For example, case 1 has only corner 0 inside.
bool inside(int caseIndex, int c) { return (caseIndex >> c) & 1; }

// A row ends at its first -1, or after all 16 slots.
std::vector<int> rowEntries(int caseIndex) {
    std::vector<int> entries;
    for (int i = 0; i < 16 && triangleTable[caseIndex][i] != -1; ++i) entries.push_back(triangleTable[caseIndex][i]);
    return entries;
}

}  // namespace

// A unit-length direction whose components sum to +1 is a single positive step along one axis, so
// the first corner of each edge is the lower one.
TEST(CubeTables, EdgesJoinNeighbouringCornersFromLowToHigh) {
    for (int e = 0; e < 12; ++e) {
        const Vec d = sub(corner(edgeCorners[e][1]), corner(edgeCorners[e][0]));
        EXPECT_EQ(dot(d, d), 1.0) << "edge " << e;
        EXPECT_EQ(d[0] + d[1] + d[2], 1.0) << "edge " << e << " runs downward";
    }
    // Corners 0 to 3 form the y = 0 layer, and corner c + 4 sits directly above corner c.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cornerOffsets[c][1], 0) << c;
        const Vec up = sub(corner(c + 4), corner(c));
        EXPECT_EQ(up, (Vec{0, 1, 0})) << c;
    }
}

// Compares sets, so this test does not catch an edge repeated within a row; it only checks that
// the row lists the edges whose two corners differ in inside-ness.
TEST(CubeTables, RowsAreTerminatedAndListExactlyTheCrossingEdges) {
    for (int c = 0; c < 256; ++c) {
        const std::vector<int> entries = rowEntries(c);
        for (size_t i = entries.size(); i < 16; ++i) EXPECT_EQ(triangleTable[c][i], -1) << "case " << c;
        // At most 15 entries means at most five triangles per row. TriangleCountsPerRow depends on
        // this bound for its indexing.
        ASSERT_EQ(entries.size() % 3, 0u) << "case " << c;
        ASSERT_LE(entries.size(), 15u) << "case " << c;

        std::set<int> crossing;
        for (int e = 0; e < 12; ++e) {
            if (inside(c, edgeCorners[e][0]) != inside(c, edgeCorners[e][1])) crossing.insert(e);
        }
        EXPECT_EQ(std::set<int>(entries.begin(), entries.end()), crossing) << "case " << c;
    }
}

// The normal (B - A) x (C - A), vertices at the edge midpoints, points from the inside
// corner of each of the triangle's edges toward its outside corner; summed over the
// three edges, so that triangles set obliquely across the cube count as well.
TEST(CubeTables, TrianglesFaceOutOfTheBlob) {
    for (int c = 0; c < 256; ++c) {
        const std::vector<int> entries = rowEntries(c);
        for (size_t t = 0; t < entries.size(); t += 3) {
            const Vec A = edgeMidpoint(entries[t]);
            const Vec B = edgeMidpoint(entries[t + 1]);
            const Vec C = edgeMidpoint(entries[t + 2]);
            // The vertex order A, B, C sets the winding, and therefore the sign of this normal.
            const Vec normal = cross(sub(B, A), sub(C, A));
            // A zero cross product would mean a collinear triangle.
            EXPECT_GT(dot(normal, normal), 0) << "case " << c << " triangle " << t / 3 << " is degenerate";
            double outward = 0;
            for (size_t v = t; v < t + 3; ++v) {
                const int a = edgeCorners[entries[v]][0];
                const int b = edgeCorners[entries[v]][1];
                // Always points from the inside corner of the crossed edge toward its outside
                // corner.
                const Vec inToOut = inside(c, a) ? sub(corner(b), corner(a)) : sub(corner(a), corner(b));
                outward += dot(normal, inToOut);
            }
            EXPECT_GT(outward, 0) << "case " << c << " triangle " << t / 3 << " faces inward";
        }
    }
}

// Each directed side may occur only once per row, so two triangles that share a side must run it
// in opposite directions, which gives a consistent winding.
TEST(CubeTables, TrianglesSharingAnEdgeRunItInOppositeDirections) {
    for (int c = 0; c < 256; ++c) {
        const std::vector<int> entries = rowEntries(c);
        std::set<std::pair<int, int>> directed;
        for (size_t t = 0; t < entries.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                // The side from vertex k to vertex k+1, wrapping from the third vertex back to the
                // first.
                const std::pair<int, int> side{entries[t + k], entries[t + (k + 1) % 3]};
                EXPECT_TRUE(directed.insert(side).second)
                    << "case " << c << ": edge " << side.first << "->" << side.second << " twice";
            }
        }
    }
}

TEST(CubeTables, TriangleCountsPerRow) {
    // Indexed by triangles per row, from 0 to 5.
    int rowsWith[6] = {0, 0, 0, 0, 0, 0};
    int total = 0;
    for (int c = 0; c < 256; ++c) {
        const int triangles = int(rowEntries(c).size() / 3);
        ++rowsWith[triangles];
        total += triangles;
    }
    // The histogram below gives 16 + 2*50 + 3*80 + 4*76 + 5*32 = 820 triangles over
    // 2+16+50+80+76+32 = 256 rows.
    EXPECT_EQ(total, 820);
    const int expected[6] = {2, 16, 50, 80, 76, 32};
    for (int t = 0; t < 6; ++t) EXPECT_EQ(rowsWith[t], expected[t]) << t << " triangles";
    EXPECT_TRUE(rowEntries(0).empty());
    EXPECT_TRUE(rowEntries(255).empty());
}

TEST(CubeTables, TellingRowsAsStored) {
    // Pins the exact entry order of some rows, which the set-based and orientation checks above do
    // not fix.
    const std::vector<std::pair<int, std::vector<int>>> rows = {
        {1, {3, 0, 8}},
        {2, {9, 0, 1}},
        {3, {3, 1, 8, 1, 9, 8}},
        {4, {11, 1, 2}},
        {8, {2, 3, 10}},
        {15, {11, 9, 8, 10, 11, 8}},
        {61, {0, 5, 7, 9, 5, 0, 0, 7, 10, 11, 1, 0, 0, 10, 11}},
        {105, {2, 0, 8, 10, 2, 8, 11, 4, 9, 6, 4, 11}},
        {128, {10, 7, 6}},
        {254, {8, 0, 3}},
    };
    for (const auto& [c, entries] : rows) EXPECT_EQ(rowEntries(c), entries) << "case " << c;
}

TEST(CubeTables, RowOneIsOneTriangleFacingAwayFromCornerZero) {
    // Edges 3, 0 and 8 are the three edges that meet at corner 0, at the origin.
    const Vec A = edgeMidpoint(3), B = edgeMidpoint(0), C = edgeMidpoint(8);
    EXPECT_EQ(A, (Vec{0, 0, 0.5}));
    EXPECT_EQ(B, (Vec{0.5, 0, 0}));
    EXPECT_EQ(C, (Vec{0, 0.5, 0}));
    // (0.5, 0, -0.5) x (0, 0.5, -0.5) = (0.25, 0.25, 0.25), which points away from corner 0.
    const Vec normal = cross(sub(B, A), sub(C, A));
    EXPECT_EQ(normal, (Vec{0.25, 0.25, 0.25}));
}

TEST(CubeTables, FaceNeighbourTable) {
    // The table is only filled by this call, so it has to run before faceNeighbourTable is read.
    buildNeighbourTable();
    int full = 0;
    for (int c = 0; c < 256; ++c) {
        // Only the low six bits may be set. The flags are zero only for the empty case (0) and the
        // full case (255).
        EXPECT_EQ(faceNeighbourTable[c] & 0xC0, 0) << c;
        EXPECT_EQ(faceNeighbourTable[c] == 0, c == 0 || c == 255) << c;
        full += faceNeighbourTable[c] == 0x3F;
    }
    EXPECT_EQ(full, 136);
    // Complementary cases, such as 1 and 254, give the same flags.
    const std::pair<int, int> cases[] = {
        {0, 0}, {255, 0}, {1, 0x2A}, {254, 0x2A}, {15, 0x33},
        {0x33, 0x0F}, {0x66, 0x3C}, {0x69, 0x3F}, {0x96, 0x3F},
    };
    for (const auto& [c, flags] : cases) EXPECT_EQ(faceNeighbourTable[c], flags) << "case " << c;

    // Building again writes the same table.
    std::vector<std::uint8_t> before(faceNeighbourTable, faceNeighbourTable + 256);
    // A second build gives the same table, so calling it more than once does no harm.
    buildNeighbourTable();
    EXPECT_EQ(std::vector<std::uint8_t>(faceNeighbourTable, faceNeighbourTable + 256), before);
}

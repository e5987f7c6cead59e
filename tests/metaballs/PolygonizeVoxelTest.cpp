// Polygonisation of single voxels: case index, vertices, sharing, energy cache, output.

#include "CubeTables.h"
#include "FieldScenes.h"
#include "GlRecorder.h"
#include "MetaballField.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

extern long long metaballEnergyEvaluations;

namespace {

class PolygonizeVoxel : public ::testing::Test {
protected:
    // One ball of strength 0.5 (radius about 4 voxels) centred on grid point `centre`.
    void SetUp() override { placeBall(60, 60, 60, 0.5f); }

    void placeBall(int i, int j, int k, float strength) {
        const ofPoint p(gridCoordinate(i, 120), gridCoordinate(j, 120), gridCoordinate(k, 120));
        field.setGridSize(120);
        field.setBalls(1, &p, &strength);
        const size_t P = 121;
        std::memset(field.pointDone, 0, P * P * P);
        std::memset(field.voxelState, 0, size_t(120) * 120 * 120);
        glRecorder.keepCalls = true;
        glRecorder.dropEmptyPairs = false;
        glRecorder.clear();
    }

    // Puts energies straight into the cache for the corners of voxel (x, y, z).
    void setCornerEnergies(int x, int y, int z, const float (&e)[8]) {
        for (int c = 0; c < 8; ++c) {
            const int p = (x + int(cornerOffsets[c][0])) +
                          121 * ((y + int(cornerOffsets[c][1])) + 121 * (z + int(cornerOffsets[c][2])));
            field.energy[p] = e[c];
            field.pointDone[p] = 1;
        }
    }

    float cornerCoordinate(int voxel, float offset) {
        return float(voxel * double(field.voxelSize) - 1.0 + offset * double(field.voxelSize));
    }

    MetaballField field{1};
};

}  // namespace

TEST_F(PolygonizeVoxel, WhollyOutsideOrInsideDrawsAnEmptyPair) {
    const struct {
        int x, y, z, caseIndex;
    } cases[] = {{60, 60, 60, 255}, {59, 59, 59, 255}, {20, 20, 20, 0}, {100, 60, 60, 0}};
    for (const auto& c : cases) {
        glRecorder.clear();
        EXPECT_EQ(field.polygonizeVoxel(c.x, c.y, c.z), c.caseIndex);
        ASSERT_EQ(glRecorder.calls.size(), 2u);
        EXPECT_EQ(glRecorder.calls[0].kind, GlCall::Begin);
        EXPECT_EQ(glRecorder.calls[0].mode, unsigned(GL_TRIANGLES));
        EXPECT_EQ(glRecorder.calls[1].kind, GlCall::End);
        EXPECT_EQ(field.voxelState[c.x + 120 * (c.y + 120 * c.z)], MetaballField::voxelPolygonised);
        EXPECT_EQ(field.numVertices, 0);
        EXPECT_EQ(field.numIndices, 0);
    }
}

// Inside means strictly above the level: a corner at exactly 100 is outside.
TEST_F(PolygonizeVoxel, CaseIndexFromTheCornerEnergies) {
    const struct {
        float e[8];
        int caseIndex;
    } cases[] = {
        {{200, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{200, 200, 200, 200, 0, 0, 0, 0}, 15},
        {{0, 0, 0, 0, 200, 200, 200, 200}, 240},
        {{100, 100, 100, 100, 100, 100, 100, 100}, 0},
        {{100.00001f, 100, 0, 0, 0, 0, 0, 0}, 1},
        {{200, 200, 200, 200, 200, 200, 200, 200}, 255},
    };
    for (const auto& c : cases) {
        setCornerEnergies(30, 30, 30, c.e);
        EXPECT_EQ(field.polygonizeVoxel(30, 30, 30), c.caseIndex);
    }
}

// Corners inside at 200 and outside at 0 put every vertex on its edge's midpoint.
// Each row comes out as listed, one vertex per crossed edge shared by its triangles.
TEST_F(PolygonizeVoxel, EveryCaseDrawsItsRowWithOneVertexPerEdge) {
    const int x = 30, y = 31, z = 32;
    for (int c = 0; c < 256; ++c) {
        float e[8];
        for (int k = 0; k < 8; ++k) e[k] = (c >> k) & 1 ? 200.0f : 0.0f;
        setCornerEnergies(x, y, z, e);
        glRecorder.clear();
        ASSERT_EQ(field.polygonizeVoxel(x, y, z), c);

        std::vector<int> row;
        for (int i = 0; triangleTable[c][i] != -1; ++i) row.push_back(triangleTable[c][i]);
        const std::vector<GlCall>& calls = glRecorder.calls;
        ASSERT_EQ(calls.size(), 2 + 2 * row.size()) << "case " << c;
        std::vector<int> firstUse;  // edges in the order they got their vertex
        for (size_t i = 0; i < row.size(); ++i) {
            const int edge = row[i];
            const GlCall& vertex = calls[2 + 2 * i];
            const int a = edgeCorners[edge][0], b = edgeCorners[edge][1];
            const int origin[3] = {x, y, z};
            for (int axis = 0; axis < 3; ++axis) {
                const float mid = (cornerOffsets[a][axis] + cornerOffsets[b][axis]) / 2;
                EXPECT_FLOAT_EQ(vertex.v[axis], cornerCoordinate(origin[axis], mid)) << "case " << c;
            }
            BlobVertex expected{{vertex.v[0], vertex.v[1], vertex.v[2]}, {0, 0, 0}};
            field.computeNormal(expected);
            for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(calls[1 + 2 * i].v[axis], expected.normal[axis]);

            // The index buffer keeps this voxel's indices until the next one.
            size_t number = 0;
            while (number < firstUse.size() && firstUse[number] != edge) ++number;
            if (number == firstUse.size()) firstUse.push_back(edge);
            EXPECT_EQ(field.indices[i], number) << "case " << c << " entry " << i;
        }
        const size_t made = firstUse.size();
        if (c == 1) {
            EXPECT_EQ(made, 3u);
        }
        if (row.size() == 15) {
            EXPECT_TRUE(made == 7 || made == 9) << "case " << c << ": " << made;
        }
        EXPECT_EQ(made == 12, c == 90 || c == 165) << "case " << c;
    }
}

TEST_F(PolygonizeVoxel, CornerAtTheLevelCarriesTheVertex) {
    const int x = 40, y = 40, z = 40;
    setCornerEnergies(x, y, z, {300, 100, 0, 0, 100, 0, 0, 0});
    ASSERT_EQ(field.polygonizeVoxel(x, y, z), 1);
    // Row 1: edges 3, 0, 8. Edge 0 ends at corner 1, edge 8 at corner 4, both at the
    // level; edge 3 runs to an energy of 0, two thirds of the way.
    const std::vector<GlCall>& calls = glRecorder.calls;
    ASSERT_EQ(calls.size(), 8u);
    const float expected[3][3] = {
        {cornerCoordinate(x, 0), cornerCoordinate(y, 0), cornerCoordinate(z, 2.0f / 3)},
        {cornerCoordinate(x, 1), cornerCoordinate(y, 0), cornerCoordinate(z, 0)},
        {cornerCoordinate(x, 0), cornerCoordinate(y, 1), cornerCoordinate(z, 0)},
    };
    for (int v = 0; v < 3; ++v) {
        for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(calls[2 + 2 * v].v[a], expected[v][a]) << v << a;
    }
    EXPECT_EQ(calls[4].v[0], expected[1][0]);  // exactly on corner 1
}

TEST_F(PolygonizeVoxel, EachGridPointIsEvaluatedOncePerFrame) {
    const long long start = metaballEnergyEvaluations;
    field.polygonizeVoxel(62, 60, 60);
    EXPECT_EQ(metaballEnergyEvaluations - start, 8);
    field.polygonizeVoxel(63, 60, 60);  // shares the face x = 63
    EXPECT_EQ(metaballEnergyEvaluations - start, 12);
    field.polygonizeVoxel(62, 61, 61);  // shares an edge with the first
    EXPECT_EQ(metaballEnergyEvaluations - start, 18);
    field.polygonizeVoxel(62, 60, 60);
    EXPECT_EQ(metaballEnergyEvaluations - start, 18);
}

// Grid points with a coordinate of 0, 1 or n are outside, evaluated or not, so a blob
// that reaches the side of the cube is closed off between grid coordinates 1 and 2.
TEST_F(PolygonizeVoxel, BorderPointsAreOutsideWithoutEvaluation) {
    placeBall(2, 60, 60, 0.5f);
    const long long start = metaballEnergyEvaluations;
    EXPECT_EQ(field.polygonizeVoxel(0, 60, 60), 0);
    EXPECT_EQ(metaballEnergyEvaluations - start, 0);
    for (int c = 0; c < 8; ++c) {
        const int p = int(cornerOffsets[c][0]) + 121 * ((60 + int(cornerOffsets[c][1])) +
                                                        121 * (60 + int(cornerOffsets[c][2])));
        EXPECT_EQ(field.pointDone[p], 1);
        EXPECT_EQ(field.energy[p], 0.0f);
    }
    // Corners 1, 2, 5, 6 lie at x = 2, inside; the others at x = 1, border.
    EXPECT_EQ(field.polygonizeVoxel(1, 60, 60), 0x66);
    EXPECT_EQ(metaballEnergyEvaluations - start, 4);

    // The high side: grid coordinate 120 is border, 119 is not.
    placeBall(118, 60, 60, 0.5f);
    EXPECT_EQ(field.polygonizeVoxel(119, 60, 60), 0x99);
    EXPECT_EQ(field.polygonizeVoxel(118, 60, 60), 255);
}

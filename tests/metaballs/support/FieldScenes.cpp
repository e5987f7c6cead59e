/*
 * Builds the ball scenes used by the metaball tests and reads back what a MetaballField cached in
 * one frame. loadScene puts a scene into a field at grid 120, and sweepAllVoxels then polygonises
 * every voxel. The read-outs only inspect the field's arrays afterwards. Grid points are indexed x
 * + P * (y + P * z) with P = pointsPerAxis, and voxels use the same layout with gridSize in place
 * of P.
 */
#include "FieldScenes.h"

#include "CubeTables.h"

#include <cmath>
#include <cstring>

std::vector<ofPoint> handPositions() {
    std::vector<ofPoint> p;
    for (int hand = 0; hand < 2; ++hand) {
        const double side = hand == 0 ? -1.0 : 1.0;  // left hand at -x
        const double wrist[3] = {0.35 * side, -0.3, 0.05 * side};
        p.emplace_back(float(wrist[0]), float(wrist[1]), float(wrist[2]));
        // Angle of each finger from +y; the thumb points toward the other hand.
        const double angles[5] = {-1.3, -0.55, -0.17, 0.21, 0.59};
        // Each hand adds 1 wrist plus 5 fingers of 4 joints, so 21 points per hand and 42 in all.
        for (int f = 0; f < 5; ++f) {
            const double angle = angles[f] * side;
            // The thumb's segments are 0.06 long and the other fingers' are 0.07.
            const double step = f == 0 ? 0.06 : 0.07;
            double dir[3] = {-std::sin(angle), std::cos(angle), 0.0};
            double at[3] = {wrist[0], wrist[1], wrist[2]};
            // Each joint is placed before the direction is bent, so the first segment stays in the
            // wrist's plane and the bend after the fourth joint places no point.
            for (int joint = 0; joint < 4; ++joint) {
                for (int a = 0; a < 3; ++a) at[a] += step * dir[a];
                p.emplace_back(float(at[0]), float(at[1]), float(at[2]));
                // Each joint bends the finger a little further toward +z.
                const double bend = 0.3;
                // Rotates dir about the x axis by 0.3 rad, which keeps it a unit vector. A finger
                // starting along (0, 1, 0) turns to (0, cos 0.3, sin 0.3) ≈ (0, 0.955, 0.296)
                // after one joint.
                const double y = dir[1] * std::cos(bend) - dir[2] * std::sin(bend);
                const double z = dir[1] * std::sin(bend) + dir[2] * std::cos(bend);
                dir[1] = y;
                dir[2] = z;
            }
        }
    }
    return p;
}

BallScene handsScene() {
    std::vector<ofPoint> p = handPositions();
    return {"hands", p, std::vector<float>(p.size(), 0.147f)};
}

// The voxel size is rounded to float before the product is taken in double. For n = 120, g = 0
// gives -1, g = 120 gives about +1, and g = 60 lands near 0.
float gridCoordinate(int g, int n) {
    const float voxelSize = float(2.0 / n);
    return float(g * double(voxelSize) - 1.0);
}

std::vector<BallScene> trackingScenes() {
    std::vector<BallScene> scenes;
    scenes.push_back({"oneBall", {ofPoint(0.1f, -0.05f, 0.2f)}, {0.5f}});
    scenes.push_back({"twoApart", {ofPoint(-0.4f, 0, 0), ofPoint(0.4f, 0.1f, -0.1f)}, {0.3f, 0.3f}});
    scenes.push_back({"twoMerged", {ofPoint(-0.05f, 0, 0), ofPoint(0.06f, 0.02f, 0)}, {0.3f, 0.3f}});
    scenes.push_back(handsScene());

    // Balls on grid points, so weak that only their own grid point is inside: pairs
    // diagonal on a face (xy, yz, xz), a pair on a voxel's long diagonal, and four balls
    // on corners 0, 2, 5, 7 of voxel (60, 60, 60), whose every face alternates.
    BallScene alternating{"alternatingCorners", {}, {}};
    auto at = [](int i, int j, int k) {
        return ofPoint(gridCoordinate(i, 120), gridCoordinate(j, 120), gridCoordinate(k, 120));
    };
    // Each row holds two grid points of one pair. The first differs in x and y, the second in y
    // and z, the third in x and z, and the last in all three axes.
    const int pairs[4][6] = {
        {40, 40, 40, 41, 41, 40}, {80, 40, 40, 80, 41, 41},
        {40, 80, 40, 41, 80, 41}, {80, 80, 80, 81, 81, 81},
    };
    for (const int* q : pairs) {
        alternating.positions.push_back(at(q[0], q[1], q[2]));
        alternating.positions.push_back(at(q[3], q[4], q[5]));
        // Two strengths per pair keep strengths index-aligned with positions.
        alternating.strengths.insert(alternating.strengths.end(), 2, 0.012f);
    }
    // Each corner offset is added to grid point (60, 60, 60) and truncated to int.
    for (const float* c : {cornerOffsets[0], cornerOffsets[2], cornerOffsets[5], cornerOffsets[7]}) {
        alternating.positions.push_back(at(60 + int(c[0]), 60 + int(c[1]), 60 + int(c[2])));
        alternating.strengths.push_back(0.0075f);
    }
    scenes.push_back(alternating);

    // 60 small blobs on a jittered 5 x 4 x 3 lattice, each a few voxels across.
    BallScene many{"manySmallBlobs", {}, {}};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 5; ++i) {
                // n runs 0..59 over the lattice. For example, i = 3, j = 2, k = 0 gives n = 13 and
                // the ball (0.366, 0.171, -0.291) with strength 0.05.
                const int n = i + 5 * (j + 4 * k);
                many.positions.emplace_back(-0.6f + 0.3f * i + 0.011f * (n % 7),
                                            -0.45f + 0.3f * j + 0.007f * (n % 5),
                                            -0.3f + 0.3f * k + 0.009f * (n % 3));
                many.strengths.push_back(0.04f + 0.01f * (n % 4));
            }
        }
    }
    scenes.push_back(many);

    // Blobs that reach the sides of the cube, where the border points close them off.
    scenes.push_back({"cutBySides",
                      {ofPoint(0.97f, 0.2f, 0), ofPoint(-0.97f, -0.97f, 0.3f), ofPoint(0, 0, -2.0f)},
                      {0.3f, 0.3f, 0.3f}});
    // One ball against each side alone, so that each side's border rule has to close it.
    const char* const sides[6] = {"cutAtLowX", "cutAtHighX", "cutAtLowY", "cutAtHighY", "cutAtLowZ", "cutAtHighZ"};
    for (int side = 0; side < 6; ++side) {
        float at[3] = {0.1f, -0.1f, 0.05f};
        // side / 2 picks the axis and an even side sits at the low end. So side 3 puts the ball at
        // (0.1, 0.97, 0.05), which is cutAtHighY.
        at[side / 2] = side % 2 == 0 ? -0.97f : 0.97f;
        scenes.push_back({sides[side], {ofPoint(at[0], at[1], at[2])}, {0.3f}});
    }
    return scenes;
}

void loadScene(MetaballField& field, const BallScene& scene) {
    field.setGridSize(120);
    buildNeighbourTable();
    // The grid is set to 120 and the neighbour table is built before the balls are handed over.
    field.setBalls(int(scene.positions.size()), scene.positions.data(), scene.strengths.data());
}

void sweepAllVoxels(MetaballField& field) {
    const int n = field.gridSize;
    const size_t P = size_t(field.pointsPerAxis);
    // pointDone spans all P³ points while voxelState spans n³ voxels. The vertex and index counts
    // are reset alongside them.
    std::memset(field.pointDone, 0, P * P * P);
    std::memset(field.voxelState, 0, size_t(n) * n * n);
    field.numVertices = field.numIndices = 0;
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) field.polygonizeVoxel(x, y, z);
        }
    }
}

// Bit c is set only when corner c's cached energy is strictly above level. If only corners 0 and 3
// are above, the result is 1 + 8 = 9.
int cachedCaseIndex(const MetaballField& field, int x, int y, int z) {
    const int P = field.pointsPerAxis;
    int caseIndex = 0;
    for (int c = 0; c < 8; ++c) {
        const int p = (x + int(cornerOffsets[c][0])) +
                      P * ((y + int(cornerOffsets[c][1])) + P * (z + int(cornerOffsets[c][2])));
        if (field.energy[p] > field.level) caseIndex |= 1 << c;
    }
    return caseIndex;
}

long long polygonisedVoxelCount(const MetaballField& field) {
    const long long voxels = (long long)field.gridSize * field.gridSize * field.gridSize;
    long long count = 0;
    // Each comparison adds 0 or 1. The total is kept in long long.
    for (long long v = 0; v < voxels; ++v) count += field.voxelState[v] == MetaballField::voxelPolygonised;
    return count;
}

long long polygonisedTriangleCount(const MetaballField& field) {
    const int n = field.gridSize;
    long long triangles = 0;
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Only polygonised voxels count, and their case is recomputed from the cached
                // energies.
                if (field.voxelState[x + n * (y + n * z)] != MetaballField::voxelPolygonised) continue;
                const std::int8_t* row = triangleTable[cachedCaseIndex(field, x, y, z)];
                int entries = 0;
                while (row[entries] != -1) ++entries;
                triangles += entries / 3;
            }
        }
    }
    return triangles;
}

long long evaluatedPointCount(const MetaballField& field) {
    const int n = field.gridSize;
    const int P = field.pointsPerAxis;
    long long count = 0;
    // Counts pointDone only over indices 2 through n-1 on each axis. The outer layers of the
    // P-wide array are left out.
    for (int k = 2; k < n; ++k) {
        for (int j = 2; j < n; ++j) {
            for (int i = 2; i < n; ++i) count += field.pointDone[i + P * (j + P * k)];
        }
    }
    return count;
}

// Voxel polygonisation and surface tracking of MetaballField.

#include "CubeTables.h"
#include "MetaballField.h"

#include <GL/gl.h>

#include <cstring>

namespace {

constexpr std::uint16_t noVertex = 0xFFFF;

// Face neighbours in the bit order of faceNeighbourTable.
constexpr int faceNeighbourSteps[6][3] = {
    {+1, 0, 0}, {-1, 0, 0}, {0, +1, 0}, {0, -1, 0}, {0, 0, +1}, {0, 0, -1},
};

// The axis (0 x, 1 y, 2 z) along which edge e runs from its first corner to its second.
constexpr int edgeAxis(int e) {
    const int a = edgeCorners[e][0], b = edgeCorners[e][1];
    return cornerOffsets[a][0] != cornerOffsets[b][0] ? 0 : cornerOffsets[a][1] != cornerOffsets[b][1] ? 1 : 2;
}

// Slot of a grid edge among the remembered normals (Fibonacci hashing).
inline std::uint32_t normalSlot(std::uint32_t edge) {
    static_assert(MetaballField::rememberedNormalSlots == 1 << 15, "the shift below takes 15 bits");
    return (edge * 2654435761u) >> 17;
}

// One glBegin/glEnd pair, also when there is nothing to draw.
void drawTriangles(const BlobVertex* vertices, const std::uint16_t* indices, int count) {
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < count; ++i) {
        const BlobVertex& v = vertices[indices[i]];
        glNormal3fv(v.normal);
        glVertex3fv(v.pos);
    }
    glEnd();
}

}  // namespace

int MetaballField::polygonizeVoxel(int x, int y, int z) {
    const int n = gridSize;
    const int P = pointsPerAxis;

    // Corner energies, each grid point evaluated at most once per frame. Points with a
    // coordinate <= 1 or >= n are outside by definition, which keeps every flood away
    // from the grid's edge.
    float cornerEnergy[8];
    int cornerPoint[8];
    int caseIndex = 0;
    for (int c = 0; c < 8; ++c) {
        const int i = x + int(cornerOffsets[c][0]);
        const int j = y + int(cornerOffsets[c][1]);
        const int k = z + int(cornerOffsets[c][2]);
        const int p = i + P * (j + P * k);
        cornerPoint[c] = p;
        if (!pointDone[p]) {
            const bool border = i <= 1 || j <= 1 || k <= 1 || i >= n || j >= n || k >= n;
            energy[p] = border ? 0.0f
                               : fieldEnergy(float(i * double(voxelSize) - 1.0),
                                             float(j * double(voxelSize) - 1.0),
                                             float(k * double(voxelSize) - 1.0));
            pointDone[p] = 1;
        }
        cornerEnergy[c] = energy[p];
        if (cornerEnergy[c] > level) caseIndex |= 1 << c;
    }

    // One vertex per crossed edge, shared by the triangles of this voxel.
    std::uint16_t edgeVertex[12];
    for (std::uint16_t& v : edgeVertex) v = noVertex;
    const double ox = x * double(voxelSize) - 1.0;
    const double oy = y * double(voxelSize) - 1.0;
    const double oz = z * double(voxelSize) - 1.0;
    const std::int8_t* row = triangleTable[caseIndex];
    for (int t = 0; row[t] != -1; ++t) {
        const int e = row[t];
        if (edgeVertex[e] == noVertex) {
            edgeVertex[e] = std::uint16_t(numVertices);
            const int a = edgeCorners[e][0];
            const int b = edgeCorners[e][1];
            // The two corners lie on opposite sides of the level, so the divisor is not 0.
            const double s = (double(level) - cornerEnergy[a]) /
                             (double(cornerEnergy[b]) - cornerEnergy[a]);
            if (numVertices < maxVertices) {
                BlobVertex& v = vertices[numVertices];
                v.pos[0] = float(ox + (cornerOffsets[a][0] * (1 - s) + cornerOffsets[b][0] * s) * voxelSize);
                v.pos[1] = float(oy + (cornerOffsets[a][1] * (1 - s) + cornerOffsets[b][1] * s) * voxelSize);
                v.pos[2] = float(oz + (cornerOffsets[a][2] * (1 - s) + cornerOffsets[b][2] * s) * voxelSize);
                // Edges run from the lower corner up, so the first corner names the edge.
                // Unsigned: 3 * index passes INT_MAX on the largest grids. A key that wraps
                // onto another edge's is harmless: an entry is used only for the same
                // position bits, and those have the same normal.
                const std::uint32_t edge = 3u * std::uint32_t(cornerPoint[a]) + std::uint32_t(edgeAxis(e));
                RememberedNormal& r = rememberedNormals[normalSlot(edge)];
                if (r.frame == normalFrame && r.edge == edge && std::memcmp(r.pos, v.pos, sizeof v.pos) == 0) {
                    std::memcpy(v.normal, r.normal, sizeof v.normal);
                } else {
                    computeNormal(v);
                    r.frame = normalFrame;
                    r.edge = edge;
                    std::memcpy(r.pos, v.pos, sizeof r.pos);
                    std::memcpy(r.normal, v.normal, sizeof r.normal);
                }
                ++numVertices;
            }
        }
        if (numIndices < maxIndices) indices[numIndices++] = edgeVertex[e];
    }

    voxelState[x + n * (y + n * z)] = voxelPolygonised;

    drawTriangles(vertices, indices, numIndices);
    numVertices = 0;
    numIndices = 0;
    return caseIndex;
}

void MetaballField::render() {
    // Not sized yet: there is no grid to track on.
    if (gridSize == 0) return;

    const int n = gridSize;
    numVertices = 0;
    numIndices = 0;
    forgetNormals();
    std::memset(pointDone, 0, size_t(pointsPerAxis) * pointsPerAxis * pointsPerAxis);
    std::memset(voxelState, 0, size_t(n) * n * n);

    for (int i = 0; i < numBalls; ++i) {
        const Metaball& ball = balls[i];
        if (!(ball.strength > 0)) continue;
        const int x = worldToVoxel(ball.pos[0]);
        const int y = worldToVoxel(ball.pos[1]);
        int z = worldToVoxel(ball.pos[2]);

        // Walk toward -z through wholly inside voxels until the surface. An inside voxel
        // has no border corner, so the walk stops at z = 1 at the latest. Running into a
        // voxel polygonised earlier in this frame means this blob is drawn already.
        int caseIndex = 255;
        while (caseIndex == 255) {
            if (voxelState[x + n * (y + n * z)] == voxelPolygonised) break;
            caseIndex = polygonizeVoxel(x, y, z);
            if (caseIndex == 255) --z;
        }
        if (caseIndex == 255) continue;

        // Flood along the surface through the faces it crosses, last queued first.
        queueNeighbours(caseIndex, x, y, z);
        while (openCount != 0) {
            --openCount;
            const int vx = openVoxels[3 * openCount];
            const int vy = openVoxels[3 * openCount + 1];
            const int vz = openVoxels[3 * openCount + 2];
            queueNeighbours(polygonizeVoxel(vx, vy, vz), vx, vy, vz);
        }
    }

    // Every voxel has drawn and emptied the buffer already; this pair draws what is
    // left, which is nothing.
    drawTriangles(vertices, indices, numIndices);
}

void MetaballField::queueNeighbours(int caseIndex, int x, int y, int z) {
    const std::uint8_t flags = faceNeighbourTable[caseIndex];
    for (int k = 0; k < 6; ++k) {
        if (flags & (1u << k)) {
            queueVoxel(x + faceNeighbourSteps[k][0], y + faceNeighbourSteps[k][1],
                       z + faceNeighbourSteps[k][2]);
        }
    }
}

void MetaballField::queueVoxel(int x, int y, int z) {
    std::uint8_t& state = voxelState[x + gridSize * (y + gridSize * z)];
    if (state == voxelPolygonised || state == voxelQueued) return;
    if (openCount == openCapacity) {
        // Grows by doubling and never shrinks, so a steady scene stops allocating.
        const int capacity = 2 * openCapacity;
        int* grown = new int[3 * capacity];
        std::memcpy(grown, openVoxels, sizeof(int) * 3 * openCount);
        delete[] openVoxels;
        openVoxels = grown;
        openCapacity = capacity;
    }
    openVoxels[3 * openCount] = x;
    openVoxels[3 * openCount + 1] = y;
    openVoxels[3 * openCount + 2] = z;
    state = voxelQueued;
    ++openCount;
}

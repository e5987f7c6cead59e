#pragma once
// MetaballField: up to 64 weighted balls in the cube [-1, 1]^3 and the iso-surface of
// their energy, drawn by marching cubes with surface tracking.
//
// Energy at a point: sum over balls 0..numBalls-1 of strength / max(d^2, 0.0001).
// A point is inside when its energy is strictly above level (100).
// Grid: n = gridSize voxels per axis; grid point (i, j, k), 0 <= i, j, k <= n, lies at
// (i, j, k) * voxelSize - 1. energy/pointDone hold point (i, j, k) at i + P*(j + P*k),
// P = pointsPerAxis = n + 1; voxelState holds voxel (x, y, z) at x + n*(y + n*z).
// Grid points with a coordinate <= 1 or >= n count as energy 0, which closes every
// surface off inside the grid.
//
// Calling order: constructor, setGridSize(n) once (2 <= n <= maxGridSize),
// buildNeighbourTable() (CubeTables.h) once, then per frame setBalls(...) and render()
// with a GL context current. render() draws triangles in field coordinates, wound
// counter-clockwise seen from outside, under whatever transform and lighting the caller
// set.
// Everything is allocated in setGridSize; a frame only reuses it, except that the
// voxel queue doubles when a frame needs more room than any frame before.
//
// Input: counts above numBalls are ignored, positions are clamped to
// [voxelSize - 1, 1 - voxelSize] (a NaN coordinate is stored as 0), negative, NaN and
// infinite strengths are stored as 0. A field asked for more than 64 balls holds 64.
// animate with an infinite or NaN dt leaves every position within the same bounds.
// animate counts a timer that is no longer finite as run out: it draws a new timer and goal.
//
// Precision: fieldEnergy sums in double; computeNormal rounds each ball's weight and the length to float.

#include "BlobVertex.h"
#include "Metaball.h"
#include "ofPoint.h"

#include <cstdint>

class MetaballField {
public:
    static constexpr int maxBalls = 64;
    // The largest grid whose grid-point index, i + P*(j + P*k) with P = n + 1, fits an int.
    static constexpr int maxGridSize = 1289;
    // voxelState values.
    static constexpr std::uint8_t voxelUnreached = 0;
    static constexpr std::uint8_t voxelPolygonised = 1;
    static constexpr std::uint8_t voxelQueued = 2;

    explicit MetaballField(int numBalls);
    ~MetaballField();
    MetaballField(const MetaballField&) = delete;
    MetaballField& operator=(const MetaballField&) = delete;

    // Sets n voxels per axis, allocates grids and buffers (releasing earlier ones) and
    // clamps the balls' positions to the new bounds. An n below 2 or above maxGridSize is
    // refused: the field keeps the size it had, and a field that was never sized draws
    // nothing. When an allocation throws, the field is left exactly as it was.
    void setGridSize(int n);
    // Balls 0..count-1 take the positions (clamped), strengths and zero velocity.
    void setBalls(int count, const ofPoint* positions, const float* strengths);
    // setBalls without the strengths.
    void setBallPositions(int count, const ofPoint* positions);
    int getNumBalls();
    // Moves every ball toward its goal, speed at most 0.2 per unit of dt.
    void animate(float dt);

    // Index of the grid point nearest to coordinate c (halves up), for c >= -1.
    int worldToVoxel(float c);
    float fieldEnergy(float x, float y, float z);
    // Sets vertex.normal from vertex.pos: the unit vector along minus the gradient.
    void computeNormal(BlobVertex& vertex);

    // Polygonises voxel (x, y, z), each in 0..n-1, draws its triangles and returns its
    // case index.
    int polygonizeVoxel(int x, int y, int z);
    // Draws the whole surface, tracked from each ball of positive strength.
    void render();
    // Queues the face neighbours that faceNeighbourTable[caseIndex] names.
    void queueNeighbours(int caseIndex, int x, int y, int z);
    // Queues voxel (x, y, z) unless it is polygonised or already queued.
    void queueVoxel(int x, int y, int z);
    // Drops every remembered normal; called whenever the balls change and per frame.
    void forgetNormals();

    float level;
    int numBalls;
    Metaball balls[maxBalls];
    int openCount;
    int openCapacity;
    int* openVoxels;  // openCapacity (x, y, z) triples; the last queued is taken first
    int gridSize;
    int pointsPerAxis;
    float voxelSize;
    float* energy;              // (n + 1)^3, valid where pointDone is 1
    std::uint8_t* pointDone;    // (n + 1)^3, 1 where energy holds this frame's value
    std::uint8_t* voxelState;   // n^3: voxelUnreached, voxelQueued or voxelPolygonised
    int maxVertices;
    int maxIndices;
    int numVertices;
    int numIndices;
    BlobVertex* vertices;       // maxVertices; one voxel's vertices at a time
    std::uint16_t* indices;     // maxIndices; three per triangle

    // Normals remembered by grid edge. Neighbouring voxels cut a shared edge at the
    // same place (almost always to the bit), and summing a normal over every ball is
    // most of what a tracked frame costs, so a vertex takes the normal remembered for
    // its edge when the entry is from this normalFrame and its position is the same
    // bit for bit; otherwise computeNormal runs and the entry is replaced. Either way
    // the normal is exactly what computeNormal gives for that position.
    struct RememberedNormal {
        std::uint32_t frame;
        std::uint32_t edge;  // 3 * (grid point of the edge's lower end) + axis
        float pos[3];
        float normal[3];
    };
    static constexpr int rememberedNormalSlots = 1 << 15;
    RememberedNormal* rememberedNormals;  // rememberedNormalSlots, allocated with the grid
    std::uint32_t normalFrame;            // entries of other frames are stale
};

#include "MetaballField.h"

#include "ofMath.h"
#include "ofTime.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef METABALLS_COUNT_EVALUATIONS
// Test builds count field evaluations to show that the per-frame cache works.
long long metaballEnergyEvaluations = 0;
#endif

namespace {

constexpr float energyDistanceFloor = 0.0001f;
constexpr int bufferCapacity = 60000;  // stays below 65536: indices are 16 bits

// One draw of the process-wide generator, uniform in 0..32767 whatever RAND_MAX is
// (the top 15 bits of rand()).
static_assert((RAND_MAX + 1ull) % 32768 == 0, "RAND_MAX + 1 must be a multiple of 32768");
int draw() {
    return int(unsigned(std::rand()) / unsigned((RAND_MAX + 1ull) / 32768));
}

float drawUnit() { return float(draw() / 32767.0); }                      // [0, 1]
float drawGoalComponent() { return float((2.0 * draw() / 32767.0 - 1.0) * 0.5); }  // [-0.5, 0.5]

// NaN passes ofClamp unchanged and would later index outside the grid; it becomes the
// cube's centre instead.
float clampCoordinate(float c, float lo, float hi) {
    return ofClamp(std::isnan(c) ? 0.0f : c, lo, hi);
}

constexpr long long cube(long long v) { return v * v * v; }
// The last grid point's index, P^3 - 1 with P = n + 1, fits an int up to maxGridSize.
static_assert(cube(MetaballField::maxGridSize + 1) - 1 <= INT_MAX &&
                  cube(MetaballField::maxGridSize + 2) - 1 > INT_MAX,
              "maxGridSize is the largest grid whose grid-point indices fit an int");

}  // namespace

MetaballField::MetaballField(int numBalls)
    : level(100.0f),
      numBalls(numBalls < 0 ? 0 : numBalls > maxBalls ? maxBalls : numBalls),
      openCount(0),
      openCapacity(32),
      openVoxels(new int[3 * 32]),
      gridSize(0),
      pointsPerAxis(0),
      voxelSize(0),
      energy(nullptr),
      pointDone(nullptr),
      voxelState(nullptr),
      maxVertices(0),
      maxIndices(0),
      numVertices(0),
      numIndices(0),
      vertices(nullptr),
      indices(nullptr),
      rememberedNormals(nullptr),
      normalFrame(1) {
    std::srand(unsigned(ofGetElapsedTimeMillis()));
    for (int i = 0; i < this->numBalls; ++i) {
        Metaball& b = balls[i];
        for (int a = 0; a < 3; ++a) b.pos[a] = b.vel[a] = 0;
        for (int a = 0; a < 3; ++a) b.goal[a] = drawGoalComponent();
        b.timer = drawUnit();
        b.strength = 1.0f;
    }
}

MetaballField::~MetaballField() {
    delete[] openVoxels;
    delete[] energy;
    delete[] pointDone;
    delete[] voxelState;
    delete[] vertices;
    delete[] indices;
    delete[] rememberedNormals;
}

void MetaballField::setGridSize(int n) {
    // Below 2 there is no voxel inside the border points and the position bounds would
    // cross; above maxGridSize a grid point's index no longer fits an int. The field
    // keeps the size it had (none, for a field never sized).
    if (n < 2 || n > maxGridSize) return;

    // Everything is allocated before anything is released or changed, so an allocation
    // that throws leaves the field as it was: size, grids, buffers and balls.
    const std::size_t points = (std::size_t(n) + 1) * (std::size_t(n) + 1) * (std::size_t(n) + 1);
    const std::size_t voxels = std::size_t(n) * std::size_t(n) * std::size_t(n);
    std::unique_ptr<float[]> newEnergy(new float[points]);
    std::unique_ptr<std::uint8_t[]> newPointDone(new std::uint8_t[points]);
    std::unique_ptr<std::uint8_t[]> newVoxelState(new std::uint8_t[voxels]);
    std::unique_ptr<BlobVertex[]> newVertices(new BlobVertex[bufferCapacity]);
    std::unique_ptr<std::uint16_t[]> newIndices(new std::uint16_t[bufferCapacity]);
    std::unique_ptr<RememberedNormal[]> newNormals(new RememberedNormal[rememberedNormalSlots]);

    delete[] energy;
    delete[] pointDone;
    delete[] voxelState;
    delete[] vertices;
    delete[] indices;
    delete[] rememberedNormals;
    energy = newEnergy.release();
    pointDone = newPointDone.release();
    voxelState = newVoxelState.release();
    vertices = newVertices.release();
    indices = newIndices.release();
    rememberedNormals = newNormals.release();

    gridSize = n;
    voxelSize = float(2.0 / n);
    pointsPerAxis = n + 1;
    maxVertices = maxIndices = bufferCapacity;
    std::memset(vertices, 0, sizeof(BlobVertex) * maxVertices);
    std::memset(indices, 0, sizeof(std::uint16_t) * maxIndices);
    std::memset(rememberedNormals, 0, sizeof(RememberedNormal) * rememberedNormalSlots);
    normalFrame = 1;

    // Positions stored for another size (or before the first) may lie outside this
    // grid's bounds; render relies on them being inside.
    const float lo = voxelSize - 1.0f;
    const float hi = 1.0f - voxelSize;
    for (int i = 0; i < numBalls; ++i) {
        for (float& c : balls[i].pos) c = clampCoordinate(c, lo, hi);
    }
}

void MetaballField::forgetNormals() {
    if (++normalFrame != 0) return;
    // The frame stamp wrapped: clear the stamps so no old entry can match again.
    if (rememberedNormals) {
        for (int i = 0; i < rememberedNormalSlots; ++i) rememberedNormals[i].frame = 0;
    }
    normalFrame = 1;
}

void MetaballField::setBalls(int count, const ofPoint* positions, const float* strengths) {
    if (count > numBalls) return;
    setBallPositions(count, positions);
    for (int i = 0; i < count; ++i) {
        // An infinite strength would make every inside energy infinite and the vertices
        // NaN; it is stored as 0, and so is NaN, which fails the comparison.
        balls[i].strength = strengths[i] > 0 && std::isfinite(strengths[i]) ? strengths[i] : 0.0f;
    }
}

void MetaballField::setBallPositions(int count, const ofPoint* positions) {
    if (count > numBalls) return;
    forgetNormals();
    const float lo = voxelSize - 1.0f;
    const float hi = 1.0f - voxelSize;
    for (int i = 0; i < count; ++i) {
        Metaball& b = balls[i];
        b.pos[0] = clampCoordinate(positions[i].x, lo, hi);
        b.pos[1] = clampCoordinate(positions[i].y, lo, hi);
        b.pos[2] = clampCoordinate(positions[i].z, lo, hi);
        b.vel[0] = b.vel[1] = b.vel[2] = 0;
    }
}

int MetaballField::getNumBalls() { return numBalls; }

void MetaballField::animate(float dt) {
    forgetNormals();
    const float lo = voxelSize - 1.0f;
    const float hi = 1.0f - voxelSize;
    for (int i = 0; i < numBalls; ++i) {
        Metaball& b = balls[i];
        for (int a = 0; a < 3; ++a) b.pos[a] = float(b.pos[a] + double(dt) * b.vel[a]);

        b.timer = float(double(b.timer) - dt);
        // A non-finite dt leaves a timer that would never run out again: it counts as run out.
        if (b.timer < 0 || !std::isfinite(b.timer)) {
            b.timer = drawUnit();
            for (int a = 0; a < 3; ++a) b.goal[a] = drawGoalComponent();
        }

        double d[3];
        for (int a = 0; a < 3; ++a) d[a] = double(b.goal[a]) - b.pos[a];
        const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A ball sitting on its goal has no direction to steer in; it keeps its velocity.
        if (dist > 0) {
            const double k = 0.1f * double(dt) / dist;
            for (int a = 0; a < 3; ++a) b.vel[a] = float(b.vel[a] + d[a] * k);
        }

        const double speed2 = double(b.vel[0]) * b.vel[0] + double(b.vel[1]) * b.vel[1] +
                              double(b.vel[2]) * b.vel[2];
        if (speed2 > 0.04f) {
            const double k = 0.2f / std::sqrt(speed2);
            for (int a = 0; a < 3; ++a) b.vel[a] = float(b.vel[a] * k);
        }

        for (int a = 0; a < 3; ++a) {
            // A non-finite dt leaves NaN (or an infinity) here; as in setBalls, NaN becomes
            // 0 before the clamp.
            if (std::isnan(b.pos[a])) b.pos[a] = 0;
            if (b.pos[a] < lo) {
                b.pos[a] = lo;
                b.vel[a] = 0;
            }
            if (b.pos[a] > hi) {
                b.pos[a] = hi;
                b.vel[a] = 0;
            }
        }
    }
}

int MetaballField::worldToVoxel(float c) {
    return int((double(c) + 1.0) / voxelSize + 0.5);
}

float MetaballField::fieldEnergy(float x, float y, float z) {
#ifdef METABALLS_COUNT_EVALUATIONS
    ++metaballEnergyEvaluations;
#endif
    double sum = 0;
    for (int i = 0; i < numBalls; ++i) {
        const Metaball& b = balls[i];
        const double dx = double(b.pos[0]) - x;
        const double dy = double(b.pos[1]) - y;
        const double dz = double(b.pos[2]) - z;
        double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < energyDistanceFloor) d2 = energyDistanceFloor;
        sum += b.strength / d2;
    }
    return float(sum);
}

void MetaballField::computeNormal(BlobVertex& vertex) {
    // Scalars rather than small arrays keep the sums in registers: this loop, one
    // division per ball and vertex, is most of the time a tracked frame takes.
    const double px = vertex.pos[0], py = vertex.pos[1], pz = vertex.pos[2];
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < numBalls; ++i) {
        const Metaball& b = balls[i];
        const double dx = px - b.pos[0];
        const double dy = py - b.pos[1];
        const double dz = pz - b.pos[2];
        const double r2 = dx * dx + dy * dy + dz * dz;
        // On a ball's centre that ball's gradient is undefined (and by symmetry has no
        // direction); leave it out rather than spread inf * 0 = NaN into the normal.
        if (r2 == 0) continue;
        const float w = float(2.0 * b.strength / (r2 * r2));
        nx += w * dx;
        ny += w * dy;
        nz += w * dz;
    }
    const float len = float(std::sqrt(nx * nx + ny * ny + nz * nz));
    if (len > 0) {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    vertex.normal[0] = float(nx);
    vertex.normal[1] = float(ny);
    vertex.normal[2] = float(nz);
}

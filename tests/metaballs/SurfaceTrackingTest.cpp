// Surface tracking: render() draws what a sweep of the whole grid draws, each voxel once.

#include "CubeTables.h"
#include "FieldScenes.h"
#include "GlRecorder.h"
#include "RecordedTriangles.h"
#include "MetaballField.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <set>

extern long long metaballEnergyEvaluations;

namespace {

void recordEverything() {
    glRecorder.keepCalls = true;
    glRecorder.dropEmptyPairs = false;
    glRecorder.clear();
}

// Voxels that hold surface (neither wholly inside nor outside) among those polygonised.
std::set<int> polygonisedSurfaceVoxels(const MetaballField& field) {
    std::set<int> voxels;
    const int n = field.gridSize;
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                if (field.voxelState[x + n * (y + n * z)] != MetaballField::voxelPolygonised) continue;
                const int c = cachedCaseIndex(field, x, y, z);
                if (c != 0 && c != 255) voxels.insert(x + n * (y + n * z));
            }
        }
    }
    return voxels;
}

std::vector<std::vector<float>> sortedBlocks(const std::vector<GlCall>& calls) {
    std::vector<std::vector<float>> blocks = recordedTriangleBlocks(calls);
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

}  // namespace

// Names the scene in test output instead of dumping its bytes.
void PrintTo(const BallScene& scene, std::ostream* out) { *out << scene.name; }

namespace {

class TrackingScene : public ::testing::TestWithParam<BallScene> {};

}  // namespace

TEST_P(TrackingScene, RenderDrawsWhatAFullSweepDraws) {
    const BallScene& scene = GetParam();
    MetaballField field(int(scene.positions.size()));
    loadScene(field, scene);

    recordEverything();
    const long long evaluationsBefore = metaballEnergyEvaluations;
    field.render();
    const long long evaluations = metaballEnergyEvaluations - evaluationsBefore;
    const std::vector<GlCall> tracked = glRecorder.calls;

    // One glBegin/glEnd pair per polygonised voxel and the final empty pair: as many
    // polygonisations as voxels marked polygonised, so none was done twice.
    ASSERT_GE(tracked.size(), 2u);
    EXPECT_EQ(tracked[tracked.size() - 2].kind, GlCall::Begin);
    EXPECT_EQ(tracked.back().kind, GlCall::End);
    EXPECT_EQ(glRecorder.begins, polygonisedVoxelCount(field) + 1);
    EXPECT_EQ(glRecorder.ends, glRecorder.begins);
    EXPECT_EQ(glRecorder.vertices / 3, polygonisedTriangleCount(field));
    EXPECT_EQ(evaluations, evaluatedPointCount(field)) << "a grid point was evaluated twice";
    EXPECT_EQ(field.openCount, 0);

    // Every vertex lies between grid coordinates 1 and n, inside the cube.
    const float lo = gridCoordinate(1, 120);
    for (const GlCall& call : tracked) {
        if (call.kind != GlCall::Vertex) continue;
        for (float c : call.v) {
            ASSERT_GE(c, lo);
            ASSERT_LE(c, 1.0f);
        }
    }

    // The sweep polygonises every voxel; the voxels that hold surface, and the blocks of
    // triangles drawn (each voxel's block, in any order), must be the same.
    const std::set<int> trackedVoxels = polygonisedSurfaceVoxels(field);
    glRecorder.dropEmptyPairs = true;
    glRecorder.clear();
    sweepAllVoxels(field);
    const std::set<int> sweptVoxels = polygonisedSurfaceVoxels(field);
    EXPECT_FALSE(sweptVoxels.empty());
    EXPECT_EQ(trackedVoxels.size(), sweptVoxels.size());
    EXPECT_TRUE(trackedVoxels == sweptVoxels) << "tracking missed or added surface voxels";
    const auto swept = sortedBlocks(glRecorder.calls);
    const auto drawn = sortedBlocks(tracked);
    EXPECT_EQ(drawn.size(), swept.size());
    EXPECT_TRUE(drawn == swept) << "tracked triangles differ from the sweep's";
}

INSTANTIATE_TEST_SUITE_P(Scenes, TrackingScene, ::testing::ValuesIn(trackingScenes()),
                         [](const auto& info) { return info.param.name; });

// The scenes hold what their names promise.
TEST(TrackingScenes, AlternatingCornersSceneHasAmbiguousVoxels) {
    for (const BallScene& scene : trackingScenes()) {
        if (scene.name != "alternatingCorners") continue;
        MetaballField field(int(scene.positions.size()));
        loadScene(field, scene);
        recordEverything();
        field.render();
        EXPECT_EQ(cachedCaseIndex(field, 40, 40, 40), 1 | 32);      // face z = 0 alternates
        EXPECT_EQ(cachedCaseIndex(field, 60, 60, 60), 1 | 4 | 32 | 128);  // every face alternates
        EXPECT_EQ(cachedCaseIndex(field, 80, 80, 80), 1 | 64);      // opposite corners
    }
}

TEST(SurfaceTracking, NoBallOrNoStrengthDrawsOnlyTheFinalEmptyPair) {
    const ofPoint positions[] = {{0, 0, 0}, {0.3f, 0, 0}};
    const float zero[] = {0.0f, -1.0f};
    for (int count : {0, 2}) {
        MetaballField field(count);
        loadScene(field, {"", {positions, positions + count}, {zero, zero + count}});
        recordEverything();
        field.render();
        ASSERT_EQ(glRecorder.calls.size(), 2u) << count << " balls";
        EXPECT_EQ(glRecorder.calls[0].kind, GlCall::Begin);
        EXPECT_EQ(glRecorder.calls[0].mode, unsigned(GL_TRIANGLES));
        EXPECT_EQ(polygonisedVoxelCount(field), 0);
    }
}

TEST(SurfaceTracking, SeparateBlobsAreDrawnInBallOrderEachCompletely) {
    const BallScene scene{"", {ofPoint(0.4f, 0, 0), ofPoint(-0.4f, 0.1f, -0.1f)}, {0.3f, 0.3f}};
    MetaballField field(2);
    loadScene(field, scene);
    recordEverything();
    field.render();
    // Ball 0 sits at +x: all its triangles come before the first of ball 1's.
    bool secondStarted = false;
    int firstBlob = 0, secondBlob = 0;
    for (const GlCall& call : glRecorder.calls) {
        if (call.kind != GlCall::Vertex) continue;
        if (call.v[0] < 0) {
            secondStarted = true;
            ++secondBlob;
        } else {
            ASSERT_FALSE(secondStarted) << "ball 0's surface resumed after ball 1's began";
            ++firstBlob;
        }
    }
    EXPECT_GT(firstBlob, 0);
    EXPECT_GT(secondBlob, 0);
}

// A second frame clears the cache and voxel states and draws the same again.
TEST(SurfaceTracking, EachFrameStartsAfresh) {
    MetaballField field(42);
    loadScene(field, handsScene());
    recordEverything();
    field.render();
    const std::vector<GlCall> first = glRecorder.calls;
    const long long evaluations = evaluatedPointCount(field);
    glRecorder.clear();
    const long long before = metaballEnergyEvaluations;
    field.render();
    EXPECT_EQ(metaballEnergyEvaluations - before, evaluations);
    EXPECT_EQ(glRecorder.calls.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), glRecorder.calls.begin(), [](const GlCall& a, const GlCall& b) {
        return a.kind == b.kind && a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
    }));
}

// Every normal drawn, remembered along a shared edge or not, is exactly what
// computeNormal gives for the drawn position.
void expectDrawnNormalsAreComputeNormals(MetaballField& field) {
    long long checked = 0;
    for (size_t i = 0; i + 1 < glRecorder.calls.size(); ++i) {
        const GlCall& normal = glRecorder.calls[i];
        const GlCall& vertex = glRecorder.calls[i + 1];
        if (normal.kind != GlCall::Normal) continue;
        ASSERT_EQ(vertex.kind, GlCall::Vertex);
        BlobVertex fresh = {{vertex.v[0], vertex.v[1], vertex.v[2]}, {0, 0, 0}};
        field.computeNormal(fresh);
        ASSERT_EQ(std::memcmp(fresh.normal, normal.v, sizeof fresh.normal), 0) << "call " << i;
        ++checked;
    }
    EXPECT_EQ(checked, glRecorder.normals);
}

TEST(SurfaceTracking, EveryDrawnNormalIsComputeNormalOfItsVertex) {
    MetaballField field(42);
    BallScene scene = handsScene();
    loadScene(field, scene);
    for (int frame = 0; frame < 2; ++frame) {
        recordEverything();
        field.render();
        expectDrawnNormalsAreComputeNormals(field);
        EXPECT_GT(glRecorder.normals, 10000);
        for (ofPoint& p : scene.positions) p.x += 0.013f, p.z -= 0.007f;
        field.setBalls(int(scene.positions.size()), scene.positions.data(), scene.strengths.data());
    }
}

// A weak ball turned a quarter round the grid line through a strong one keeps every
// energy on that line, so the surface cuts the line's edges at the same positions in
// both frames, yet the normals there turn with it: nothing remembered from the first
// frame may be drawn in the second.
TEST(SurfaceTracking, NormalsAreNotRememberedAcrossFrames) {
    MetaballField field(2);
    field.setGridSize(120);
    buildNeighbourTable();
    const float c = gridCoordinate(60, 120);
    const float strengths[2] = {0.147f, 0.147f};
    const ofPoint before[2] = {ofPoint(c, c, c), ofPoint(c, c + 0.3f, c)};
    const ofPoint after[2] = {ofPoint(c, c, c), ofPoint(c, c, c + 0.3f)};
    recordEverything();
    field.setBalls(2, before, strengths);
    field.render();
    expectDrawnNormalsAreComputeNormals(field);
    recordEverything();
    field.setBalls(2, after, strengths);
    field.render();
    expectDrawnNormalsAreComputeNormals(field);
}

// One ball alone walks from its centre's voxel toward -z: the inside voxels below the
// centre are polygonised (drawing nothing), those above it are not.
TEST(SurfaceTracking, WalkGoesDownFromTheCentreToTheSurface) {
    const float c = gridCoordinate(60, 120);
    MetaballField field(1);
    loadScene(field, {"", {ofPoint(c, c, c)}, {0.5f}});  // radius about 4.2 voxels
    recordEverything();
    field.render();
    auto state = [&](int z) { return field.voxelState[60 + 120 * (60 + 120 * z)]; };
    for (int z = 57; z <= 60; ++z) {
        EXPECT_EQ(state(z), MetaballField::voxelPolygonised) << z;
        EXPECT_EQ(cachedCaseIndex(field, 60, 60, z), 255) << z;
    }
    EXPECT_EQ(state(56), MetaballField::voxelPolygonised);
    EXPECT_NE(cachedCaseIndex(field, 60, 60, 56), 255);
    for (int z = 61; z <= 62; ++z) EXPECT_EQ(state(z), MetaballField::voxelUnreached) << z;
    // The walk's four empty pairs come first, then the surface voxel's triangles.
    ASSERT_GT(glRecorder.calls.size(), 9u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(glRecorder.calls[i].kind, i % 2 == 0 ? GlCall::Begin : GlCall::End) << i;
    EXPECT_EQ(glRecorder.calls[9].kind, GlCall::Normal);
}

// The flood takes the voxel queued last. A ball so weak that only its own grid point
// (60, 60, 60) is inside: each of the eight voxels around that point draws one
// triangle, the start voxel first and then always the newest queued neighbour.
TEST(SurfaceTracking, FloodTakesTheLastQueuedVoxelFirst) {
    const float c = gridCoordinate(60, 120);
    MetaballField field(1);
    loadScene(field, {"", {ofPoint(c, c, c)}, {0.012f}});
    recordEverything();
    field.render();
    const int expected[8][3] = {
        {60, 60, 60}, {60, 60, 59}, {60, 59, 59}, {59, 59, 59},
        {59, 59, 60}, {59, 60, 59}, {60, 59, 60}, {59, 60, 60},
    };
    const std::vector<std::vector<float>> blocks = recordedTriangleBlocks(glRecorder.calls);
    ASSERT_EQ(blocks.size(), 8u);
    for (int b = 0; b < 8; ++b) {
        ASSERT_EQ(blocks[b].size(), 18u) << b;
        for (int a = 0; a < 3; ++a) {
            // The triangle's centroid lies inside its voxel.
            const double centroid = (double(blocks[b][3 + a]) + blocks[b][9 + a] + blocks[b][15 + a]) / 3;
            EXPECT_EQ(int(std::floor((centroid + 1) / field.voxelSize)), expected[b][a]) << "block " << b << " axis " << a;
        }
    }
}

TEST(SurfaceTracking, QueueGrowsByDoublingAndKeepsOrder) {
    MetaballField field(0);
    field.setGridSize(120);
    std::fill(field.voxelState, field.voxelState + 120 * 120 * 120, MetaballField::voxelUnreached);
    for (int i = 0; i < 100; ++i) {
        field.queueVoxel(i + 1, (i * 7) % 118 + 1, (i * 13) % 118 + 1);
        EXPECT_EQ(field.openCapacity, i < 32 ? 32 : i < 64 ? 64 : 128) << "after " << i + 1;
    }
    EXPECT_EQ(field.openCapacity, 128);
    ASSERT_EQ(field.openCount, 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(field.openVoxels[3 * i], i + 1);
        EXPECT_EQ(field.openVoxels[3 * i + 1], (i * 7) % 118 + 1);
        EXPECT_EQ(field.openVoxels[3 * i + 2], (i * 13) % 118 + 1);
    }
    // Queued and polygonised voxels are not queued again.
    field.queueVoxel(1, 1, 1);
    field.voxelState[5 + 120 * (5 + 120 * 5)] = MetaballField::voxelPolygonised;
    field.queueVoxel(5, 5, 5);
    EXPECT_EQ(field.openCount, 100);
    EXPECT_EQ(field.voxelState[1 + 120 * (1 + 120 * 1)], MetaballField::voxelQueued);
}

TEST(SurfaceTracking, NeighboursAreQueuedInBitOrder) {
    MetaballField field(0);
    field.setGridSize(120);
    buildNeighbourTable();
    std::fill(field.voxelState, field.voxelState + 120 * 120 * 120, MetaballField::voxelUnreached);
    field.queueNeighbours(0x96, 10, 20, 30);  // every face mixed: +x, -x, +y, -y, +z, -z
    const int expected[6][3] = {{11, 20, 30}, {9, 20, 30}, {10, 21, 30}, {10, 19, 30}, {10, 20, 31}, {10, 20, 29}};
    ASSERT_EQ(field.openCount, 6);
    for (int i = 0; i < 6; ++i) {
        for (int a = 0; a < 3; ++a) EXPECT_EQ(field.openVoxels[3 * i + a], expected[i][a]) << i;
    }
    field.openCount = 0;
    std::fill(field.voxelState, field.voxelState + 120 * 120 * 120, MetaballField::voxelUnreached);
    field.queueNeighbours(1, 10, 20, 30);  // corner 0 alone: faces x = 0, y = 0, z = 0
    ASSERT_EQ(field.openCount, 3);
    EXPECT_EQ(field.openVoxels[0], 9);
    EXPECT_EQ(field.openVoxels[4], 19);
    EXPECT_EQ(field.openVoxels[8], 29);
}

// Bad input must not reach outside the grids (the sanitizer build checks the accesses).
TEST(SurfaceTracking, BadInputStaysInsideTheGrid) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ofPoint positions[] = {{nan, nan, nan}, {inf, -inf, nan}, {5, -5, 0.5f}, {0.2f, nan, -0.2f}, {0.5f, 0.5f, 0.5f}};
    const float strengths[] = {0.3f, 0.3f, nan, 0.3f, inf};
    MetaballField field(5);
    loadScene(field, {"", {positions, positions + 5}, {strengths, strengths + 5}});
    recordEverything();
    field.render();
    EXPECT_EQ(glRecorder.begins, polygonisedVoxelCount(field) + 1);
    EXPECT_GT(glRecorder.vertices, 0);
    // An infinite strength counts as 0: no infinite energy, so no NaN vertex or normal.
    for (const GlCall& call : glRecorder.calls) {
        for (float c : call.v) ASSERT_TRUE(std::isfinite(c));
    }

    // A count above the field's balls is ignored; render keeps the earlier frame's balls.
    ofPoint many[6] = {};
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    field.setBalls(6, many, ones);
    EXPECT_EQ(field.balls[2].strength, 0.0f);

    // Rendering an unsized field draws nothing.
    MetaballField unsized(3);
    recordEverything();
    unsized.render();
    EXPECT_TRUE(glRecorder.calls.empty());
}

// A grid of fewer than 2 voxels per axis is refused: an unsized field stays unsized and
// draws nothing, a sized one keeps its grid and draws as before.
TEST(SurfaceTracking, GridSizesBelowTwoAreRefused) {
    const ofPoint centre(0.05f, 0, 0);
    const float strength = 0.3f;
    MetaballField sized(1);
    loadScene(sized, {"", {centre}, {strength}});
    recordEverything();
    sized.render();
    const long long begins = glRecorder.begins, vertices = glRecorder.vertices;
    const float* energy = sized.energy;
    for (int n : {1, 0, -1, -120}) {
        MetaballField unsized(1);
        unsized.setGridSize(n);
        EXPECT_EQ(unsized.gridSize, 0) << n;
        EXPECT_EQ(unsized.energy, nullptr) << n;
        recordEverything();
        unsized.render();
        EXPECT_TRUE(glRecorder.calls.empty()) << n;

        sized.setGridSize(n);
        EXPECT_EQ(sized.gridSize, 120) << n;
        EXPECT_EQ(sized.pointsPerAxis, 121) << n;
        EXPECT_EQ(sized.voxelSize, float(2.0 / 120)) << n;
        EXPECT_EQ(sized.energy, energy) << n;
        recordEverything();
        sized.render();
        EXPECT_EQ(glRecorder.begins, begins) << n;
        EXPECT_EQ(glRecorder.vertices, vertices) << n;
    }
}

// Sizing clamps the positions stored so far to the new grid: stored before the first
// sizing, or for a finer grid, they would start a walk outside the grid.
TEST(SurfaceTracking, SizingClampsStoredPositionsToTheNewGrid) {
    const ofPoint corner(1, -1, 1);
    const float strength = 0.3f;
    MetaballField field(1);
    field.setBalls(1, &corner, &strength);
    buildNeighbourTable();
    for (int n : {120, 7, 2}) {
        field.setGridSize(n);
        const float hi = 1.0f - float(2.0 / n);
        EXPECT_EQ(field.balls[0].pos[0], hi) << n;
        EXPECT_EQ(field.balls[0].pos[1], -hi) << n;
        EXPECT_EQ(field.balls[0].pos[2], hi) << n;
        recordEverything();
        field.render();
        EXPECT_EQ(glRecorder.begins, polygonisedVoxelCount(field) + 1) << n;
    }
}

// More balls than slots: the field holds 64 and renders them.
TEST(SurfaceTracking, FieldAskedForMoreThan64BallsRendersItsSlots) {
    MetaballField field(80);
    ASSERT_EQ(field.numBalls, 64);
    std::vector<ofPoint> positions;
    for (int i = 0; i < 64; ++i) positions.emplace_back(-0.7f + 0.02f * i, 0.1f * std::sin(i * 0.3f), 0);
    loadScene(field, {"", positions, std::vector<float>(64, 0.05f)});
    recordEverything();
    field.render();
    EXPECT_GT(glRecorder.vertices, 0);
    EXPECT_EQ(glRecorder.vertices / 3, polygonisedTriangleCount(field));
}

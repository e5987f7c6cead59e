// MetaballField::render on the 42-ball hands scene (strength 0.147, grid 120) against a
// baseline measured in the same run: polygonising every voxel of the grid once with the
// same code. GL calls go to the recording stand-in, counting only.
//
// Counters per frame: grid points evaluated, voxels polygonised, triangles drawn.
// speedup_vs_sweep = sweep time per frame / render time per frame.

#include "FieldScenes.h"
#include "GlRecorder.h"
#include "MetaballField.h"

#include <benchmark/benchmark.h>

#include <chrono>

extern long long metaballEnergyEvaluations;

namespace {

double sweepSecondsPerFrame = 0;  // measured by BM_FullSweep, which runs first

using Clock = std::chrono::steady_clock;

// Runs frame() for every benchmark iteration; returns the seconds per frame and sets
// the per-frame counters.
template <typename Frame>
double measureFrames(benchmark::State& state, MetaballField& field, Frame frame) {
    glRecorder.keepCalls = false;
    glRecorder.clear();
    const long long evaluations = metaballEnergyEvaluations;
    long long frames = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (frames == 0) return 0;
    state.counters["points_evaluated"] = double(metaballEnergyEvaluations - evaluations) / frames;
    state.counters["voxels_polygonised"] = double(polygonisedVoxelCount(field));
    state.counters["triangles"] = double(glRecorder.vertices / 3) / frames;
    return seconds / frames;
}

void BM_FullSweep(benchmark::State& state) {
    MetaballField field(42);
    loadScene(field, handsScene());
    sweepSecondsPerFrame = measureFrames(state, field, [&] { sweepAllVoxels(field); });
}

void BM_TrackedRender(benchmark::State& state) {
    MetaballField field(42);
    loadScene(field, handsScene());
    field.render();  // grow the queue first, as the piece's first frame does
    const double seconds = measureFrames(state, field, [&] { field.render(); });
    if (sweepSecondsPerFrame > 0 && seconds > 0) {
        state.counters["speedup_vs_sweep"] = sweepSecondsPerFrame / seconds;
    }
}

}  // namespace

BENCHMARK(BM_FullSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackedRender)->Unit(benchmark::kMicrosecond);

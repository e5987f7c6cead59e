// The frame of the real application over one whole cycle (819 frames) in a real GL
// context. Run it on a 1280x800 screen (the bench target does, under Xvfb). Reports the
// median milliseconds of each stage of the draw, the frame rate, peak memory, and the
// frame against an empty frame measured in the same run.
//
// Built a second time with VESKA_NULL_SURFACE_GL, the four calls the surface is sent
// through (glBegin, glNormal3fv, glVertex3fv, glEnd) only count themselves: that build
// measures the field evaluation and polygonisation alone, the CPU side of the surface
// stage, and reports how many of those calls a frame makes, so a surface that turns to
// other GL calls shows as a count of zero instead of as time spent in the driver.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "MetaballField.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "testApp.h"

#ifdef VESKA_NULL_SURFACE_GL
namespace {
long stubbedPairs_ = 0;     // glBegin and glEnd
long stubbedVertices_ = 0;  // glNormal3fv and glVertex3fv
}
extern "C" {
void glBegin(GLenum) { ++stubbedPairs_; }
void glEnd() { ++stubbedPairs_; }
void glNormal3fv(const GLfloat*) { ++stubbedVertices_; }
void glVertex3fv(const GLfloat*) { ++stubbedVertices_; }
}
#endif

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

testApp& piece() {
    static testApp* app = [] {
        static ofAppGlutWindow window;
        ofSetupOpenGL(&window, 1280, 800, OF_WINDOW);
        glutDisplayFunc([] {});  // frames are drawn by hand; GLUT only needs a callback to map the window
        if (chdir(VESKA_SOURCE_DIR) != 0) std::abort();  // the recordings are in data/
        for (int i = 0; i < 20; ++i) {
            glutMainLoopEvent();
            usleep(5000);
        }
        auto* a = new testApp();
        a->setup();
        a->update();
        return a;
    }();
    return *app;
}

constexpr int kCycle = 819;

#ifndef VESKA_NULL_SURFACE_GL
void beginFrame() {
    glutMainLoopEvent();
    glViewport(0, 0, ofGetWidth(), ofGetHeight());
    ofClearToBackground();
    ofSetupScreen();
}

void endFrame() {
    glutSwapBuffers();
    glFinish();
}

void BM_CycleOfFrames(benchmark::State& state) {
    testApp& app = piece();
    app.showInfo = true;  // the overlay is measured too
    for (auto _ : state) {
        std::vector<double> empty, walkSteer, surface, readBack, blurUpload, overlay, swap, total;
        for (int i = 0; i < kCycle; ++i) {
            auto a = Clock::now();
            beginFrame();
            endFrame();
            empty.push_back(ms(a, Clock::now()));
        }
        for (int i = 0; i < kCycle; ++i) {
            app.update();
            auto t0 = Clock::now();
            beginFrame();
            auto t1 = Clock::now();
            app.walkSkeletons();
            app.steerBalls();
            auto t2 = Clock::now();
            app.renderSurface();
            auto t3 = Clock::now();
            // drawShadow() in its stages: the depth read-back waits for the surface's rasterisation.
            glPushAttrib(testApp::shadowAttributes);
            app.beginShadowPass();
            app.sampleShadowMask();
            auto t4 = Clock::now();
            app.blurShadowMask();
            app.drawShadowQuad();
            glPopAttrib();
            auto t5 = Clock::now();
            app.drawOverlay();
            auto t6 = Clock::now();
            endFrame();
            auto t7 = Clock::now();
            walkSteer.push_back(ms(t1, t2));
            surface.push_back(ms(t2, t3));
            readBack.push_back(ms(t3, t4));
            blurUpload.push_back(ms(t4, t5));
            overlay.push_back(ms(t5, t6));
            swap.push_back(ms(t6, t7) + ms(t0, t1));
            total.push_back(ms(t0, t7));
        }
        double frame = median(total);
        state.counters["walk_steer_ms"] = median(walkSteer);
        state.counters["surface_ms"] = median(surface);
        state.counters["shadow_readback_ms"] = median(readBack);
        state.counters["blur_upload_ms"] = median(blurUpload);
        state.counters["overlay_ms"] = median(overlay);
        state.counters["clear_swap_ms"] = median(swap);
        state.counters["frame_ms"] = frame;
        state.counters["fps"] = 1000.0 / frame;
        state.counters["x_empty_frame"] = frame / median(empty);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_CycleOfFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side of the shadow pass alone: mask sampling and blur with expansion, on the
// depth of a real frame, against the walk and steering as the baseline in this run.
void BM_ShadowCpuAgainstSteering(benchmark::State& state) {
    testApp& app = piece();
    std::vector<double> mask, blur, steer;
    for (auto _ : state) {
        auto a = Clock::now();
        app.walkSkeletons();
        app.steerBalls();
        auto b = Clock::now();
        app.sampleShadowMask();
        auto c = Clock::now();
        app.shadowImg.setFromPixels(app.mask, app.smallW, app.smallH);
        app.shadowImg.blurGaussian(21);
        benchmark::DoNotOptimize(app.shadowImg.getPixels());
        auto d = Clock::now();
        steer.push_back(ms(a, b));
        mask.push_back(ms(b, c));
        blur.push_back(ms(c, d));
    }
    state.counters["mask_ms"] = median(mask);
    state.counters["blur_ms"] = median(blur);
    state.counters["walk_steer_ms"] = median(steer);
    state.counters["mask_blur_x_steer"] = (median(mask) + median(blur)) / median(steer);
}
BENCHMARK(BM_ShadowCpuAgainstSteering)->Iterations(kCycle)->Unit(benchmark::kMillisecond);

#else

// Field evaluation and polygonisation of one cycle of steered balls, with the surface's
// GL calls doing nothing (the VESKA_NULL_SURFACE_GL build), against the walk and steering.
void BM_SurfaceCpuOverCycle(benchmark::State& state) {
    testApp& app = piece();
    for (auto _ : state) {
        std::vector<double> surface, steer;
        stubbedPairs_ = stubbedVertices_ = 0;
        for (int i = 0; i < kCycle; ++i) {
            app.update();
            auto a = Clock::now();
            app.walkSkeletons();
            app.steerBalls();
            auto b = Clock::now();
            app.blobs->setBalls(app.ballCount, app.ballPos, app.strength);
            app.blobs->render();
            auto c = Clock::now();
            steer.push_back(ms(a, b));
            surface.push_back(ms(b, c));
        }
        state.counters["field_polygonise_ms"] = median(surface);
        state.counters["walk_steer_ms"] = median(steer);
        state.counters["x_walk_steer"] = median(surface) / median(steer);
        state.counters["stubbed_begin_end_per_frame"] = (double)stubbedPairs_ / kCycle;
        state.counters["stubbed_normal_vertex_per_frame"] = (double)stubbedVertices_ / kCycle;
    }
}
BENCHMARK(BM_SurfaceCpuOverCycle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();

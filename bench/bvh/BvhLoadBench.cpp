// Loading speed of the BVH reader: our two hand recordings, and a synthetic file
// with the left hand's hierarchy and 20 times as many motion lines. Loading is
// linear when the time per motion value of the large file stays within 1.5 times
// that of the small one; the run prints that ratio against the left hand measured
// in the same run, and how far one large load raises the peak resident memory.
#include "BvhSkeleton.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int repeat = 20;
const std::string leftPath = VESKA_DATA_DIR "/lwrist.bvh.txt";
const std::string rightPath = VESKA_DATA_DIR "/rwrist.bvh.txt";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The left hand's hierarchy and header, then its motion lines 20 times over.
const std::string& largePath() {
    static const std::string path = [] {
        const std::string text = readFile(leftPath);
        const size_t header = text.find('\n', text.find("Frame Time:")) + 1;
        std::string large = text.substr(0, header);
        for (int i = 0; i < repeat; ++i) large += text.substr(header);
        const std::string out = "/tmp/bvh_bench_large_" + std::to_string(getpid()) + ".bvh";
        std::ofstream(out, std::ios::binary) << large;
        std::atexit([] { std::remove(largePath().c_str()); });
        return out;
    }();
    return path;
}

void load(benchmark::State& state, const std::string& path) {
    std::streambuf* previous = std::cout.rdbuf(nullptr);
    int64_t values = 0;
    for (auto _ : state) {
        BvhSkeleton skeleton(path);
        values = skeleton.valueCount;
        benchmark::DoNotOptimize(skeleton.root);
    }
    std::cout.rdbuf(previous);
    state.SetItemsProcessed(state.iterations() * values);
}

void BM_LoadLeftHand(benchmark::State& state) { load(state, leftPath); }
void BM_LoadRightHand(benchmark::State& state) { load(state, rightPath); }
void BM_LoadTwentyTimesLonger(benchmark::State& state) { load(state, largePath()); }

// Long runs: a few iterations of the large load are dominated by the first touches
// of fresh memory and by other work on a shared machine.
BENCHMARK(BM_LoadLeftHand)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRightHand)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadTwentyTimesLonger)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects seconds per motion value for the summary line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perValue;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && items->second.value > 0)
                perValue[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = 1.0 / items->second.value;
        }
    }
};

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    // Before any benchmark has raised the high-water mark.
    const long before = peakResidentKiB();
    std::streambuf* previous = std::cout.rdbuf(nullptr);
    { BvhSkeleton skeleton(largePath()); }
    std::cout.rdbuf(previous);
    const long after = peakResidentKiB();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double small = reporter.perValue["BM_LoadLeftHand"];
    const double large = reporter.perValue["BM_LoadTwentyTimesLonger"];
    if (small > 0 && large > 0)
        std::printf("time per motion value: left hand %.1f ns, large %.1f ns, ratio %.3f (linear when at most 1.5)\n",
                    small * 1e9, large * 1e9, large / small);
    std::printf("one large load raised the peak resident memory by %.1f MiB (file %.1f MiB)\n",
                (after - before) / 1024.0, readFile(largePath()).size() / 1048576.0);
    benchmark::Shutdown();
    return 0;
}

// The demo's own frames: the real start-up (every system, the plaza scene, sky, sun, particles)
// at 1024 x 768, then frames driven the way Runtime::run drives them, the window's buffer swap
// included. 60 frames warm the caches and the particle cloud; each of the next 600 iterations is
// one frame. Reported: the mean frame time (Google Benchmark's time), the median and the 95th
// percentile, and every system's mean share from SystemManager::getSystemTimes (milliseconds,
// as the overlay shows them).
// Needs an OpenGL 4.5 context: run it from the repository root under a display, e.g.
// tests/support/run-test.sh build/benchmarks/demo_benchmarks.

#include "DemoStartUp.hpp"

#include "Runtime.hpp"
#include "SystemManager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace ZORVA::Engine;

namespace {

constexpr int warmUpFrames = 60;
constexpr int measuredFrames = 600;

void BM_DemoFrame(benchmark::State& state)
{
    Runtime runtime;
    DemoStartUp demo;
    SystemManager& systems = Runtime::getSystemManager();

    using Clock = std::chrono::steady_clock;
    std::int64_t frameTime = 0;
    auto frame = [&] {
        const auto start = Clock::now();
        systems.updateSystems(frameTime);
        frameTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        return frameTime;
    };
    for (int i = 0; i < warmUpFrames; ++i) {
        frame();
    }

    std::vector<double> frameMilliseconds;
    frameMilliseconds.reserve(measuredFrames);
    std::map<std::string, double> systemMilliseconds;
    for (auto _ : state) {
        const std::int64_t microseconds = frame();
        state.SetIterationTime(static_cast<double>(microseconds) / 1e6);
        frameMilliseconds.push_back(static_cast<double>(microseconds) / 1000.0);
        for (const auto& [name, milliseconds] : systems.getSystemTimes()) {
            systemMilliseconds[name] += milliseconds;
        }
    }

    std::sort(frameMilliseconds.begin(), frameMilliseconds.end());
    const std::size_t n = frameMilliseconds.size();
    state.counters["median_ms"] = frameMilliseconds[n / 2];
    state.counters["p95_ms"] = frameMilliseconds[std::min(n - 1, n * 95 / 100)];
    for (const auto& [name, total] : systemMilliseconds) {
        state.counters[name + "_ms"] = total / static_cast<double>(n);
    }
}

} // namespace

BENCHMARK(BM_DemoFrame)->Iterations(measuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of the busiest shipped crime scene (the one with the most objects) with its panel,
// labels and bomb countdown, while two fingers keep pinch-zooming in and out and pan: input,
// pointer dispatch, the camera controller, tweens and drawing on the software renderer at
// 1280 x 720 and 1920 x 1080. Every frame draws the background at a new scale, as a player's
// pinch does. Printed against the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BusyScene.h"
#include "platform/StaticState.h"

using namespace platform;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

bench::BusyScene& Shared(int w, int h) {
  // One scene at a time: the game's services and camera are process-wide.
  static std::unique_ptr<bench::BusyScene> r;
  static int size = 0;
  if (!r || size != w) {
    r.reset();
    platform::StaticState::ResetAll();
    size = w;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    sdl::SdlBackendOptions o;
    o.width = w;
    o.height = h;
    o.hidden = true;
    o.forceSoftware = true;
    o.fixedStep = 1.0 / 60.0;
    r = std::make_unique<bench::BusyScene>(o);
  }
  return *r;
}

void BM_BusiestSceneZooming(benchmark::State& state) {
  bench::BusyScene& run = Shared(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!run.ok) {
    state.SkipWithError("no shipped scene could be loaded");
    return;
  }
  for (auto _ : state) run.Frame();
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(run.scene + " (" + std::to_string(run.nodes) + " objects), budget 16.7 ms");
}
BENCHMARK(BM_BusiestSceneZooming)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    bench::BusyScene& run = Shared(w, h);
    if (!run.ok) continue;
    // Frame by frame, for the p95 (a zoom step that misses every cache shows there).
    const int n = 480;
    std::vector<double> ms;
    run.minZoom = 1e9f;
    run.maxZoom = 0;
    for (int i = 0; i < n; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      run.Frame();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    double mean = 0;
    for (double x : ms) mean += x / n;
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[static_cast<size_t>(std::ceil(0.95 * n)) - 1];
    std::printf("busiest scene %s (%zu objects), software renderer %dx%d, pinch-zooming %.2f..%.2f while panning: "
                "%.2f ms per frame (p95 %.2f), budget %.1f ms, ratio %.2f (p95 %.2f)\n",
                run.scene.c_str(), run.nodes, w, h, run.minZoom, run.maxZoom, mean, p95, kBudgetMs, mean / kBudgetMs,
                p95 / kBudgetMs);
  }
  benchmark::Shutdown();
  return 0;
}

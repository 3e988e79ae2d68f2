// One frame of the busiest shipped crime scene (the one with the most objects) with its panel,
// labels and bomb countdown, while a finger pans the zoomed-in camera in circles: input,
// pointer dispatch, the camera controller, tweens and drawing on the software renderer at
// 1280 x 720. Printed against the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "content/SceneBundle.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/HOGameCam.h"
#include "demos/SceneDemo.h"

using namespace platform;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

// The shipped scene with the most objects.
std::string BusiestScene(size_t* nodes) {
  std::string best;
  *nodes = 0;
  const std::filesystem::path dir = std::filesystem::path(SEEKWELL_DATA_DIR) / "bundles" / "crimescenes";
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto r = korvix::ReadSceneBundle(std::move(bytes));
    if (r.bundle && r.bundle->nodes.size() > *nodes) {
      *nodes = r.bundle->nodes.size();
      best = e.path().filename().string();
    }
  }
  return best;
}

struct Run {
  std::unique_ptr<Services> services;
  std::unique_ptr<App> app;
  korvix::SceneDemoInfo info;
  std::string scene;
  size_t nodes = 0;
  int frame = 0;
  bool ok = false;

  Run() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::SetConsole(false);
    scene = BusiestScene(&nodes);
    if (scene.empty()) return;
    ServicesConfig cfg{SEEKWELL_DATA_DIR, "", 11, true};
    services = std::make_unique<Services>(cfg);
    sdl::SdlBackendOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.forceSoftware = true;
    o.fixedStep = 1.0 / 60.0;
    o.audio = false;
    o.dataDir = SEEKWELL_DATA_DIR;
    app = std::make_unique<App>(std::make_unique<sdl::SdlBackend>(o));
    info = korvix::BuildSceneDemo(*app, scene);
    for (int i = 0; i < 200 && !info.play->Loaded() && !info.play->Failed(); ++i) app->Step();
    if (!info.play->Loaded()) return;
    // Pinch in to zoom 2, then keep one finger down to pan.
    auto& in = app->input();
    in.PushDown(1, {540, 400});
    in.PushDown(2, {740, 400});
    app->Step();
    for (int i = 1; i <= 30; ++i) {
      in.PushMove(1, {540.f - 10 * i, 400});
      in.PushMove(2, {740.f + 10 * i, 400});
      app->Step();
    }
    in.PushUp(1, {240, 400});
    in.PushUp(2, {1040, 400});
    app->Step();
    app->Step();
    in.PushDown(1, {640, 400});
    app->Step();
    ok = true;
  }
  void Frame() {
    ++frame;
    const float a = frame * 0.05f;
    app->input().PushMove(1, {640 + 220 * std::cos(a), 400 + 160 * std::sin(a)});
    app->Step();
  }
};

Run& Shared() {
  static Run run;
  return run;
}

void BM_BusiestSceneFrame(benchmark::State& state) {
  Run& run = Shared();
  if (!run.ok) {
    state.SkipWithError("no shipped scene could be loaded");
    return;
  }
  for (auto _ : state) run.Frame();
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(run.scene + " (" + std::to_string(run.nodes) + " objects), budget 16.7 ms");
}
BENCHMARK(BM_BusiestSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Run& run = Shared();
  if (run.ok) {
    const int n = 240;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) run.Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
    auto* cam = korvix::HOGameCam::Instance.Get();
    std::printf("busiest scene %s (%zu objects), camera panning at zoom %.2f: %.2f ms per frame, budget %.1f ms, ratio %.2f\n",
                run.scene.c_str(), run.nodes, cam ? cam->CurZoom() : 0.f, ms, kBudgetMs, ms / kBudgetMs);
  }
  benchmark::Shutdown();
  return 0;
}

// One whole engine frame (App::Step on the headless backend) with a busy scene: 2,000 objects
// each carrying one updating component, 500 running tweens and 500 waiting tasks. The figure
// that matters is the share of the 16.7 ms frame budget the engine core takes before any
// drawing (target: under 0.5 ms, 3 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/headless/HeadlessBackend.h"

using namespace platform;

namespace {

constexpr int kObjects = 2000;
constexpr int kTweens = 500;
constexpr int kTasks = 500;
constexpr double kBudgetMs = 1000.0 / 60.0;

class Spinner final : public ComponentT<Spinner> {
 public:
  void Update() override { gameObject()->SetLocalRotation(gameObject()->LocalRotation() + 1.0f); }
};

// Sleeps far longer than the benchmark runs: a task that is checked every frame but never resumed.
Task Sleeper(double seconds) { co_await Wait(seconds); }

struct Scene {
  std::unique_ptr<App> app;
  Scene() {
    Log::SetConsole(false);
    app = std::make_unique<App>(std::make_unique<HeadlessBackend>(1.0 / 60.0, 1280, 720));
    World& w = app->world();
    std::vector<GameObject*> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      // A shallow tree, as scenes are: 20 roots of 99 children each.
      GameObject* parent = (i % 100 == 0) ? nullptr : objects[static_cast<size_t>(i - i % 100)];
      GameObject* o = w.CreateObject("o", parent);
      o->AddComponent<Spinner>();
      objects.push_back(o);
    }
    auto& tw = app->tweens();
    for (int k = 0; k < kTweens; ++k) {
      GameObject* o = objects[static_cast<size_t>(k * 3)];
      tw.MoveLocal(o, Vec3{5, 5, 0}, 2).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    }
    for (int k = 0; k < kTasks; ++k) {
      auto* c = objects[static_cast<size_t>(k * 4 + 1)]->GetComponent<Spinner>();
      c->StartTask(Sleeper(1e9));
    }
    app->Step();  // awake and start everything before measuring
  }
};

void BM_Frame(benchmark::State& state) {
  Scene scene;
  double totalMs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    scene.app->Step();
    auto t1 = std::chrono::steady_clock::now();
    totalMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
  }
  state.counters["frame_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
  state.counters["budget_%"] = benchmark::Counter(totalMs / kBudgetMs * 100.0, benchmark::Counter::kAvgIterations);
  state.counters["target_%"] = 3.0;
  state.SetLabel("2000 objects+components, 500 tweens, 500 waiting tasks; budget 16.7 ms");
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// The same frame split into its parts, to see where the time goes.
void BM_FrameParts(benchmark::State& state) {
  Scene scene;
  App& app = *scene.app;
  const int part = static_cast<int>(state.range(0));
  for (auto _ : state) {
    switch (part) {
      case 0: app.world().RunUpdates(); break;
      case 1: app.tweens().Update(1.f / 60, 1.f / 60); break;
      case 2: app.tasks().ResumeReady(); break;
    }
  }
  static const char* kNames[] = {"component updates", "tween update", "task resume"};
  state.SetLabel(kNames[part]);
}
BENCHMARK(BM_FrameParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

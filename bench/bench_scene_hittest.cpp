// Hit-testing a tap in a hidden-object scene: 300 items with 24-point hit polygons spread
// over a 2048 x 1536 picture, each press cast through the scene camera against every
// enabled collider as the pointer dispatch does it (the front-most item under the finger
// wins). Printed per tap beside the 20 us target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "scene/HOGameItems.h"

using namespace platform;

namespace {

// Builds a fixed scene on the headless backend and casts a repeatable series of screen points into
// it through the event system. HitScene lays out the items and runs one frame before the first
// cast. The benchmark then measures taps with and without a background object, and main repeats
// the taps on a scene with the background to print one average against the target.
constexpr int kItems = 300;
constexpr double kTargetUs = 20.0;

struct HitScene {
  std::unique_ptr<App> app;
  EventSystem* events = nullptr;
  explicit HitScene(bool withBackground) {
    Log::SetConsole(false);
    app = std::make_unique<App>(std::make_unique<HeadlessBackend>(1.0 / 60.0, 1280, 720));
    auto& w = app->world();
    events = w.CreateObject("EventSystem")->AddComponent<EventSystem>();
    auto* cam = w.CreateObject("cam")->AddComponent<Camera>();
    // Half the view's height in units: 1000 units over 720 pixels, about 1.39 per pixel. The view
    // is then about 1778 x 1000 around the picture's middle, inside its 2048 x 1536.
    cam->orthographicSize = 500;
    cam->gameObject()->SetPosition({1024, 768, -10});
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {0, 0, 128, 128};
    sprite->pixelsPerUnit = 1;
    auto* root = w.CreateObject("scene");
    if (withBackground) {
      auto* bg = root->CreateChild("background");
      bg->SetLocalPosition({1024, 768, 0});
      auto bs = std::make_shared<Sprite>();
      bs->rect = {0, 0, 2048, 1536};
      bs->pixelsPerUnit = 1;
      bg->AddComponent<SpriteRenderer>()->sprite = bs;
      bg->AddComponent<PolygonCollider2D>();
      bg->AddComponent<korvix::HOGameBackground>();
    }
    // A fixed seed gives the same layout on every run. Draws go x, y, rotation, phase for each
    // item, so an extra draw moves everything after it.
    uint32_t s = 4242;
    auto next = [&s] { return s = (s * 1103515245u + 12345u) & 0x7fffffffu; };
    for (int i = 0; i < kItems; ++i) {
      auto* o = root->CreateChild("item" + std::to_string(i));
      // x runs from 64 to 1983 and y from 64 to 1471, so an outline of radius 60 at most stays
      // within the picture at any rotation.
      o->SetLocalPosition({64.f + next() % 1920, 64.f + next() % 1408, 0});
      o->SetLocalRotation(static_cast<float>(next() % 360));
      auto* r = o->AddComponent<SpriteRenderer>();
      r->sprite = sprite;
      // Distinct orders, 1 to 300, leave no ties where items overlap.
      r->sortingOrder = i + 1;
      std::vector<Vec2> poly;
      const float phase = (next() % 628) / 100.f;
      for (int j = 0; j < 24; ++j) {
        float a = 2 * kPi * j / 24;
        // A three-lobed outline with radius 52 to 60. With phase 0, point 6 lies at 90 degrees,
        // where sin(270 degrees) is -1, giving (0, 52).
        float rr = 56 + 4 * std::sin(3 * a + phase);
        poly.push_back({rr * std::cos(a), rr * std::sin(a)});
      }
      o->AddComponent<PolygonCollider2D>()->points = poly;
      o->AddComponent<korvix::HOGameHiddenItem>()->itemName = "item" + std::to_string(i);
    }
    app->Step();
  }
};

void BM_SceneTapHitTest(benchmark::State& state) {
  HitScene scene(state.range(0) != 0);
  uint32_t q = 777;
  int hits = 0;
  for (auto _ : state) {
    // Unsigned wrap-around and the mask keep this modulo 2^31. From 777 the first value is
    // 585382158, a tap at (1038, 558).
    q = (q * 1103515245u + 12345u) & 0x7fffffffu;
    Vec2 p{static_cast<float>(q % 1280), static_cast<float>(q % 720)};
    RaycastResult r = scene.events->RaycastScene(p);
    hits += r.object != nullptr;
    benchmark::DoNotOptimize(r);
  }
  // Inverting a rate of millionths gives microseconds per tap: a million taps in 5 s is 1 / 5 =
  // 0.2, inverted to 5.
  state.counters["us_per_tap"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hit_share"] = state.iterations() ? static_cast<double>(hits) / state.iterations() : 0;
  state.SetLabel("target " + std::to_string(static_cast<int>(kTargetUs)) + " us per tap (see us_per_tap)");
}
BENCHMARK(BM_SceneTapHitTest)->Arg(0)->Arg(1)->ArgName("background")->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN() so that a summary line can follow the benchmarks.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // One figure against its target, as a ratio.
  HitScene scene(true);
  // The same seed as the benchmark, so the taps repeat its sequence; the time per tap here
  // includes making the point.
  uint32_t q = 777;
  const int n = 20000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    q = (q * 1103515245u + 12345u) & 0x7fffffffu;
    benchmark::DoNotOptimize(scene.events->RaycastScene({static_cast<float>(q % 1280), static_cast<float>(q % 720)}));
  }
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
  std::printf("scene tap hit-test (300 items, 24-point polygons): %.2f us per tap, target %.0f us, ratio %.2f\n", us,
              kTargetUs, us / kTargetUs);
  benchmark::Shutdown();
  return 0;
}

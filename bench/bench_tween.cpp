// The cost of the tween engine against the work it does: 10,000 running tweens updated once
// (one frame's worth) versus a plain loop doing the same 10,000 interpolations with the same
// curve and the same yoyo looping. Both are timed in the same run and the ratio is printed
// (target: at most 3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Easing.h"
#include "platform/Log.h"
#include "platform/Tween.h"

using namespace platform;

namespace {

constexpr int kCount = 10000;
constexpr float kDt = 1.f / 60.f;
constexpr float kDuration = 2.f;

struct TweenRig {
  TweenManager tw;
  std::vector<float> values = std::vector<float>(kCount, 0.f);
  explicit TweenRig(Ease ease) {
    Log::SetConsole(false);
    for (int i = 0; i < kCount; ++i) {
      float* v = &values[static_cast<size_t>(i)];
      tw.FromTo<float>([v](float x) { *v = x; }, 0.f, static_cast<float>(i % 100), kDuration)
          .SetEase(ease)
          .SetLoops(-1, LoopType::Yoyo);
    }
    tw.Update(kDt, kDt);  // start them all
  }
  void Step() { tw.Update(kDt, kDt); }
};

// What a hand-written animation would do: advance each clock, fold the yoyo pass, ease, lerp.
struct PlainRig {
  struct Item {
    float from, to;
    double time;
  };
  std::vector<Item> items;
  std::vector<float> values = std::vector<float>(kCount, 0.f);
  Ease ease;
  explicit PlainRig(Ease e) : ease(e) {
    items.reserve(kCount);
    for (int i = 0; i < kCount; ++i) items.push_back({0.f, static_cast<float>(i % 100), 0.0});
  }
  void Step() {
    for (size_t i = 0; i < items.size(); ++i) {
      Item& it = items[i];
      it.time += kDt;
      double passes = std::floor(it.time / kDuration);
      double local = it.time - passes * kDuration;
      float p = static_cast<float>(local / kDuration);
      if (static_cast<long long>(passes) % 2 == 1) p = 1 - p;
      float k = EaseValue(ease, p);
      values[i] = it.from + (it.to - it.from) * k;
    }
  }
};

Ease EaseArg(const benchmark::State& state) { return static_cast<Ease>(state.range(0)); }

void BM_TweenUpdate10k(benchmark::State& state) {
  TweenRig rig(EaseArg(state));
  for (auto _ : state) {
    rig.Step();
    benchmark::DoNotOptimize(rig.values.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetLabel(EaseName(EaseArg(state)));
}
BENCHMARK(BM_TweenUpdate10k)
    ->Arg(static_cast<int>(Ease::InOutSine))
    ->Arg(static_cast<int>(Ease::OutQuad))
    ->Unit(benchmark::kMicrosecond);

void BM_PlainLoop10k(benchmark::State& state) {
  PlainRig rig(EaseArg(state));
  for (auto _ : state) {
    rig.Step();
    benchmark::DoNotOptimize(rig.values.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetLabel(EaseName(EaseArg(state)));
}
BENCHMARK(BM_PlainLoop10k)
    ->Arg(static_cast<int>(Ease::InOutSine))
    ->Arg(static_cast<int>(Ease::OutQuad))
    ->Unit(benchmark::kMicrosecond);

// Both in the same run, alternating, so that the ratio is not skewed by the machine's mood.
void BM_TweenVsPlainRatio(benchmark::State& state) {
  TweenRig tween(EaseArg(state));
  PlainRig plain(EaseArg(state));
  double tweenUs = 0, plainUs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    tween.Step();
    auto t1 = std::chrono::steady_clock::now();
    plain.Step();
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(tween.values.data());
    benchmark::DoNotOptimize(plain.values.data());
    tweenUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    plainUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["tween_us"] = benchmark::Counter(tweenUs, benchmark::Counter::kAvgIterations);
  state.counters["plain_us"] = benchmark::Counter(plainUs, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = plainUs > 0 ? tweenUs / plainUs : 0;
  state.counters["target_ratio"] = 3.0;
  state.SetLabel(std::string("10,000 yoyo ") + EaseName(EaseArg(state)) +
                 " tweens vs the same interpolations in a plain loop");
}
BENCHMARK(BM_TweenVsPlainRatio)
    ->Arg(static_cast<int>(Ease::InOutSine))
    ->Arg(static_cast<int>(Ease::OutQuad))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

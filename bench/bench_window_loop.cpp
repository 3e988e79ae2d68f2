// The game's real window loop (the real clock, the frame cap, the present) on the busiest shipped
// scene while two fingers pinch-zoom and pan, so the frame pacing shows: the interval between
// frames, mean and p95, against the display's refresh period, and against the same loop with no
// cap (what the frames cost). Capped, the mean should be the larger of the two; a cap that holds
// late frames back shows as a mean well above both.
//
//   bench_window_loop [--size WxH] [--rounds 2] [--frames 242]
//
// The renderer is the one the game would pick: OpenGL in a real X server (xvfb-run), software
// with SDL_VIDEODRIVER=offscreen or SEEKWELL_RENDERER=software.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "BusyScene.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

double Percentile(std::vector<double> v, double p) {  // nearest rank
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  int w = 1280, h = 720, rounds = 2, frames = bench::BusyScene::kGestureFrames;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    else if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
  }
  platform::sdl::SdlBackendOptions o;
  o.width = w;
  o.height = h;
  o.resizable = false;
  o.fpsCap = 60;  // the game's own settings: vsync asked for, a 60 fps cap
  std::unique_ptr<bench::BusyScene> run;
  try {
    run = std::make_unique<bench::BusyScene>(o);
  } catch (const std::exception& e) {
    std::printf("no window: %s\n", e.what());
    return 0;
  }
  if (!run->ok) {
    std::printf("no shipped scene could be loaded\n");
    return 0;
  }
  using Clock = std::chrono::steady_clock;
  // Capped and uncapped rounds take turns, so that a busy machine weighs on both alike.
  std::vector<double> capped, uncapped;
  for (int i = 0; i < 30; ++i) run->Frame();  // warm-up: caches, first zoom steps
  for (int r = 0; r < 2 * rounds; ++r) {
    const bool cap = r % 2 == 0;
    run->backend->SetFpsCap(cap ? 60 : 0);
    auto& out = cap ? capped : uncapped;
    run->Frame();
    auto last = Clock::now();
    for (int f = 0; f < frames; ++f) {
      run->Frame();
      const auto now = Clock::now();
      out.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
  }
  const double refreshMs = run->backend->RefreshPeriod() * 1000.0;
  const double capMs = 1000.0 / 60;
  const double costMs = Mean(uncapped);
  // What a perfect cap gives for these frames: each uncapped interval, raised to the period.
  double expectMs = 0;
  for (double x : uncapped) expectMs += std::max(x, capMs) / static_cast<double>(uncapped.size());
  std::printf("window loop, %s (%zu objects) at %dx%d, renderer %s, pinch-zooming %.2f..%.2f while panning, "
              "%d x %d frames each way:\n",
              run->scene.c_str(), run->nodes, run->width, run->height, run->backend->RendererName().c_str(),
              run->minZoom, run->maxZoom, rounds, frames);
  std::printf("  uncapped: interval mean %.2f ms, p95 %.2f ms (what a frame costs)\n", costMs, Percentile(uncapped, 95));
  std::printf("  capped at 60 fps: interval mean %.2f ms, p95 %.2f ms; refresh period %.2f ms (mean ratio %.2f, "
              "p95 ratio %.2f); against the uncapped intervals raised to the cap %.2f ms: ratio %.2f\n",
              Mean(capped), Percentile(capped, 95), refreshMs, Mean(capped) / refreshMs,
              Percentile(capped, 95) / refreshMs, expectMs, Mean(capped) / expectMs);
  // The scene, its panel and labels, at this window size: the game's memory in a level.
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const double rssMb = static_cast<double>(use.ru_maxrss) / 1024.0;
  auto& r = run->backend->renderer();
  std::printf("  peak RSS in the scene at %dx%d: %.0f MB, target 150 MB, ratio %.2f (text cache %zu strings, %.1f MB; "
              "scaled copies %zu)\n",
              run->width, run->height, rssMb, rssMb / 150.0, r.CachedTextCount(),
              static_cast<double>(r.CachedTextBytes()) / (1 << 20), r.ScaledCopyCount());
  return 0;
}

// Start-up and level loading of the real game in a window, at real time (no fixed step, no
// frame cap, so every frame's length is its own work), pinned to two cores (and llvmpipe to
// two threads) unless --cores says otherwise. Under a display (xvfb-run) SDL draws with
// OpenGL; without one it falls back to the offscreen software renderer (printed).
//
// Every figure is printed beside its reference from the same run:
//  - the reference: a plain decode of the level's pictures (libpng into fresh buffers, largest
//    first over a shared counter) on one thread and on as many threads as there are cores;
//  - preparing the level: wall time from the moment the level is known (the start screen
//    shows it and its bundle is asked for) until its template is ready, target <= 1.3 x the
//    parallel plain decode;
//  - the longest frame from then until the level is in play, target <= 33 ms, beside the
//    median frame of the curtain's opening (the scene drawn whole: what a frame of this scene
//    costs here at all, loading or not);
//  - Play -> playing: wall time from the press of Play to the level in play, target at most
//    0.1 s over the designed animations (the start screen's fade-out and the curtain's
//    opening);
//  - cold start to the start screen, with and without the splash's designed one-second hold;
//  - the background's upload as one copy against strips of the loader's band size (what
//    cutting it into tiles could win for uploads).
#include <png.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainController.h"
#include "app/MainScene.h"
#include "content/SceneBundle.h"
#include "content/ScenePictures.h"
#include "content/ScenePreloader.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/sdl/SdlBackend.h"
#include "rules/HOGamePlayController.h"
#include "screens/BackCurtainAnimation.h"
#include "screens/StartPauseScreen.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Keeps this process (and every thread it starts from here on) on the first `cores` CPUs it
// may use. Returns the number it got.
int PinToCores(int cores) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t pick;
  CPU_ZERO(&pick);
  int got = 0;
  for (int c = 0; c < CPU_SETSIZE && got < cores; ++c)
    if (CPU_ISSET(c, &allowed)) {
      CPU_SET(c, &pick);
      ++got;
    }
  if (got == 0 || sched_setaffinity(0, sizeof(pick), &pick) != 0) return CPU_COUNT(&allowed);
  return got;
}

std::shared_ptr<const korvix::SceneBundle> ReadBundle(const std::string& scene) {
  const std::filesystem::path path = std::filesystem::path(SEEKWELL_DATA_DIR) / "bundles" / "crimescenes" / scene;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return korvix::ReadSceneBundle(std::move(bytes)).bundle;
}

// The plain reference: each picture decoded by libpng's simplified reader into a fresh buffer,
// `threads` threads taking the next largest picture from a shared counter.
double PlainDecode(const korvix::SceneBundle& b, int threads, double* megapixels) {
  std::vector<size_t> order(b.sprites.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    return b.sprites[x].width * b.sprites[x].height > b.sprites[y].width * b.sprites[y].height;
  });
  double px = 0;
  for (const auto& s : b.sprites) px += static_cast<double>(s.width) * s.height;
  *megapixels = px / 1e6;
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < order.size();) {
      const auto blob = b.Blob(b.sprites[order[k]].blob);
      png_image img{};
      img.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&img, blob.data(), blob.size())) {
        failed.fetch_add(1);
        continue;
      }
      img.format = PNG_FORMAT_RGBA;
      std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
      if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) failed.fetch_add(1);
    }
  };
  const auto t0 = Clock::now();
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  const double ms = Ms(t0, Clock::now());
  if (failed) std::printf("  (%d pictures did not decode)\n", failed.load());
  return ms;
}

struct Figures {
  double coldMs = 0, splashHoldMs = 0;
  double prepareMs = -1;       // level known -> template ready
  double playMs = 0;           // press -> playing
  double maxFrameMs = 0;       // longest frame from the level known to playing
  double maxFrameAfterPressMs = 0;
  int loadingFrames = 0, playFrames = 0;
  std::vector<double> uncoveringMs;  // the frames of the curtain's opening: the scene drawn whole
  double drawFrameMs = 0;             // their median
  double uploadWholeMs = 0, uploadStripMaxMs = 0, uploadStripsMs = 0;
  int strips = 0;
  std::string scene, renderer;
  bool ok = false;
};

// The level's background uploaded whole, then as strips of the loader's band size (each strip
// timed apart): best of three each.
void MeasureUpload(Renderer& r, Figures& fig) {
  auto bundle = ReadBundle(fig.scene);
  if (!bundle || bundle->sprites.empty()) return;
  size_t big = 0;
  for (size_t i = 0; i < bundle->sprites.size(); ++i)
    if (bundle->sprites[i].width * bundle->sprites[i].height > bundle->sprites[big].width * bundle->sprites[big].height) big = i;
  DecodedImage img;
  std::string error;
  if (!DecodePng(bundle->Blob(bundle->sprites[big].blob), r.TextureLayout(), false, img, error)) return;
  const size_t row = static_cast<size_t>(img.width) * 4;
  const int band = static_cast<int>(std::max<size_t>(1, korvix::ScenePicturesOptions{}.bandBytes / row));
  fig.uploadWholeMs = fig.uploadStripMaxMs = fig.uploadStripsMs = 1e9;
  for (int round = 0; round < 3; ++round) {
    DecodedImage copy = img;
    auto a = Clock::now();
    const TextureId whole = r.CreateTextureFromImage("bench#whole", copy);
    fig.uploadWholeMs = std::min(fig.uploadWholeMs, Ms(a, Clock::now()));
    if (whole) r.ReleaseTexture(whole);
    const TextureId strips = r.BeginTexture("bench#strips", img.width, img.height);
    if (!strips) return;
    double longest = 0, total = 0;
    fig.strips = 0;
    for (int y = 0; y < img.height; y += band) {
      const int n = std::min(band, img.height - y);
      a = Clock::now();
      r.UpdateTextureRows(strips, y, n, img.pixels.data() + static_cast<size_t>(y) * row);
      const double ms = Ms(a, Clock::now());
      longest = std::max(longest, ms);
      total += ms;
      ++fig.strips;
    }
    r.ReleaseTexture(strips);
    fig.uploadStripMaxMs = std::min(fig.uploadStripMaxMs, longest);
    fig.uploadStripsMs = std::min(fig.uploadStripsMs, total);
  }
}

Figures Measure(int loadThreads, int level) {
  Figures fig;
  if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Log::SetConsole(std::getenv("SEEKWELL_BENCH_LOG") != nullptr);
  const std::filesystem::path save = std::filesystem::temp_directory_path() / "seekwell_bench_startup";
  std::filesystem::remove_all(save);
  std::filesystem::create_directories(save);

  const auto t0 = Clock::now();
  ServicesConfig cfg{SEEKWELL_DATA_DIR, save.string(), 5, true, loadThreads};
  auto services = std::make_unique<Services>(cfg);
  // Level 2: the first level without a lesson (level 1 plays its camera guidance first).
  korvix::GlobalGameData::SetStartLevel(level);
  sdl::SdlBackendOptions o;
  o.width = 1280;
  o.height = 720;
  o.hidden = false;  // a hidden window is held to a background frame rate
  o.vsync = false;
  o.fpsCap = 0;
  o.audio = false;
  o.dataDir = SEEKWELL_DATA_DIR;
  auto backend = std::make_unique<sdl::SdlBackend>(o);
  fig.renderer = backend->RendererName();
  auto app = std::make_unique<App>(std::move(backend));
  korvix::MainSceneInfo info = korvix::BuildMainScene(*app);
  korvix::ScenePreloader* pre = info.level->Preloader();

  Clock::time_point holdStart{}, holdEnd{}, known{};
  bool holding = false;
  auto step = [&]() {
    const auto a = Clock::now();
    app->Step();
    const auto b = Clock::now();
    if (known != Clock::time_point{}) {
      fig.maxFrameMs = std::max(fig.maxFrameMs, Ms(a, b));
      ++fig.loadingFrames;
    } else if (!pre->PreloadedPath().empty()) {
      known = a;  // the frame that asked for the level's bundle
      fig.maxFrameMs = Ms(a, b);
      fig.loadingFrames = 1;
    }
    if (known != Clock::time_point{} && fig.prepareMs < 0 && pre->PreloadReady()) fig.prepareMs = Ms(known, b);
    if (info.controller->State() == korvix::MainController::FlowState::Uncovering) fig.uncoveringMs.push_back(Ms(a, b));
    if (std::getenv("SEEKWELL_BENCH_FRAMES") && Ms(a, b) > 20)
      std::printf("  frame of %.1f ms at %s, level %d, preload %s%s\n", Ms(a, b),
                  korvix::MainController::FlowStateName(info.controller->State()), static_cast<int>(info.level->State()),
                  pre->PreloadedPath().c_str(), pre->PreloadReady() ? " ready" : "");
    return Ms(a, b);
  };
  // Each wait gives up after a minute of real time.
  auto within = [](Clock::time_point from) { return Clock::now() - from < std::chrono::seconds(60); };
  for (const auto w0 = Clock::now(); within(w0) && !korvix::ui::StartPauseScreen::IsShowing();) {
    const auto before = Clock::now();
    step();
    const bool inHold = info.controller->State() == korvix::MainController::FlowState::FakeProgress;
    if (inHold && !holding) holdStart = before;
    if (holding && !inHold) holdEnd = before;
    holding = inHold;
  }
  step();  // the frame that shows it
  fig.coldMs = Ms(t0, Clock::now());
  fig.splashHoldMs = holdEnd > holdStart ? Ms(holdStart, holdEnd) : 0;
  if (!korvix::ui::StartPauseScreen::IsShowing()) return fig;

  // The player presses Play as soon as the button takes a press.
  for (const auto w0 = Clock::now(); within(w0) && !info.startPause->ButtonsLive();) step();
  auto diff = korvix::GlobalGameData::LevelDifficulty();
  fig.scene = diff ? diff->GetSceneName() : "kitchen";
  std::transform(fig.scene.begin(), fig.scene.end(), fig.scene.begin(), [](unsigned char c) { return std::tolower(c); });

  const auto p0 = Clock::now();
  info.startPause->onStartContinueClick();
  while (within(p0) && info.level->State() != korvix::HOGamePlayController::LevelState::Playing) {
    fig.maxFrameAfterPressMs = std::max(fig.maxFrameAfterPressMs, step());
    ++fig.playFrames;
  }
  fig.playMs = Ms(p0, Clock::now());
  fig.ok = info.level->State() == korvix::HOGamePlayController::LevelState::Playing;
  if (!fig.ok)
    std::printf("startup: the flow is at %s after %d frames\n", korvix::MainController::FlowStateName(info.controller->State()),
                fig.playFrames);
  if (fig.prepareMs < 0 && known != Clock::time_point{}) fig.prepareMs = fig.playMs;  // taken before it was seen ready
  if (fig.ok) {
    if (!fig.uncoveringMs.empty()) {
      std::sort(fig.uncoveringMs.begin(), fig.uncoveringMs.end());
      fig.drawFrameMs = fig.uncoveringMs[fig.uncoveringMs.size() / 2];
    }
    MeasureUpload(app->renderer(), fig);
  }
  app.reset();
  services.reset();
  std::filesystem::remove_all(save);
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  int cores = 2, loadThreads = -1, level = 2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc) cores = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--load-threads") == 0 && i + 1 < argc) loadThreads = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) level = std::max(1, std::atoi(argv[++i]));
  }
  cores = PinToCores(cores);
  ::setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);

  const Figures f = Measure(loadThreads, level);
  if (!f.ok) {
    std::printf("startup: the level did not start\n");
    return 1;
  }
  auto bundle = ReadBundle(f.scene);
  if (!bundle) {
    std::printf("startup: the bundle of %s does not read\n", f.scene.c_str());
    return 1;
  }
  double mpx = 0;
  // Best of three for the reference: it is what the machine can do at its best.
  double one = 1e9, par = 1e9;
  for (int i = 0; i < 3; ++i) {
    one = std::min(one, PlainDecode(*bundle, 1, &mpx));
    par = std::min(par, PlainDecode(*bundle, cores, &mpx));
  }
  const double designed = 1000.0 * (korvix::ui::StartPauseScreen::kFadeSeconds + korvix::ui::BackCurtainAnimation::kOpenSeconds);
  std::printf("level %d, renderer %s, %d cores, loading threads %s\n", level, f.renderer.c_str(), cores,
              loadThreads < 0 ? "by default" : std::to_string(loadThreads).c_str());
  std::printf("plain decode of %s (%zu pictures, %.1f Mpx): one thread %.1f ms, %d threads %.1f ms\n", f.scene.c_str(),
              bundle->sprites.size(), mpx, one, cores, par);
  std::printf("preparing the level (known -> template ready, the start screen drawn meanwhile): %.1f ms, ratio %.2f "
              "to the %d-thread plain decode (target <= 1.30)\n",
              f.prepareMs, f.prepareMs / par, cores);
  std::printf("longest frame from the level known to play: %.1f ms over %d frames, ratio %.2f to 33 ms (target <= 1.00); "
              "after the press %.1f ms\n",
              f.maxFrameMs, f.loadingFrames, f.maxFrameMs / 33.0, f.maxFrameAfterPressMs);
  std::printf("Play -> playing: %.1f ms (%d frames), designed animations %.0f ms, over by %.1f ms (target <= 100 ms), "
              "ratio %.2f\n",
              f.playMs, f.playFrames, designed, f.playMs - designed, f.playMs / designed);
  std::printf("a frame that draws the level (median of the %zu frames of the curtain's opening): %.1f ms; the longest "
              "loading frame is %.2f of it\n",
              f.uncoveringMs.size(), f.drawFrameMs, f.maxFrameMs / std::max(0.001, f.drawFrameMs));
  if (f.strips > 0)
    std::printf("the background's upload: whole %.1f ms in one frame; in %d strips %.1f ms in all, the longest %.1f ms\n",
                f.uploadWholeMs, f.strips, f.uploadStripsMs, f.uploadStripMaxMs);
  std::printf("cold start to the start screen: %.1f ms; without the splash's designed one-second hold %.1f ms\n",
              f.coldMs, f.coldMs - f.splashHoldMs);
  return 0;
}

// Start-up costs of the real game in an offscreen window (software renderer, 1280 x 720):
//  - cold start: from nothing (services, window, scene "main") to the first drawn frame in
//    which the start screen shows;
//  - Play: from the press of Play to the first drawn frame of the level in play.
// Each is printed against the raw cost, measured in the same run, of reading level 1's scene
// bundle and decoding its pictures into textures (target: at most 1.3 times that).
// The splash holds for one second of the game clock by design; the cold start is printed with
// and without that hold (frames stepped at 1/60 s cost drawing time, not waiting time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/MainController.h"
#include "app/MainScene.h"
#include "content/SceneBundle.h"
#include "core/GlobalGameData.h"
#include "core/LevelSettings.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/sdl/SdlBackend.h"
#include "rules/HOGamePlayController.h"
#include "screens/StartPauseScreen.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Figures {
  double coldMs = 0, splashHoldMs = 0, playMs = 0, rawMs = 0, initMs = 0;
  int coldFrames = 0, playFrames = 0, pictures = 0;
  std::string scene;
  bool ok = false;
};

// Reads the scene bundle of `scene` and decodes every picture in it into a texture.
double RawDecode(Renderer& r, const std::string& scene, int* pictures) {
  const auto t0 = Clock::now();
  const std::filesystem::path path = std::filesystem::path(SEEKWELL_DATA_DIR) / "bundles" / "crimescenes" / scene;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto res = korvix::ReadSceneBundle(std::move(bytes));
  std::vector<TextureId> ids;
  if (res.bundle) {
    int i = 0;
    for (const auto& s : res.bundle->sprites)
      ids.push_back(r.LoadTextureFromMemory("bench_raw/" + scene + "/" + std::to_string(i++) + s.name, res.bundle->Blob(s.blob)));
  }
  const double ms = Ms(t0, Clock::now());
  for (auto id : ids) r.ReleaseTexture(id);
  *pictures = static_cast<int>(ids.size());
  return ms;
}

Figures Measure() {
  Figures fig;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Log::SetConsole(false);
  const std::filesystem::path save = std::filesystem::temp_directory_path() / "seekwell_bench_startup";
  std::filesystem::remove_all(save);
  std::filesystem::create_directories(save);

  const auto t0 = Clock::now();
  ServicesConfig cfg{SEEKWELL_DATA_DIR, save.string(), 5, true};
  auto services = std::make_unique<Services>(cfg);
  sdl::SdlBackendOptions o;
  o.width = 1280;
  o.height = 720;
  o.hidden = true;
  o.forceSoftware = true;
  o.fixedStep = 1.0 / 60.0;
  o.audio = false;
  o.dataDir = SEEKWELL_DATA_DIR;
  auto app = std::make_unique<App>(std::make_unique<sdl::SdlBackend>(o));
  korvix::MainSceneInfo info = korvix::BuildMainScene(*app);
  Clock::time_point holdStart{}, holdEnd{};
  bool holding = false;
  for (int i = 0; i < 600 && !korvix::ui::StartPauseScreen::IsShowing(); ++i) {
    const auto before = Clock::now();
    app->Step();
    ++fig.coldFrames;
    const bool inHold = info.controller->State() == korvix::MainController::FlowState::FakeProgress;
    if (inHold && !holding) holdStart = before;
    if (holding && !inHold) holdEnd = before;
    holding = inHold;
  }
  // The frame that shows it.
  app->Step();
  ++fig.coldFrames;
  fig.coldMs = Ms(t0, Clock::now());
  fig.splashHoldMs = holdEnd > holdStart ? Ms(holdStart, holdEnd) : 0;
  if (!korvix::ui::StartPauseScreen::IsShowing()) return fig;

  for (int i = 0; i < 120 && !info.startPause->ButtonsLive(); ++i) app->Step();
  auto diff = korvix::GlobalGameData::LevelDifficulty();
  fig.scene = diff ? diff->GetSceneName() : "kitchen";
  std::transform(fig.scene.begin(), fig.scene.end(), fig.scene.begin(), [](unsigned char c) { return std::tolower(c); });

  const auto p0 = Clock::now();
  info.startPause->onStartContinueClick();
  Clock::time_point initStart{}, initEnd{};
  for (int i = 0; i < 600 && info.level->State() != korvix::HOGamePlayController::LevelState::Playing; ++i) {
    const auto before = Clock::now();
    app->Step();
    ++fig.playFrames;
    const auto st = info.controller->State();
    if (st == korvix::MainController::FlowState::PreparingLevel && initStart == Clock::time_point{}) initStart = before;
    if (st != korvix::MainController::FlowState::PreparingLevel && initStart != Clock::time_point{} &&
        initEnd == Clock::time_point{})
      initEnd = Clock::now();
  }
  fig.initMs = initEnd > initStart ? Ms(initStart, initEnd) : 0;
  app->Step();
  ++fig.playFrames;
  fig.playMs = Ms(p0, Clock::now());
  fig.ok = info.level->State() == korvix::HOGamePlayController::LevelState::Playing;
  fig.rawMs = RawDecode(app->renderer(), fig.scene, &fig.pictures);
  app.reset();
  services.reset();
  std::filesystem::remove_all(save);
  return fig;
}

void BM_ReadAndDecodeLevelOnePictures(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Log::SetConsole(false);
  ServicesConfig cfg{SEEKWELL_DATA_DIR, "", 5, true};
  Services services(cfg);
  sdl::SdlBackendOptions o;
  o.width = 1280;
  o.height = 720;
  o.hidden = true;
  o.forceSoftware = true;
  o.audio = false;
  o.dataDir = SEEKWELL_DATA_DIR;
  App app(std::make_unique<sdl::SdlBackend>(o));
  int pictures = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RawDecode(app.renderer(), "kitchen", &pictures));
  state.SetLabel(std::to_string(pictures) + " pictures");
}
BENCHMARK(BM_ReadAndDecodeLevelOnePictures)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const Figures f = Measure();
  if (!f.ok) {
    std::printf("startup: the level did not start\n");
    benchmark::Shutdown();
    return 1;
  }
  const double coldNoHold = f.coldMs - f.splashHoldMs;
  std::printf("raw read + decode of %s (%d pictures): %.1f ms\n", f.scene.c_str(), f.pictures, f.rawMs);
  std::printf("cold start to the start screen: %.1f ms (%d frames), ratio %.2f (target <= 1.30)\n", f.coldMs,
              f.coldFrames, f.coldMs / f.rawMs);
  std::printf("  of which the splash's one-second hold drawn at 1/60 s steps: %.1f ms; without it %.1f ms, ratio %.2f\n",
              f.splashHoldMs, coldNoHold, coldNoHold / f.rawMs);
  std::printf("Play to the first frame of the level: %.1f ms (%d frames, the menu's fade and the curtain included), ratio %.2f (target <= 1.30)\n",
              f.playMs, f.playFrames, f.playMs / f.rawMs);
  std::printf("  of which preparing the level (bundle, pictures, scene, panel): %.1f ms, ratio %.2f\n", f.initMs,
              f.initMs / f.rawMs);
  benchmark::Shutdown();
  return 0;
}

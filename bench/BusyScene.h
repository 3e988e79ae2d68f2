#pragma once
// The busiest shipped crime scene (the one with the most objects) in the scene demo, with a
// camera that a pinch keeps zooming in and out while its centre pans in circles: the hardest
// case a player's fingers give the renderer, since every frame draws the background at a new
// scale. Shared by the benchmarks that time frames of the game.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneBundle.h"
#include "demos/SceneDemo.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/HOGameCam.h"

namespace bench {

// The shipped scene with the most objects (its file name), and how many it has.
inline std::string BusiestScene(size_t* nodes) {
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

struct BusyScene {
  std::unique_ptr<platform::Services> services;
  std::unique_ptr<platform::App> app;
  platform::sdl::SdlBackend* backend = nullptr;
  korvix::SceneDemoInfo info;
  std::string scene;
  size_t nodes = 0;
  int width = 0, height = 0;
  int frame = 0;
  float minZoom = 1e9f, maxZoom = 0;
  bool ok = false;

  // The backend options say window size, renderer and pacing (a fixed step or the real clock).
  explicit BusyScene(platform::sdl::SdlBackendOptions o) {
    platform::Log::SetConsole(false);
    scene = BusiestScene(&nodes);
    if (scene.empty()) return;
    platform::ServicesConfig cfg{SEEKWELL_DATA_DIR, "", 11, true};
    services = std::make_unique<platform::Services>(cfg);
    o.audio = false;
    o.dataDir = SEEKWELL_DATA_DIR;
    auto owner = std::make_unique<platform::sdl::SdlBackend>(o);
    backend = owner.get();
    app = std::make_unique<platform::App>(std::move(owner));
    width = app->renderer().Width();
    height = app->renderer().Height();
    info = korvix::BuildSceneDemo(*app, scene);
    for (int i = 0; i < 400 && !info.play->Loaded() && !info.play->Failed(); ++i) app->Step();
    if (!info.play->Loaded()) return;
    // Two fingers down either side of the middle; Frame() moves them.
    app->input().PushDown(1, Finger(1, 0));
    app->input().PushDown(2, Finger(2, 0));
    app->Step();
    ok = true;
  }

  // Frames of one whole pinch in and out: runs of this length see the same mix of zooms.
  static constexpr int kGestureFrames = 242;

  // Where finger `id` is at gesture frame f: the pinch opens and closes (zoom about 1 to 2 and
  // back over four seconds at 60 frames a second) while its middle circles the screen.
  platform::Vec2 Finger(int id, int f) const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float a = static_cast<float>(f) * 0.02f;
    const platform::Vec2 mid{w * 0.5f + w * 0.12f * std::cos(a), h * 0.5f + h * 0.12f * std::sin(a)};
    const float half = h * (0.16f + 0.14f * std::sin(static_cast<float>(f) * (2 * 3.14159265f / kGestureFrames) - 1.57f));
    return {mid.x + (id == 1 ? -half : half), mid.y};
  }

  void Frame() {
    ++frame;
    app->input().PushMove(1, Finger(1, frame));
    app->input().PushMove(2, Finger(2, frame));
    app->Step();
    if (auto* cam = korvix::HOGameCam::Instance.Get()) {
      minZoom = std::min(minZoom, cam->CurZoom());
      maxZoom = std::max(maxZoom, cam->CurZoom());
    }
  }
};

}  // namespace bench

#include "app/Game.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "app/Demo.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace seekwell {
namespace {

// The window and run flags: --headless, --fullscreen, --window WxH, --screenshot FILE,
// --frames N, --demo, --data DIR.
struct RunFlags {
  bool headless = false, fullscreen = false, demo = false;
  int width = 1280, height = 720;
  std::string screenshot, dataDir;
  long frames = 0;
};

RunFlags ReadFlags(int argc, char** argv) {
  RunFlags f;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--headless") f.headless = true;
    else if (a == "--fullscreen") f.fullscreen = true;
    else if (a == "--demo") f.demo = true;
    else if (a == "--screenshot") f.screenshot = value();
    else if (a == "--data") f.dataDir = value();
    else if (a == "--frames") {
      std::string v = value();
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (end && *end == 0 && n > 0) f.frames = n;
      else platform::Log::Warn("[Seekwell] --frames wants a positive number, not '" + v + "'");
    } else if (a == "--window") {
      std::string v = value();
      int w = 0, h = 0;
      if (std::sscanf(v.c_str(), "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 16384 && h <= 16384) {
        f.width = w;
        f.height = h;
      } else {
        platform::Log::Warn("[Seekwell] --window wants WIDTHxHEIGHT (at least 320x240), not '" + v + "'");
      }
    }
  }
  return f;
}

// SDL unless --headless; without any window to be had the game still runs, headless.
std::unique_ptr<platform::Backend> MakeBackend(const RunFlags& f) {
  if (!f.headless) {
    platform::sdl::SdlBackendOptions o;
    o.width = f.width;
    o.height = f.height;
    o.fullscreen = f.fullscreen;
    o.dataDir = f.dataDir;
    if (!f.screenshot.empty()) {
      // A scripted picture: exact steps, the last frame kept for the file.
      o.fixedStep = 1.0 / 60.0;
      o.keepFrames = true;
    }
    try {
      return std::make_unique<platform::sdl::SdlBackend>(o);
    } catch (const std::exception& e) {
      platform::Log::Error(std::string("[Seekwell] no window (") + e.what() + "): running headless");
    }
  }
  return std::make_unique<platform::HeadlessBackend>(1.0 / 60.0, f.width, f.height);
}

}  // namespace

int RunGame(int argc, char** argv) {
  RunFlags flags = ReadFlags(argc, argv);
  platform::App app(MakeBackend(flags));
  if (flags.demo) BuildDemo(app);
  long frames = flags.frames;
  if (frames == 0 && (!flags.screenshot.empty() || app.backend().IsHeadless())) frames = 60;
  int rc = app.Run(static_cast<uint64_t>(frames));
  if (!flags.screenshot.empty() && !app.backend().SaveScreenshot(flags.screenshot)) rc = rc ? rc : 1;
  return rc;
}

}  // namespace seekwell

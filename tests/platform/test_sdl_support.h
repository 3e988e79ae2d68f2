#pragma once
// A small SDL window for one test: offscreen, software renderer (exact pixels), fixed step.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/OffscreenWindow.h"
#include "platform/Input.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlRenderer.h"

namespace testing_support {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

inline Rgba Unpack(uint32_t p) {
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
          static_cast<int>(p & 255)};
}

// True when every channel is within `tol` of the expected colour (alpha ignored: the window
// has none).
inline bool Near(uint32_t p, Rgba want, int tol = 2) {
  Rgba g = Unpack(p);
  return std::abs(g.r - want.r) <= tol && std::abs(g.g - want.g) <= tol && std::abs(g.b - want.b) <= tol;
}

struct SdlWindow {
  std::unique_ptr<platform::sdl::SdlBackend> backend;
  platform::Input input;

  explicit SdlWindow(int w = 320, int h = 240, bool audio = false) {
    platform::sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(w, h, 1.0 / 60.0, false);
    o.audio = audio;
    backend = std::make_unique<platform::sdl::SdlBackend>(o);
  }
  platform::sdl::SdlRenderer& r() { return backend->renderer(); }
  platform::sdl::Pixels Read() { return backend->ReadPixels(); }
  // One frame of input: SDL's queue into the touch list.
  bool Frame() {
    bool alive = backend->PumpEvents(input);
    input.BeginFrame();
    return alive;
  }
};

}  // namespace testing_support

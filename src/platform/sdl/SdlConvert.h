#pragma once
// Engine values to SDL's, shared by the parts of the SDL renderer.
#include <SDL.h>

#include <cmath>
#include <cstdint>

#include "platform/Math.h"
#include "platform/Renderer.h"

namespace platform::sdl {

inline uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.f));
}

inline SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace platform::sdl

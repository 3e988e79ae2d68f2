/*
 * Covers a rectangle with an overlay colour while leaving a round hole whose rim can be soft.
 * DrawSpotlight splits the area into flat bands and one square textured with a radial gradient,
 * all drawn under a clip that it narrows first and puts back at the end. SpotTexture builds the
 * gradients on demand and keeps them in mSpots by the quantised ratio of inner to outer radius, so
 * spots of different sizes can share one texture. The gradient varies only in alpha; the overlay
 * colour arrives through the vertices.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/sdl/SdlConvert.h"

namespace platform::sdl {

// ---- spotlight overlay ------------------------------------------------------------------

namespace {

constexpr int kSpotSize = 256;   // radial gradient texture, pixels
constexpr int kSpotSteps = 64;   // inner-fraction quantisation of the gradient textures

// Smooth 0..1 ramp (the usual smoothstep).
float Smooth(float e0, float e1, float x) {
  // Coinciding edges would divide by zero below, so they act as a plain step at e0.
  if (e1 <= e0) return x < e0 ? 0.f : 1.f;
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

}  // namespace

SDL_Texture* SdlRenderer::SpotTexture(float innerFraction) {
  // A radius of 100 with a softness of 28 gives 100 / 128 * 64 = 50. DrawSpotlight repeats this
  // rounding for its Record call, so the two must change together.
  int q = std::clamp(static_cast<int>(std::lround(innerFraction * kSpotSteps)), 0, kSpotSteps);
  if (auto it = mSpots.find(q); it != mSpots.end()) return it->second;
  const float inner = static_cast<float>(q) / kSpotSteps;
  std::vector<uint8_t> px(static_cast<size_t>(kSpotSize) * kSpotSize * 4);
  const float c = kSpotSize * 0.5f;
  for (int y = 0; y < kSpotSize; ++y)
    for (int x = 0; x < kSpotSize; ++x) {
      // Sampled at pixel centres. Towards the corners d exceeds 1 and Smooth clamps it, so
      // everything outside the circle is fully covered.
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;  // 0 at the centre, 1 at the edge
      float a = Smooth(inner, 1.f, d);
      if (q == kSpotSteps) a = d < 1.f ? 0.f : 1.f;  // no softness: a hard edge
      uint8_t* p = &px[(static_cast<size_t>(y) * kSpotSize + static_cast<size_t>(x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = ToByte(a);
    }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kSpotSize, kSpotSize, 32, kSpotSize * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* t = s ? MakeTexture(s) : nullptr;
  if (s) SDL_FreeSurface(s);
  // A failure is not stored, so the next call tries again.
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  mSpots[q] = t;
  return t;
}

void SdlRenderer::DrawSpotlight(Rect area, Vec2 center, float radius, float softness, Color overlay) {
  // Written as negated comparisons so that NaN sizes are turned away too.
  if (!(area.w > 0) || !(area.h > 0) || !Finite(center)) return;
  if (!std::isfinite(radius) || radius < 0) radius = 0;
  if (!std::isfinite(softness) || softness < 0) softness = 0;
  const float outer = radius + softness;
  // No hole is left, and the ratio radius / outer below would be 0 / 0.
  if (outer <= 0) {
    FillRect(area, overlay);
    return;
  }
  // The square around the hole holds the gradient; four bands cover the rest of the area.
  // Everything is clipped to the area (within the caller's clip).
  std::optional<Rect> saved = mClip;
  Rect clip = area;
  if (saved) {
    float x0 = std::max(area.x, saved->x), y0 = std::max(area.y, saved->y);
    float x1 = std::min(area.x + area.w, saved->x + saved->w), y1 = std::min(area.y + area.h, saved->y + saved->h);
    clip = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  SetClip(clip);
  // Whole pixels, so that the bands meet the gradient square without a seam between them.
  const float side = std::ceil(2 * outer);
  // With an outer radius of 12.3 the side is ceil(24.6) = 25, and the rounded corner keeps both
  // edges on whole pixels.
  const float sx0 = std::round(center.x - side * 0.5f), sy0 = std::round(center.y - side * 0.5f);
  const float sx1 = sx0 + side, sy1 = sy0 + side;
  const float ax1 = area.x + area.w, ay1 = area.y + area.h;
  // Trims a band to the area; one left empty or inverted, as when the square reaches past an edge,
  // draws nothing.
  auto band = [&](float x0, float y0, float x1, float y1) {
    x0 = std::max(x0, area.x);
    y0 = std::max(y0, area.y);
    x1 = std::min(x1, ax1);
    y1 = std::min(y1, ay1);
    if (x1 > x0 && y1 > y0) FillRect({x0, y0, x1 - x0, y1 - y0}, overlay);
  };
  band(area.x, area.y, ax1, sy0);             // above
  band(area.x, sy1, ax1, ay1);                // below
  // The side bands span only the square's rows, because a translucent overlay laid twice at the
  // corners would show darker.
  band(area.x, std::max(sy0, area.y), sx0, std::min(sy1, ay1));  // left
  band(sx1, std::max(sy0, area.y), ax1, std::min(sy1, ay1));     // right
  if (SDL_Texture* t = SpotTexture(radius / outer)) {
    SDL_Color c = ToSdl(overlay);
    RawVertex v[4] = {{sx0, sy0, c.r, c.g, c.b, c.a, 0, 0},
                      {sx1, sy0, c.r, c.g, c.b, c.a, 1, 0},
                      {sx1, sy1, c.r, c.g, c.b, c.a, 1, 1},
                      {sx0, sy1, c.r, c.g, c.b, c.a, 0, 1}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    // The second argument carries the gradient step above its low byte: a ratio of 0.5 is step 32,
    // giving 3 + 32 * 256 = 8195.
    Record(t, 3u + (static_cast<uint64_t>(std::lround(radius / outer * kSpotSteps)) << 8), SDL_BLENDMODE_BLEND, v, 4,
           idx, 6);
    ++mStats.drawCalls;
    mStats.triangles += 2;
  }
  SetClip(saved);
}

}  // namespace platform::sdl

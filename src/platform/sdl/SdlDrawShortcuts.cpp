#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Log.h"
#include "platform/sdl/SdlConvert.h"

namespace platform::sdl {

// ---- drawing shortcuts on the software renderer ----------------------------------------

namespace {
// At most this much in scaled copies: one background zoomed at 1920x1080 (about 25 MB). A draw
// whose copy does not fit is scaled where it shows instead (CropToVisible), which costs little.
constexpr size_t kScaledCopyBytes = 32u << 20;
constexpr uint64_t kScaledCopyFrames = 4;       // kept (or wanted) this many frames after their last use
}  // namespace

bool SdlRenderer::RectCopy(const Cmd& c) const {
  if (!c.tex || c.vertexCount != 4 || c.indexCount != 6) return false;
  const int* idx = &mIdx[c.firstIndex];
  if (idx[0] != 0 || idx[1] != 1 || idx[2] != 2 || idx[3] != 0 || idx[4] != 2 || idx[5] != 3) return false;
  const RawVertex* v = &mVerts[c.firstVertex];
  if (v[0].y != v[1].y || v[1].x != v[2].x || v[2].y != v[3].y || v[3].x != v[0].x) return false;
  if (!(v[0].x < v[1].x) || !(v[0].y < v[3].y)) return false;
  if (v[0].u != v[3].u || v[1].u != v[2].u || v[0].v != v[1].v || v[2].v != v[3].v) return false;
  if (!(v[0].u < v[1].u) || !(v[0].v < v[3].v)) return false;
  for (int i = 1; i < 4; ++i)
    if (v[i].r != v[0].r || v[i].g != v[0].g || v[i].b != v[0].b || v[i].a != v[0].a) return false;
  return true;
}

void SdlRenderer::MarkHidden() {
  // Walking back from the last draw: an opaque picture drawn as a rectangle copy over its
  // whole clip rectangle replaces every pixel there, whatever lies below, so the earlier
  // draws with that same clip (they cannot reach outside it) are never seen.
  mHidden = 0;
  if (!mShortcutsOn) return;
  std::vector<ClipRect> covered;
  for (size_t i = mCmds.size(); i-- > 0;) {
    Cmd& c = mCmds[i];
    if (!c.clipOn) continue;
    auto same = [&c](const ClipRect& r) { return std::memcmp(&r, &c.clip, sizeof r) == 0; };
    if (std::any_of(covered.begin(), covered.end(), same)) {
      c.hidden = true;
      ++mHidden;
      continue;
    }
    if (!c.opaqueTexture || c.blend != SDL_BLENDMODE_BLEND || !RectCopy(c)) continue;
    const RawVertex* v = &mVerts[c.firstVertex];
    if (v[0].a != 255) continue;
    if (v[0].x <= c.clip.x && v[0].y <= c.clip.y && v[1].x >= c.clip.x + c.clip.w && v[3].y >= c.clip.y + c.clip.h)
      covered.push_back(c.clip);
  }
}

bool SdlRenderer::ResizedLastFrame(const ScaledKey& k) const {
  // Keys of one picture and source rectangle sit together in the maps (ordered by picture,
  // source, then size).
  const ScaledKey first{k.texKey, k.sx, k.sy, k.sw, k.sh, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  auto samePicture = [&k](const ScaledKey& o) {
    return o.texKey == k.texKey && o.sx == k.sx && o.sy == k.sy && o.sw == k.sw && o.sh == k.sh;
  };
  for (auto it = mScaledWanted.lower_bound(first); it != mScaledWanted.end() && samePicture(it->first); ++it)
    if (it->second + 1 == mFrame && (it->first.dw != k.dw || it->first.dh != k.dh)) return true;
  for (auto it = mScaled.lower_bound(first); it != mScaled.end() && samePicture(it->first); ++it)
    if (it->second.lastUsed + 1 == mFrame && (it->first.dw != k.dw || it->first.dh != k.dh)) return true;
  return false;
}

void SdlRenderer::CropToVisible(Cmd& c, int tw, int th) {
  // SDL's software renderer scales the whole source rectangle into a temporary surface when the
  // destination crosses the window's edge: a background zoomed to twice the window is millions
  // of pixels a frame, nearly all thrown away. Cut the source down to the whole texels that
  // reach the visible part (window and clip); the draw still crosses the edge by less than a
  // texel, so SDL's temporary is about the window's size. The scale moves by well under a
  // pixel across the picture (the new edges are rounded to whole pixels).
  RawVertex* v = &mVerts[c.firstVertex];
  const float x0 = v[0].x, x1 = v[1].x, y0 = v[0].y, y1 = v[3].y;
  const float u0 = v[0].u * static_cast<float>(tw), u1 = v[1].u * static_cast<float>(tw);
  const float t0 = v[0].v * static_cast<float>(th), t1 = v[3].v * static_cast<float>(th);
  float vx0 = std::max(x0, 0.f), vy0 = std::max(y0, 0.f);
  float vx1 = std::min(x1, static_cast<float>(mW)), vy1 = std::min(y1, static_cast<float>(mH));
  if (c.clipOn) {
    vx0 = std::max(vx0, static_cast<float>(c.clip.x));
    vy0 = std::max(vy0, static_cast<float>(c.clip.y));
    vx1 = std::min(vx1, static_cast<float>(c.clip.x + c.clip.w));
    vy1 = std::min(vy1, static_cast<float>(c.clip.y + c.clip.h));
  }
  if (!(vx1 > vx0) || !(vy1 > vy0)) return;  // nothing shows: SDL skips it cheaply
  const float kx = (u1 - u0) / (x1 - x0), ky = (t1 - t0) / (y1 - y0);  // texels per pixel
  const float nu0 = std::max(u0, std::floor(u0 + (vx0 - x0) * kx)), nu1 = std::min(u1, std::ceil(u0 + (vx1 - x0) * kx));
  const float nt0 = std::max(t0, std::floor(t0 + (vy0 - y0) * ky)), nt1 = std::min(t1, std::ceil(t0 + (vy1 - y0) * ky));
  if (!(nu1 > nu0) || !(nt1 > nt0) || (nu0 == u0 && nu1 == u1 && nt0 == t0 && nt1 == t1)) return;
  const float fu0 = nu0 / static_cast<float>(tw), fu1 = nu1 / static_cast<float>(tw);
  const float ft0 = nt0 / static_cast<float>(th), ft1 = nt1 / static_cast<float>(th);
  // SDL reads the source rectangle back from the coordinates: they must land on whole texels.
  if (fu0 * static_cast<float>(tw) != nu0 || fu1 * static_cast<float>(tw) != nu1 || ft0 * static_cast<float>(th) != nt0 ||
      ft1 * static_cast<float>(th) != nt1)
    return;
  const float nx0 = std::round(x0 + (nu0 - u0) / kx), nx1 = std::round(x0 + (nu1 - u0) / kx);
  const float ny0 = std::round(y0 + (nt0 - t0) / ky), ny1 = std::round(y0 + (nt1 - t0) / ky);
  if (!(nx1 > nx0) || !(ny1 > ny0)) return;
  v[0].x = v[3].x = nx0;
  v[1].x = v[2].x = nx1;
  v[0].y = v[1].y = ny0;
  v[2].y = v[3].y = ny1;
  v[0].u = v[3].u = fu0;
  v[1].u = v[2].u = fu1;
  v[0].v = v[1].v = ft0;
  v[2].v = v[3].v = ft1;
  ++mCropped;
}

bool SdlRenderer::DrawsOpaque(int blend, bool textured, bool opaqueTexture, std::span<const RawVertex> verts) {
  if (blend != SDL_BLENDMODE_BLEND || (textured && !opaqueTexture)) return false;
  return std::all_of(verts.begin(), verts.end(), [](const RawVertex& v) { return v.a == 255; });
}

void SdlRenderer::SetShortcuts(bool on) {
  mShortcutsOn = on;
  mScaledOn = on && mSoftware;
  if (mScaledOn) return;
  // Copies replace textures only while a frame is submitted, so none is in use here.
  for (auto& [k, c] : mScaled) SDL_DestroyTexture(c.tex);
  mScaled.clear();
  mScaledWanted.clear();
}

void SdlRenderer::UseScaledCopies() {
  mCropped = 0;
  // Copies and wishes not seen for a while go first (nothing recorded refers to them).
  for (auto it = mScaled.begin(); it != mScaled.end();) {
    if (it->second.lastUsed + kScaledCopyFrames >= mFrame) {
      ++it;
      continue;
    }
    SDL_DestroyTexture(it->second.tex);
    it = mScaled.erase(it);
  }
  std::erase_if(mScaledWanted, [this](const auto& w) { return w.second + kScaledCopyFrames < mFrame; });
  size_t bytes = 0;
  for (auto& [k, c] : mScaled) bytes += static_cast<size_t>(k.dw) * static_cast<size_t>(k.dh) * 4;
  if (mScaledOn) {
    for (Cmd& c : mCmds) {
      // Only a rectangle copy on whole texels, scaled, reaching beyond the window.
      if (!RectCopy(c)) continue;
      RawVertex* v = &mVerts[c.firstVertex];
      int tw = 0, th = 0;
      if (SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th) != 0) continue;
      const float fx0 = v[0].u * tw, fx1 = v[1].u * tw, fy0 = v[0].v * th, fy1 = v[3].v * th;
      if (fx0 != std::floor(fx0) || fx1 != std::floor(fx1) || fy0 != std::floor(fy0) || fy1 != std::floor(fy1)) continue;
      if (fx0 < 0 || fy0 < 0 || fx1 > tw || fy1 > th) continue;
      ScaledKey k{c.texKey, static_cast<int>(fx0), static_cast<int>(fy0), static_cast<int>(fx1 - fx0),
                  static_cast<int>(fy1 - fy0), static_cast<int>(v[1].x - v[0].x), static_cast<int>(v[3].y - v[0].y)};
      if (k.dw == k.sw && k.dh == k.sh) continue;  // not scaled: SDL blits it directly
      if (!(v[0].x < 0 || v[0].y < 0 || v[1].x > static_cast<float>(mW) || v[3].y > static_cast<float>(mH))) continue;
      auto it = mScaled.find(k);
      if (it == mScaled.end()) {
        // Made when the same draw comes twice in a row (a still zoom), never while zooming.
        const size_t need = static_cast<size_t>(k.dw) * static_cast<size_t>(k.dh) * 4;
        auto seen = mScaledWanted.find(k);
        const bool again = seen != mScaledWanted.end() && seen->second != mFrame;
        if (!again || bytes + need > kScaledCopyBytes) {
          // While the size changes from frame to frame (a pinch), or when no copy fits, only the
          // part inside the window is scaled.
          const bool zooming = !again && ResizedLastFrame(k);
          mScaledWanted[k] = mFrame;
          if (zooming || again) CropToVisible(c, tw, th);
          continue;
        }
        mScaledWanted.erase(seen);
        SDL_Texture* copy = SDL_CreateTexture(mR, mFormat, SDL_TEXTUREACCESS_TARGET, k.dw, k.dh);
        if (!copy) continue;
        // The same scaling SDL applies on its way: the source rectangle to the full size, no
        // blending, no colour.
        SDL_BlendMode blend;
        Uint8 cr, cg, cb, ca;
        SDL_GetTextureBlendMode(c.tex, &blend);
        SDL_GetTextureColorMod(c.tex, &cr, &cg, &cb);
        SDL_GetTextureAlphaMod(c.tex, &ca);
        SDL_ScaleMode mode;
        if (SDL_GetTextureScaleMode(c.tex, &mode) == 0) SDL_SetTextureScaleMode(copy, mode);
        SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(c.tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(c.tex, 255);
        const SDL_Rect src{k.sx, k.sy, k.sw, k.sh};
        const SDL_Rect dst{0, 0, k.dw, k.dh};
        bool ok = SDL_SetRenderTarget(mR, copy) == 0 && SDL_RenderCopy(mR, c.tex, &src, &dst) == 0;
        SDL_SetRenderTarget(mR, nullptr);
        SDL_SetTextureBlendMode(c.tex, blend);
        SDL_SetTextureColorMod(c.tex, cr, cg, cb);
        SDL_SetTextureAlphaMod(c.tex, ca);
        if (!ok) {
          SDL_DestroyTexture(copy);
          continue;
        }
        it = mScaled.emplace(k, ScaledCopy{copy, mFrame}).first;
        bytes += need;
      }
      it->second.lastUsed = mFrame;
      c.tex = it->second.tex;
      v[0].u = v[3].u = 0;
      v[1].u = v[2].u = 1;
      v[0].v = v[1].v = 0;
      v[2].v = v[3].v = 1;
    }
  }
}

}  // namespace platform::sdl

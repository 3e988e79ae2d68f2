#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/sdl/SdlConvert.h"

namespace platform::sdl {

// ---- drawing shortcuts on the software renderer ----------------------------------------

namespace {
constexpr size_t kScaledCopyBytes = 96u << 20;  // at most this much in scaled copies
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
  if (!mScaledOn) return;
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

void SdlRenderer::SetShortcuts(bool on) {
  mScaledOn = on && mSoftware;
  if (mScaledOn) return;
  // Copies replace textures only while a frame is submitted, so none is in use here.
  for (auto& [k, c] : mScaled) SDL_DestroyTexture(c.tex);
  mScaled.clear();
  mScaledWanted.clear();
}

void SdlRenderer::UseScaledCopies() {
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
        if (seen == mScaledWanted.end() || seen->second == mFrame || bytes + need > kScaledCopyBytes) {
          mScaledWanted[k] = mFrame;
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

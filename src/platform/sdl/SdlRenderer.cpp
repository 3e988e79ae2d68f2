#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Log.h"
#include "platform/sdl/SdlConvert.h"
#include "platform/sdl/SdlText.h"

namespace platform::sdl {

static_assert(sizeof(SdlRenderer::RawVertex) == sizeof(SDL_Vertex) &&
                  offsetof(SDL_Vertex, color) == offsetof(SdlRenderer::RawVertex, r) &&
                  offsetof(SDL_Vertex, tex_coord) == offsetof(SdlRenderer::RawVertex, u),
              "RawVertex must be laid out as SDL_Vertex");

namespace {

SDL_BlendMode BlendFor(Material m) { return m == Material::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r, const std::vector<std::string>& fontPaths) : mR(r) {
  mFormat = SDL_PIXELFORMAT_ARGB8888;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(mR, &info) == 0) {
    mMaxTexW = info.max_texture_width;
    mMaxTexH = info.max_texture_height;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) {
        mFormat = info.texture_formats[i];
        break;
      }
  }
  mSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  mScaledOn = mSoftware;
  RefreshSize();
  mText = std::make_unique<TextEngine>(fontPaths);
}

SdlRenderer::~SdlRenderer() {
  mSubmitted = true;
  BuryDead();
  for (auto& [id, t] : mTextures) DestroyTex(t);
  mTextures.clear();
  for (auto& [k, t] : mSpots) SDL_DestroyTexture(t);
  mSpots.clear();
  if (mWhite) SDL_DestroyTexture(mWhite);
  for (auto& [k, c] : mScaled) SDL_DestroyTexture(c.tex);
  mScaled.clear();
  mText.reset();
}

void SdlRenderer::DestroyTex(Tex& t) {
  // A texture recorded in this frame's commands lives until they have been handed to SDL.
  for (SDL_Texture* x : {t.tex, t.silhouette}) {
    if (!x) continue;
    if (mSubmitted)
      SDL_DestroyTexture(x);
    else
      mGraveyard.push_back(x);
  }
  t.tex = t.silhouette = nullptr;
}

void SdlRenderer::BuryDead() {
  for (SDL_Texture* x : mGraveyard) SDL_DestroyTexture(x);
  mGraveyard.clear();
}

void SdlRenderer::RefreshSize() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(mR, &w, &h) == 0 && w > 0 && h > 0) {
    mW = w;
    mH = h;
  }
}

bool SdlRenderer::FontLoaded() const { return mText && mText->Loaded(); }

std::string SdlRenderer::FontPath() const { return mText && mText->Loaded() ? mText->FontPath() : std::string(); }

bool SdlRenderer::HasSilhouette(TextureId id) const {
  auto it = mTextures.find(id);
  return it != mTextures.end() && it->second.silhouette != nullptr;
}

// ---- frame and drawing --------------------------------------------------------------------

void SdlRenderer::BeginFrame(Color clear) {
  ++mFrame;
  mStats = {};
  RefreshSize();
  BuryDead();  // the last frame's commands are dropped (drawn or skipped)
  mCmds.clear();
  mVerts.clear();
  mIdx.clear();
  mSubmitted = false;
  mClip.reset();
  mClipOn = false;
  SDL_Color cc = ToSdl(clear);
  mClear = {cc.r, cc.g, cc.b, cc.a};
  mHash = 1469598103934665603ull;
  HashBytes(&mClear, sizeof mClear);
  HashBytes(&mW, sizeof mW);
  HashBytes(&mH, sizeof mH);
}

void SdlRenderer::HashBytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) mHash = (mHash ^ b[i]) * 1099511628211ull;
}

void SdlRenderer::ApplyClip() {
  mClipOn = false;
  if (!mClip) return;
  const Rect& r = *mClip;
  float x0 = std::floor(r.x), y0 = std::floor(r.y), x1 = std::ceil(r.x + r.w), y1 = std::ceil(r.y + r.h);
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Clamp to the drawable area; an empty clip draws nothing (a 1x1 rect outside the target).
  x0 = std::max(x0, 0.f);
  y0 = std::max(y0, 0.f);
  x1 = std::min(x1, static_cast<float>(mW));
  y1 = std::min(y1, static_cast<float>(mH));
  mClipOn = true;
  if (x1 <= x0 || y1 <= y0) {
    mClipRect = ClipRect{-2, -2, 1, 1};
  } else {
    mClipRect = ClipRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                         static_cast<int>(y1 - y0)};
  }
}

void SdlRenderer::Record(SDL_Texture* t, uint64_t texKey, int blend, const RawVertex* v, int nv, const int* idx,
                         int ni) {
  Cmd c;
  c.tex = t;
  c.texKey = texKey;
  c.blend = blend;
  c.clipOn = mClipOn;
  c.clip = mClipRect;
  c.firstVertex = static_cast<uint32_t>(mVerts.size());
  c.vertexCount = static_cast<uint32_t>(nv);
  c.firstIndex = static_cast<uint32_t>(mIdx.size());
  c.indexCount = static_cast<uint32_t>(ni);
  mVerts.insert(mVerts.end(), v, v + nv);
  if (ni > 0) mIdx.insert(mIdx.end(), idx, idx + ni);
  mCmds.push_back(c);
  // Textures are told apart by id, never by address: a freed texture's address may come back.
  HashBytes(&texKey, sizeof texKey);
  HashBytes(&c.blend, sizeof c.blend);
  HashBytes(&c.clipOn, sizeof c.clipOn);
  if (c.clipOn) HashBytes(&c.clip, sizeof c.clip);
  HashBytes(v, sizeof(RawVertex) * static_cast<size_t>(nv));
  if (ni > 0) HashBytes(idx, sizeof(int) * static_cast<size_t>(ni));
  HashBytes(&nv, sizeof nv);
}

void SdlRenderer::Submit() {
  if (mSubmitted) return;
  mSubmitted = true;
  UseScaledCopies();
  MarkHidden();
  SDL_RenderSetClipRect(mR, nullptr);
  SDL_SetRenderDrawBlendMode(mR, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(mR, mClear.r, mClear.g, mClear.b, mClear.a);
  SDL_RenderClear(mR);
  bool clipOn = false;
  ClipRect clip;
  // On the GPU an opaque draw goes unblended: llvmpipe (and any GPU) then writes the pixels
  // without reading the window's back. The software renderer already copies opaque texels
  // without blending, and its blend rounds differently, so it keeps the mode it was given.
  const bool unblend = mShortcutsOn && !mSoftware;
  mUnblended = 0;
  for (const Cmd& c : mCmds) {
    if (c.hidden) continue;
    if (c.clipOn != clipOn || (c.clipOn && std::memcmp(&c.clip, &clip, sizeof clip) != 0)) {
      clipOn = c.clipOn;
      clip = c.clip;
      SDL_Rect sr{clip.x, clip.y, clip.w, clip.h};
      SDL_RenderSetClipRect(mR, clipOn ? &sr : nullptr);
    }
    SDL_BlendMode blend = static_cast<SDL_BlendMode>(c.blend);
    if (unblend &&
        DrawsOpaque(c.blend, c.tex != nullptr, c.opaqueTexture, std::span(&mVerts[c.firstVertex], c.vertexCount))) {
      blend = SDL_BLENDMODE_NONE;
      ++mUnblended;
    }
    if (c.tex)
      SDL_SetTextureBlendMode(c.tex, blend);
    else
      SDL_SetRenderDrawBlendMode(mR, blend);
    SDL_RenderGeometry(mR, c.tex, reinterpret_cast<const SDL_Vertex*>(&mVerts[c.firstVertex]),
                       static_cast<int>(c.vertexCount), c.indexCount ? &mIdx[c.firstIndex] : nullptr,
                       static_cast<int>(c.indexCount));
  }
  BuryDead();
}

void SdlRenderer::SetClip(std::optional<Rect> clipYDown) {
  mClip = clipYDown;
  ApplyClip();
}

void SdlRenderer::DrawGeometry(TextureId tex, std::span<const Vertex> verts, std::span<const int> indices,
                               Material mat) {
  if (verts.empty()) return;
  SDL_Texture* t = nullptr;
  SDL_BlendMode blend = BlendFor(mat);
  if (tex != 0) {
    auto it = mTextures.find(tex);
    if (it == mTextures.end()) {
      if (mWarnedIds.insert(tex).second) Log::Warn("[Renderer] draw with unknown texture " + std::to_string(tex));
      return;
    }
    t = mat == Material::Silhouette ? Silhouette(it->second) : it->second.tex;
    if (!t) return;
  } else if (mat == Material::Additive) {
    // SDL's software renderer draws an untextured axis-aligned quad as a filled rectangle
    // that ignores the additive blend mode; a white texel takes the textured path instead.
    t = WhiteTexel();
    if (!t) return;
  }
  mScratchVerts.resize(verts.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vertex& v = verts[i];
    if (!Finite(v.pos) || !Finite(v.uv)) return;  // a broken transform draws nothing
    // Whole pixels: SDL draws axis-aligned quads as rectangles rounded one by one, so the shared
    // edge of two quads at a fractional position (the slices of a nine-slice image) would
    // otherwise open a one-pixel gap.
    SDL_Color c = ToSdl(v.color);
    mScratchVerts[i] = {std::round(v.pos.x), std::round(v.pos.y), c.r, c.g, c.b, c.a, v.uv.x, v.uv.y};
  }
  const int nv = static_cast<int>(verts.size());
  int triangles;
  if (indices.empty()) {
    if (nv % 3 != 0) return;
    triangles = nv / 3;
  } else {
    if (indices.size() % 3 != 0) return;
    for (int i : indices)
      if (i < 0 || i >= nv) return;
    triangles = static_cast<int>(indices.size() / 3);
  }
  uint64_t texKey = tex != 0 ? (uint64_t(tex) << 2) | (mat == Material::Silhouette ? 1u : 0u) : 2u;
  Record(t, texKey, blend, mScratchVerts.data(), nv, indices.empty() ? nullptr : indices.data(),
         static_cast<int>(indices.size()));
  if (tex != 0 && mat == Material::Plain) mCmds.back().opaqueTexture = mTextures.find(tex)->second.opaque;
  ++mStats.drawCalls;
  mStats.triangles += triangles;
}

SDL_Texture* SdlRenderer::WhiteTexel() {
  if (mWhite) return mWhite;
  mWhite = SDL_CreateTexture(mR, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (!mWhite) return nullptr;
  const uint32_t white = 0xFFFFFFFFu;
  SDL_UpdateTexture(mWhite, nullptr, &white, 4);
  return mWhite;
}

}  // namespace platform::sdl

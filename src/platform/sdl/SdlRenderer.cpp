#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Log.h"
#include "platform/sdl/SdlText.h"

namespace platform::sdl {

static_assert(sizeof(SdlRenderer::RawVertex) == sizeof(SDL_Vertex) &&
                  offsetof(SDL_Vertex, color) == offsetof(SdlRenderer::RawVertex, r) &&
                  offsetof(SDL_Vertex, tex_coord) == offsetof(SdlRenderer::RawVertex, u),
              "RawVertex must be laid out as SDL_Vertex");

namespace {

constexpr int kSpotSize = 256;   // radial gradient texture, pixels
constexpr int kSpotSteps = 64;   // inner-fraction quantisation of the gradient textures

uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.f));
}

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

SDL_BlendMode BlendFor(Material m) { return m == Material::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Smooth 0..1 ramp (the usual smoothstep).
float Smooth(float e0, float e1, float x) {
  if (e1 <= e0) return x < e0 ? 0.f : 1.f;
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

std::string TextKey(const std::string& text, const TextStyle& s) {
  // Style fields are few and fixed; their exact bits make the key.
  std::string k;
  k.reserve(text.size() + 64);
  auto put = [&](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
  put(&s.size, sizeof s.size);
  put(&s.color, sizeof s.color);
  put(&s.align, sizeof s.align);
  put(&s.bold, sizeof s.bold);
  put(&s.outlineWidth, sizeof s.outlineWidth);
  put(&s.outlineColor, sizeof s.outlineColor);
  put(&s.wrapWidth, sizeof s.wrapWidth);
  put(&s.lineSpacing, sizeof s.lineSpacing);
  k += text;
  return k;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r, const std::string& fontPath) : mR(r) {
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
  mText = std::make_unique<TextEngine>(fontPath);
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

bool SdlRenderer::HasSilhouette(TextureId id) const {
  auto it = mTextures.find(id);
  return it != mTextures.end() && it->second.silhouette != nullptr;
}

// ---- textures ---------------------------------------------------------------------------

SDL_Texture* SdlRenderer::MakeTexture(SDL_Surface* rgba) {
  // In the renderer's own format: a texture in another channel order is swizzled on every
  // blended blit by the software renderer, which then costs about twice as much.
  SDL_Surface* native = SDL_ConvertSurfaceFormat(rgba, mFormat, 0);
  SDL_Texture* t = SDL_CreateTextureFromSurface(mR, native ? native : rgba);
  if (native) SDL_FreeSurface(native);
  return t;
}

TextureId SdlRenderer::Cached(const std::string& key) {
  auto it = mByKey.find(key);
  return it == mByKey.end() ? 0 : it->second;
}

TextureId SdlRenderer::Failed(const std::string& key, const std::string& why) {
  if (mFailed.insert(key).second) Log::Error("[Renderer] cannot load texture '" + key + "': " + why);
  return 0;
}

TextureId SdlRenderer::AddTexture(const std::string& key, int w, int h, const uint8_t* rgba, int pitch) {
  if (w <= 0 || h <= 0) return Failed(key, "empty picture");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), w, h, 32, pitch,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return Failed(key, SDL_GetError());
  TextureId id = AddSurface(key, s);
  SDL_FreeSurface(s);
  return id;
}

TextureId SdlRenderer::AddSurface(const std::string& key, SDL_Surface* src) {
  const int w = src->w, h = src->h;
  if (w <= 0 || h <= 0) return Failed(key, "empty picture");
  if ((mMaxTexW > 0 && w > mMaxTexW) || (mMaxTexH > 0 && h > mMaxTexH))
    return Failed(key, "picture of " + std::to_string(w) + "x" + std::to_string(h) + " exceeds the renderer's " +
                           std::to_string(mMaxTexW) + "x" + std::to_string(mMaxTexH));
  // One conversion, straight into the renderer's format (see MakeTexture).
  SDL_Surface* native = SDL_ConvertSurfaceFormat(src, mFormat, 0);
  if (!native) return Failed(key, SDL_GetError());
  SDL_Texture* tex = SDL_CreateTextureFromSurface(mR, native);
  if (!tex) {
    SDL_FreeSurface(native);
    return Failed(key, SDL_GetError());
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);

  Tex t;
  t.tex = tex;
  t.w = w;
  t.h = h;
  t.key = key;
  // Keep the alpha plane for a silhouette made later; a fully opaque picture needs none.
  t.alpha.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  bool opaque = true;
  const SDL_PixelFormat* f = native->format;
  if (SDL_MUSTLOCK(native)) SDL_LockSurface(native);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(native->pixels) + static_cast<ptrdiff_t>(y) * native->pitch;
    uint8_t* out = &t.alpha[static_cast<size_t>(y) * static_cast<size_t>(w)];
    if (f->BytesPerPixel == 4) {
      for (int x = 0; x < w; ++x) {
        uint32_t p;
        std::memcpy(&p, row + x * 4, 4);
        out[x] = static_cast<uint8_t>((p & f->Amask) >> f->Ashift);
        opaque &= out[x] == 255;
      }
    } else {
      for (int x = 0; x < w; ++x) {
        uint32_t p = 0;
        std::memcpy(&p, row + x * f->BytesPerPixel, f->BytesPerPixel);
        uint8_t r, g, b;
        SDL_GetRGBA(p, f, &r, &g, &b, &out[x]);
        opaque &= out[x] == 255;
      }
    }
  }
  if (SDL_MUSTLOCK(native)) SDL_UnlockSurface(native);
  SDL_FreeSurface(native);
  if (opaque) {
    t.alpha.clear();
    t.alpha.shrink_to_fit();
  }
  t.opaque = opaque;
  TextureId id = mNext++;
  mTextures.emplace(id, std::move(t));
  if (!key.empty()) mByKey[key] = id;
  mFailed.erase(key);
  return id;
}

TextureId SdlRenderer::LoadTexture(const std::string& path) {
  if (TextureId id = Cached(path)) return id;
  if (mFailed.count(path)) return 0;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return Failed(path, IMG_GetError());
  TextureId id = AddSurface(path, raw);
  SDL_FreeSurface(raw);
  return id;
}

TextureId SdlRenderer::LoadTextureFromMemory(const std::string& key, std::span<const uint8_t> png) {
  if (TextureId id = Cached(key)) return id;
  if (mFailed.count(key)) return 0;
  if (png.empty() || png.size() > static_cast<size_t>(INT32_MAX)) return Failed(key, "no picture bytes");
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!raw) return Failed(key, IMG_GetError());
  TextureId id = AddSurface(key, raw);
  SDL_FreeSurface(raw);
  return id;
}

TextureId SdlRenderer::CreateTexture(const std::string& key, int w, int h, std::span<const uint8_t> rgba) {
  if (TextureId id = Cached(key)) return id;
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return Failed(key, "bad size");
  if (rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return Failed(key, "too few pixels");
  return AddTexture(key, w, h, rgba.data(), w * 4);
}

bool SdlRenderer::TextureSize(TextureId id, int& w, int& h) const {
  auto it = mTextures.find(id);
  if (it == mTextures.end()) return false;
  w = it->second.w;
  h = it->second.h;
  return true;
}

void SdlRenderer::ReleaseTexture(TextureId id) {
  auto it = mTextures.find(id);
  if (it == mTextures.end()) return;
  if (!it->second.key.empty()) mByKey.erase(it->second.key);
  DestroyTex(it->second);
  mTextures.erase(it);
}

SDL_Texture* SdlRenderer::Silhouette(Tex& t) {
  if (t.silhouette) return t.silhouette;
  const size_t n = static_cast<size_t>(t.w) * static_cast<size_t>(t.h);
  mScratch.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    mScratch[i * 4 + 0] = mScratch[i * 4 + 1] = mScratch[i * 4 + 2] = 255;
    mScratch[i * 4 + 3] = t.opaque || t.alpha.size() != n ? 255 : t.alpha[i];
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(mScratch.data(), t.w, t.h, 32, t.w * 4, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    t.silhouette = MakeTexture(s);
    SDL_FreeSurface(s);
  }
  if (!t.silhouette) {
    Log::Error(std::string("[Renderer] cannot make a silhouette: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t.silhouette, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.silhouette, SDL_ScaleModeLinear);
  t.alpha.clear();
  t.alpha.shrink_to_fit();
  mScratch.clear();
  mScratch.shrink_to_fit();
  return t.silhouette;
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
  for (const Cmd& c : mCmds) {
    if (c.hidden) continue;
    if (c.clipOn != clipOn || (c.clipOn && std::memcmp(&c.clip, &clip, sizeof clip) != 0)) {
      clipOn = c.clipOn;
      clip = c.clip;
      SDL_Rect sr{clip.x, clip.y, clip.w, clip.h};
      SDL_RenderSetClipRect(mR, clipOn ? &sr : nullptr);
    }
    if (c.tex)
      SDL_SetTextureBlendMode(c.tex, static_cast<SDL_BlendMode>(c.blend));
    else
      SDL_SetRenderDrawBlendMode(mR, static_cast<SDL_BlendMode>(c.blend));
    SDL_RenderGeometry(mR, c.tex, reinterpret_cast<const SDL_Vertex*>(&mVerts[c.firstVertex]),
                       static_cast<int>(c.vertexCount), c.indexCount ? &mIdx[c.firstIndex] : nullptr,
                       static_cast<int>(c.indexCount));
  }
  BuryDead();
}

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

SDL_Texture* SdlRenderer::SpotTexture(float innerFraction) {
  int q = std::clamp(static_cast<int>(std::lround(innerFraction * kSpotSteps)), 0, kSpotSteps);
  if (auto it = mSpots.find(q); it != mSpots.end()) return it->second;
  const float inner = static_cast<float>(q) / kSpotSteps;
  std::vector<uint8_t> px(static_cast<size_t>(kSpotSize) * kSpotSize * 4);
  const float c = kSpotSize * 0.5f;
  for (int y = 0; y < kSpotSize; ++y)
    for (int x = 0; x < kSpotSize; ++x) {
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
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  mSpots[q] = t;
  return t;
}

void SdlRenderer::DrawSpotlight(Rect area, Vec2 center, float radius, float softness, Color overlay) {
  if (!(area.w > 0) || !(area.h > 0) || !Finite(center)) return;
  if (!std::isfinite(radius) || radius < 0) radius = 0;
  if (!std::isfinite(softness) || softness < 0) softness = 0;
  const float outer = radius + softness;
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
  const float sx0 = std::round(center.x - side * 0.5f), sy0 = std::round(center.y - side * 0.5f);
  const float sx1 = sx0 + side, sy1 = sy0 + side;
  const float ax1 = area.x + area.w, ay1 = area.y + area.h;
  auto band = [&](float x0, float y0, float x1, float y1) {
    x0 = std::max(x0, area.x);
    y0 = std::max(y0, area.y);
    x1 = std::min(x1, ax1);
    y1 = std::min(y1, ay1);
    if (x1 > x0 && y1 > y0) FillRect({x0, y0, x1 - x0, y1 - y0}, overlay);
  };
  band(area.x, area.y, ax1, sy0);             // above
  band(area.x, sy1, ax1, ay1);                // below
  band(area.x, std::max(sy0, area.y), sx0, std::min(sy1, ay1));  // left
  band(sx1, std::max(sy0, area.y), ax1, std::min(sy1, ay1));     // right
  if (SDL_Texture* t = SpotTexture(radius / outer)) {
    SDL_Color c = ToSdl(overlay);
    RawVertex v[4] = {{sx0, sy0, c.r, c.g, c.b, c.a, 0, 0},
                      {sx1, sy0, c.r, c.g, c.b, c.a, 1, 0},
                      {sx1, sy1, c.r, c.g, c.b, c.a, 1, 1},
                      {sx0, sy1, c.r, c.g, c.b, c.a, 0, 1}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    Record(t, 3u + (static_cast<uint64_t>(std::lround(radius / outer * kSpotSteps)) << 8), SDL_BLENDMODE_BLEND, v, 4,
           idx, 6);
    ++mStats.drawCalls;
    mStats.triangles += 2;
  }
  SetClip(saved);
}

// ---- text ----------------------------------------------------------------------------------

void SdlRenderer::SetTextCacheLimits(size_t entries, size_t bytes) {
  mTextMaxEntries = std::max<size_t>(entries, 1);
  mTextMaxBytes = bytes;
  TrimTextCache();
}

SdlRenderer::TextEntry* SdlRenderer::FindText(const std::string& key) {
  auto it = mTextCache.find(key);
  if (it == mTextCache.end()) return nullptr;
  mTextLru.splice(mTextLru.begin(), mTextLru, it->second);  // now most recent
  it->second->lastFrame = mFrame;
  return &*it->second;
}

void SdlRenderer::TrimTextCache() {
  // Evict from the least recent end, but never a text used in this frame or the one before:
  // an image handed out stays drawable at least that long, even if that overruns the bound.
  while (!mTextLru.empty() && (mTextCache.size() > mTextMaxEntries || mTextBytes > mTextMaxBytes)) {
    TextEntry& e = mTextLru.back();
    if (e.lastFrame + 1 >= mFrame) break;
    if (e.texture) ReleaseTexture(e.texture);
    mTextBytes -= e.bytes;
    mTextCache.erase(e.key);
    mTextLru.pop_back();
  }
}

Vec2 SdlRenderer::MeasureText(const std::string& utf8, const TextStyle& style) {
  std::string key = TextKey(utf8, style);
  if (TextEntry* e = FindText(key)) return e->size;
  TextLayout L = mText->Layout(utf8, style);
  TextEntry e;
  e.key = key;
  e.size = {static_cast<float>(L.width), static_cast<float>(L.height)};
  e.lastFrame = mFrame;
  mTextLru.push_front(std::move(e));
  mTextCache[key] = mTextLru.begin();
  TrimTextCache();
  return mTextLru.front().size;
}

TextImage SdlRenderer::RenderText(const std::string& utf8, const TextStyle& style) {
  ++mStats.texts;
  std::string key = TextKey(utf8, style);
  TextEntry* e = FindText(key);
  if (!e) {
    MeasureText(utf8, style);
    e = FindText(key);
    if (!e) return {};
  }
  if (e->texture && !mTextures.count(e->texture)) e->texture = 0;  // released by someone
  if (!e->texture && e->size.x > 0 && e->size.y > 0) {
    TextLayout L = mText->Layout(utf8, style);
    std::vector<uint8_t> rgba;
    mText->Rasterize(L, style, rgba);
    ++mTextRasters;
    if (L.width > 0 && L.height > 0) {
      e->texture = AddTexture({}, L.width, L.height, rgba.data(), L.width * 4);
      if (e->texture) {
        e->bytes = rgba.size();
        mTextBytes += e->bytes;
      }
    }
    TrimTextCache();
    e = FindText(key);
    if (!e) return {};
  }
  return {e->texture, static_cast<int>(e->size.x), static_cast<int>(e->size.y)};
}

}  // namespace platform::sdl

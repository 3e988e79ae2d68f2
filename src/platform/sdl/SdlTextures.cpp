/*
 * Turns pictures from files, memory or raw pixels into SDL textures and keeps them in mTextures by
 * id, with mByKey leading from a key to its id. The loaders first ask Cached; surfaces go through
 * AddSurface, while images already in the renderer's pixel order are uploaded directly, at once or
 * in strips. Both ways end in Register. Each entry may keep an alpha plane, from which Silhouette
 * later makes a white shape on demand. An id of 0 means that there is no texture.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/sdl/SdlConvert.h"

namespace platform::sdl {

// ---- textures ---------------------------------------------------------------------------

SDL_Texture* SdlRenderer::MakeTexture(SDL_Surface* rgba) {
  // In the renderer's own format: a texture in another channel order is swizzled on every
  // blended blit by the software renderer, which then costs about twice as much.
  SDL_Surface* native = SDL_ConvertSurfaceFormat(rgba, mFormat, 0);
  // Should the conversion fail, the original surface is used and SDL picks the texture format
  // itself.
  SDL_Texture* t = SDL_CreateTextureFromSurface(mR, native ? native : rgba);
  if (native) SDL_FreeSurface(native);
  return t;
}

TextureId SdlRenderer::Cached(const std::string& key) {
  auto it = mByKey.find(key);
  return it == mByKey.end() ? 0 : it->second;
}

std::string SdlRenderer::SizeRefusal(int w, int h) const {
  // A limit of 0 counts as no limit.
  if ((mMaxTexW > 0 && w > mMaxTexW) || (mMaxTexH > 0 && h > mMaxTexH))
    return "picture of " + std::to_string(w) + "x" + std::to_string(h) + " exceeds the renderer's " +
           std::to_string(mMaxTexW) + "x" + std::to_string(mMaxTexH);
  return {};
}

SdlRenderer::Tex SdlRenderer::NewTex(SDL_Texture* tex, int w, int h, const std::string& key) {
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  Tex t;
  t.tex = tex;
  t.w = w;
  t.h = h;
  t.key = key;
  return t;
}

TextureId SdlRenderer::Failed(const std::string& key, const std::string& why) {
  // insert reports whether the key is new, so repeated attempts log one line until Register clears
  // the key.
  if (mFailed.insert(key).second) Log::Error("[Renderer] cannot load texture '" + key + "': " + why);
  return 0;
}

TextureId SdlRenderer::AddTexture(const std::string& key, int w, int h, const uint8_t* rgba, int pitch) {
  if (w <= 0 || h <= 0) return Failed(key, "empty picture");
  // The surface borrows the caller's pixels without a copy, so they must stay valid until it is
  // freed below; they are only read.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), w, h, 32, pitch,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return Failed(key, SDL_GetError());
  TextureId id = AddSurface(key, s);
  SDL_FreeSurface(s);
  return id;
}

// src stays the caller's to free. The texture and the alpha plane are both made from one converted
// copy.
TextureId SdlRenderer::AddSurface(const std::string& key, SDL_Surface* src) {
  const int w = src->w, h = src->h;
  if (w <= 0 || h <= 0) return Failed(key, "empty picture");
  if (std::string why = SizeRefusal(w, h); !why.empty()) return Failed(key, why);
  // One conversion, straight into the renderer's format (see MakeTexture).
  SDL_Surface* native = SDL_ConvertSurfaceFormat(src, mFormat, 0);
  if (!native) return Failed(key, SDL_GetError());
  SDL_Texture* tex = SDL_CreateTextureFromSurface(mR, native);
  if (!tex) {
    SDL_FreeSurface(native);
    return Failed(key, SDL_GetError());
  }
  Tex t = NewTex(tex, w, h, key);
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
        // Mask and shift come from the surface's format, because the renderer's channel order is
        // not fixed.
        out[x] = static_cast<uint8_t>((p & f->Amask) >> f->Ashift);
        // One pixel below 255 is enough to make the picture count as not opaque.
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
  // Silhouette fills in 255 for opaque pictures, so their plane would only take up memory.
  if (opaque) {
    t.alpha.clear();
    t.alpha.shrink_to_fit();
  }
  t.opaque = opaque;
  return Register(key, std::move(t));
}

TextureId SdlRenderer::Register(const std::string& key, Tex t) {
  TextureId id = mNext++;
  mTextures.emplace(id, std::move(t));
  // A texture without a key, such as a rendered text, can be reached only by its id.
  if (!key.empty()) mByKey[key] = id;
  mFailed.erase(key);
  return id;
}

// When the renderer's format is BGRA32 or RGBA32, an image decoded in this layout takes the direct
// upload in CreateTextureFromImage.
PixelLayout SdlRenderer::TextureLayout() const {
  // In memory, SDL's packed ARGB8888 is B, G, R, A on a little-endian machine.
  return mFormat == SDL_PIXELFORMAT_BGRA32 ? PixelLayout::BGRA : PixelLayout::RGBA;
}

// May change img: its alpha plane is moved out on the direct path, and its channels may be swapped
// on the other.
TextureId SdlRenderer::CreateTextureFromImage(const std::string& key, DecodedImage& img) {
  if (TextureId id = Cached(key)) return id;
  const int w = img.width, h = img.height;
  if (w <= 0 || h <= 0 || img.pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    return Failed(key, "empty picture");
  const uint32_t exact = img.layout == PixelLayout::BGRA ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
  if (exact != mFormat) {
    // A renderer whose textures take another order: one conversion through a surface.
    if (img.layout == PixelLayout::BGRA) SwapRedBlue(img);
    // AddTexture reads its input as RGBA, which is why BGRA pixels are swapped first.
    TextureId id = AddTexture(key, w, h, img.pixels.data(), w * 4);
    // AddSurface derives a plane from the pixels. If the image came without one it is dropped
    // again, so both paths give the same kind of entry.
    if (auto it = mTextures.find(id); it != mTextures.end() && img.alpha.empty()) {
      it->second.alpha.clear();
      it->second.alpha.shrink_to_fit();
      it->second.noAlphaPlane = !it->second.opaque;
    }
    return id;
  }
  if (std::string why = SizeRefusal(w, h); !why.empty()) return Failed(key, why);
  // The pixels are already in the texture's order: one upload, no surface, no conversion.
  SDL_Texture* tex = SDL_CreateTexture(mR, mFormat, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) return Failed(key, SDL_GetError());
  if (SDL_UpdateTexture(tex, nullptr, img.pixels.data(), w * 4) != 0) {
    // Copied before the texture is destroyed, since later SDL calls may overwrite the message.
    std::string why = SDL_GetError();
    SDL_DestroyTexture(tex);
    return Failed(key, why);
  }
  Tex t = NewTex(tex, w, h, key);
  t.opaque = img.opaque;
  t.alpha = std::move(img.alpha);
  img.alpha.clear();
  // Marks a translucent picture without a plane, so that Silhouette does not take the missing
  // plane for an opaque box.
  t.noAlphaPlane = !t.opaque && t.alpha.empty();
  return Register(key, std::move(t));
}

// First step of an upload in strips: UpdateTextureRows then fills it and FinishTexture adds the
// opacity and alpha data. The key is registered at once, so Cached finds the texture before its
// rows are filled. A return of 0 also covers a key that already exists.
TextureId SdlRenderer::BeginTexture(const std::string& key, int w, int h) {
  if (Cached(key) || w <= 0 || h <= 0) return 0;
  if (!SizeRefusal(w, h).empty()) return 0;  // refused, with its log line, by the whole upload
  SDL_Texture* tex = SDL_CreateTexture(mR, mFormat, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) return 0;
  return Register(key, NewTex(tex, w, h, key));
}

bool SdlRenderer::UpdateTextureRows(TextureId id, int y, int rows, const uint8_t* pixels) {
  auto it = mTextures.find(id);
  // In a texture 100 high, a strip starting at row 96 may hold at most 4 rows. The pixels must be
  // in mFormat's order with w * 4 bytes per row, without padding.
  if (it == mTextures.end() || !pixels || y < 0 || rows <= 0 || y + rows > it->second.h) return false;
  const SDL_Rect strip{0, y, it->second.w, rows};
  if (SDL_UpdateTexture(it->second.tex, &strip, pixels, it->second.w * 4) == 0) return true;
  Log::Error("[Renderer] cannot fill texture '" + it->second.key + "': " + SDL_GetError());
  return false;
}

void SdlRenderer::FinishTexture(TextureId id, DecodedImage& img) {
  auto it = mTextures.find(id);
  if (it == mTextures.end()) return;
  Tex& t = it->second;
  t.opaque = img.opaque;
  // Takes the plane over from img, which is left without one.
  t.alpha = std::move(img.alpha);
  img.alpha.clear();
  t.noAlphaPlane = !t.opaque && t.alpha.empty();
}

TextureId SdlRenderer::LoadTexture(const std::string& path) {
  if (TextureId id = Cached(path)) return id;
  // A picture that failed before is not read from disk again; registering a texture under the same
  // key lifts this.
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
  // The upper bound keeps the size within the int expected by SDL_RWFromConstMem.
  if (png.empty() || png.size() > static_cast<size_t>(INT32_MAX)) return Failed(key, "no picture bytes");
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  // The 1 makes SDL_image close the stream, whether decoding succeeds or not.
  SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!raw) return Failed(key, IMG_GetError());
  TextureId id = AddSurface(key, raw);
  SDL_FreeSurface(raw);
  return id;
}

TextureId SdlRenderer::CreateTexture(const std::string& key, int w, int h, std::span<const uint8_t> rgba) {
  if (TextureId id = Cached(key)) return id;
  // The bound also keeps the pitch within int: 32768 * 4 = 131072.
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
  // Forgetting the key lets the same picture be loaded anew. A cached text that still holds the id
  // notices in RenderText that it is gone.
  if (!it->second.key.empty()) mByKey.erase(it->second.key);
  DestroyTex(it->second);
  mTextures.erase(it);
}

// Built on first use and kept in t, so later calls return at once. The result belongs to the
// entry, not to the caller.
SDL_Texture* SdlRenderer::Silhouette(Tex& t) {
  if (t.silhouette) return t.silhouette;
  if (t.noAlphaPlane) {
    // Its loader was told no silhouette would be drawn from it: the plain picture shows
    // instead of a filled box.
    if (mWarnedKeys.insert(t.key).second)
      Log::Warn("[Renderer] no silhouette of '" + t.key + "': its alpha plane was not kept");
    return t.tex;
  }
  const size_t n = static_cast<size_t>(t.w) * static_cast<size_t>(t.h);
  mScratch.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    mScratch[i * 4 + 0] = mScratch[i * 4 + 1] = mScratch[i * 4 + 2] = 255;
    // A plane whose size does not match the picture is ignored, and the shape becomes a full box.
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
  // The finished silhouette replaces the plane, which is not needed again.
  t.alpha.clear();
  t.alpha.shrink_to_fit();
  // The scratch buffer takes four bytes per pixel, 4 MiB for a 1024x1024 picture, so it is given
  // back rather than kept.
  mScratch.clear();
  mScratch.shrink_to_fit();
  return t.silhouette;
}

}  // namespace platform::sdl

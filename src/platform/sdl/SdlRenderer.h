#pragma once
// Renderer on SDL's 2D renderer: textures from PNG files, PNG bytes or raw RGBA (each key
// loaded once), geometry with vertex colours, the plain/additive/silhouette materials, the
// spotlight overlay, clip rectangles and text through SDL_ttf with an LRU cache of rendered
// strings. No SDL type appears here.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform::sdl {

class TextEngine;

class SdlRenderer : public Renderer {
 public:
  // Does not own `r`. An empty or unreadable font path leaves text measuring zero and drawing
  // nothing (logged once).
  // `fontPaths`: the fonts to draw text with, the first usable one taken (see TextEngine).
  SdlRenderer(SDL_Renderer* r, const std::vector<std::string>& fontPaths);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  int Width() const override { return mW; }
  int Height() const override { return mH; }
  // Re-reads the drawable size (after a resize or a change of display).
  void RefreshSize();

  TextureId LoadTexture(const std::string& path) override;
  TextureId LoadTextureFromMemory(const std::string& key, std::span<const uint8_t> png) override;
  TextureId CreateTexture(const std::string& key, int w, int h, std::span<const uint8_t> rgba) override;
  PixelLayout TextureLayout() const override;
  TextureId CreateTextureFromImage(const std::string& key, DecodedImage& img) override;
  TextureId BeginTexture(const std::string& key, int w, int h) override;
  bool UpdateTextureRows(TextureId id, int y, int rows, const uint8_t* pixels) override;
  void FinishTexture(TextureId id, DecodedImage& img) override;
  bool TextureSize(TextureId id, int& w, int& h) const override;
  void ReleaseTexture(TextureId id) override;

  void BeginFrame(Color clear) override;
  void SetClip(std::optional<Rect> clipYDown) override;
  void DrawGeometry(TextureId tex, std::span<const Vertex> verts, std::span<const int> indices,
                    Material mat = Material::Plain) override;
  // Clear inside `radius`, rising smoothly to the full overlay at `radius + softness`.
  void DrawSpotlight(Rect areaYDown, Vec2 center, float radius, float softness, Color overlay) override;

  Vec2 MeasureText(const std::string& utf8, const TextStyle& style) override;
  // The image stays valid at least until the end of the next frame; call RenderText in every
  // frame that draws the text (a cache hit costs a lookup).
  TextImage RenderText(const std::string& utf8, const TextStyle& style) override;

  DrawStats Stats() const override { return mStats; }

  // Drawing is recorded during the frame and handed to SDL by Submit(). A frame whose
  // commands are exactly those of the last presented one need not be drawn or shown again:
  // a still picture costs (almost) nothing.
  void Submit();
  bool FrameChanged() const { return mForce || mHash != mPresentedHash; }
  void FramePresented() {
    mPresentedHash = mHash;
    mForce = false;
  }
  void ForceRedraw() { mForce = true; }

  // Laid out as SDL_Vertex (checked where SDL is included).
  struct RawVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
  };
  // Whether a draw covers what it draws with opaque colour, so that blending gives the same
  // pixels as a plain write: the ordinary blend (`blend` is an SDL_BlendMode), no texture or an
  // opaque one, every vertex fully opaque.
  static bool DrawsOpaque(int blend, bool textured, bool opaqueTexture, std::span<const RawVertex> verts);

  // Inspection, for tests and the benchmark.
  size_t TextureCount() const { return mTextures.size(); }
  size_t CachedTextCount() const { return mTextCache.size(); }
  size_t CachedTextBytes() const { return mTextBytes; }
  uint64_t TextRasterCount() const { return mTextRasters; }  // strings rasterised so far
  bool HasSilhouette(TextureId id) const;
  bool FontLoaded() const;
  // The font file text is drawn with ("" when none could be used).
  std::string FontPath() const;
  // Bounds of the rendered-text cache (entries and texture bytes).
  void SetTextCacheLimits(size_t entries, size_t bytes);
  // Scaled copies kept for pictures drawn scaled across the window's edge (software renderer).
  size_t ScaledCopyCount() const { return mScaled.size(); }
  // Scaled draws of the last frame cut down to the part inside the window (while zooming).
  size_t CroppedDrawCount() const { return mCropped; }
  // Draws of the last frame left out because a later opaque picture covered their whole clip.
  size_t HiddenDrawCount() const { return mHidden; }
  // Draws of the last frame handed to the GPU without blending: opaque pictures and fills,
  // where blending gives the same pixels for the cost of reading every one back.
  size_t UnblendedDrawCount() const { return mUnblended; }
  // Turns the drawing shortcuts off (scaled copies and drawing opaque pictures unblended, both
  // for one renderer each; leaving out hidden draws, for both), freeing the copies. They are
  // on by default and change no pixel.
  void SetShortcuts(bool on);

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    SDL_Texture* silhouette = nullptr;  // white with the texture's alpha, made on first use
    int w = 0, h = 0;
    std::string key;             // cache key; empty for rendered text
    std::vector<uint8_t> alpha;  // kept until the silhouette is made (empty when opaque)
    bool opaque = false;
    bool noAlphaPlane = false;   // made from a decoded picture whose alpha plane was not kept
  };
  struct TextEntry {
    std::string key;
    Vec2 size;
    TextureId texture = 0;
    size_t bytes = 0;
    uint64_t lastFrame = 0;
  };

  TextureId Cached(const std::string& key);
  TextureId Failed(const std::string& key, const std::string& why);
  // Why a picture of w x h cannot be a texture here ("" when it can).
  std::string SizeRefusal(int w, int h) const;
  // The record of a new texture, set to blend and to scale smoothly.
  static Tex NewTex(SDL_Texture* tex, int w, int h, const std::string& key);
  // Makes a texture from RGBA8 rows (`pitch` bytes apart). 0 on failure (logged).
  TextureId AddTexture(const std::string& key, int w, int h, const uint8_t* rgba, int pitch);
  TextureId AddSurface(const std::string& key, SDL_Surface* any);
  TextureId Register(const std::string& key, Tex t);
  SDL_Texture* MakeTexture(SDL_Surface* rgba);
  SDL_Texture* Silhouette(Tex& t);
  SDL_Texture* SpotTexture(float innerFraction);
  SDL_Texture* WhiteTexel();
  void ApplyClip();
  void UseScaledCopies();
  void MarkHidden();
  void Record(SDL_Texture* t, uint64_t texKey, int blend, const RawVertex* v, int nv, const int* idx, int ni);
  void BuryDead();
  void HashBytes(const void* p, size_t n);
  TextEntry* FindText(const std::string& key);
  void TrimTextCache();
  void DestroyTex(Tex& t);

  SDL_Renderer* mR;
  int mW = 0, mH = 0;
  int mMaxTexW = 0, mMaxTexH = 0;  // 0 = no limit
  uint32_t mFormat = 0;  // texture pixel format: the renderer's first with alpha
  std::map<TextureId, Tex> mTextures;
  std::unordered_map<std::string, TextureId> mByKey;
  std::set<std::string> mFailed;  // keys that did not load (reported once)
  std::set<TextureId> mWarnedIds;
  std::set<std::string> mWarnedKeys;  // pictures drawn as a silhouette without an alpha plane
  TextureId mNext = 1;
  DrawStats mStats;
  uint64_t mFrame = 0;
  std::optional<Rect> mClip;
  struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  bool mClipOn = false;
  ClipRect mClipRect;

  // The frame's recorded commands.
  struct Cmd {
    SDL_Texture* tex = nullptr;
    uint64_t texKey = 0;
    int blend = 0;
    bool opaqueTexture = false;  // every texel fully opaque (plain material)
    bool hidden = false;         // covered later in the frame: not drawn
    bool clipOn = false;
    ClipRect clip;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
  };
  std::vector<Cmd> mCmds;
  // The command is a textured quad that SDL draws as one rectangle copy: two triangles in the
  // order DrawQuad gives, an axis-aligned box with texture coordinates running the same way,
  // one colour.
  bool RectCopy(const Cmd& c) const;
  std::vector<RawVertex> mVerts, mScratchVerts;
  std::vector<int> mIdx;
  struct ClearColor {
    uint8_t r = 0, g = 0, b = 0, a = 255;
  };
  ClearColor mClear;
  bool mSubmitted = true;
  std::vector<SDL_Texture*> mGraveyard;  // released while recorded in the unsubmitted frame
  bool mForce = true;
  uint64_t mHash = 0, mPresentedHash = 0;

  // A picture scaled once to the size it is drawn at. SDL's software renderer scales the whole
  // picture into a fresh temporary surface on every draw whose rectangle crosses the window's
  // edge (a zoomed-in background: megapixels each frame); drawing this copy unscaled gives
  // the same pixels for the cost of the visible part.
  struct ScaledKey {
    uint64_t texKey = 0;
    int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
    auto operator<=>(const ScaledKey&) const = default;
  };
  struct ScaledCopy {
    SDL_Texture* tex = nullptr;
    uint64_t lastUsed = 0;  // frame
  };
  std::map<ScaledKey, ScaledCopy> mScaled;
  // Whether this picture and source rectangle were drawn at another size in the last frame.
  bool ResizedLastFrame(const ScaledKey& k) const;
  void CropToVisible(Cmd& c, int tw, int th);
  // Draws seen lately without a copy (frame last seen): a copy is made when one comes again.
  // A panning camera rounds its edges to whole pixels, so one picture may alternate between
  // two sizes; both stay until unused for a few frames.
  std::map<ScaledKey, uint64_t> mScaledWanted;
  bool mSoftware = false, mScaledOn = false, mShortcutsOn = true;
  size_t mHidden = 0, mCropped = 0, mUnblended = 0;

  std::map<int, SDL_Texture*> mSpots;
  SDL_Texture* mWhite = nullptr;  // radial gradients by quantised inner fraction
  std::vector<uint8_t> mScratch;

  std::unique_ptr<TextEngine> mText;
  std::list<TextEntry> mTextLru;  // most recently used first
  std::unordered_map<std::string, std::list<TextEntry>::iterator> mTextCache;
  size_t mTextBytes = 0;
  size_t mTextMaxEntries = 1024;
  size_t mTextMaxBytes = 16u << 20;  // a level's texts take about 2 MB at 1920x1080
  uint64_t mTextRasters = 0;
};

}  // namespace platform::sdl

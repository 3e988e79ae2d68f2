#pragma once
// What the game draws with. Backends (SDL, headless) implement it; scene and UI components
// call it in the render pass. Coordinates here are window pixels with the origin at the
// top-left and y pointing down (the backends' native space); engine screen space is y-up
// and the scene/UI draw code converts with ToDrawY().
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/PngDecode.h"

namespace platform {

using TextureId = uint32_t;  // 0 = none (untextured geometry)

enum class Material : uint8_t {
  Plain,       // texture times vertex colour
  Silhouette,  // the texture's alpha filled with one flat colour (the vertex colour)
  Additive,    // added to what is below
};

struct Vertex {
  Vec2 pos;          // window pixels, y down
  Color color{1, 1, 1, 1};
  Vec2 uv;           // 0..1 within the texture
};

enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

struct TextStyle {
  float size = 24;            // pixels
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Left;
  bool bold = false;
  float outlineWidth = 0;     // pixels; 0 = none
  Color outlineColor{0, 0, 0, 1};
  float wrapWidth = 0;        // pixels; 0 = one line per explicit newline
  float lineSpacing = 1.0f;
  bool operator==(const TextStyle&) const = default;
};

// A text laid out and rasterised once; the backend caches it by (text, style).
struct TextImage {
  TextureId texture = 0;
  int width = 0, height = 0;  // pixels
};

struct DrawStats {
  int drawCalls = 0;
  int triangles = 0;
  int texts = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Size of the drawable area in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  float ToDrawY(float yUp) const { return static_cast<float>(Height()) - yUp; }

  // Textures. Loading the same path twice returns the same id (the cache loads a file once).
  virtual TextureId LoadTexture(const std::string& path) = 0;
  // From PNG bytes held in memory (scene bundles); key identifies it in the cache.
  virtual TextureId LoadTextureFromMemory(const std::string& key, std::span<const uint8_t> png) = 0;
  // From raw RGBA8 pixels (generated pictures).
  virtual TextureId CreateTexture(const std::string& key, int w, int h, std::span<const uint8_t> rgba) = 0;
  // Pictures decoded elsewhere (a loader's worker threads). TextureLayout() is the byte order
  // this renderer's textures take (an image in it uploads with one copy); NeedsPixels() false
  // means sizes are enough (the headless renderer draws nothing).
  virtual PixelLayout TextureLayout() const { return PixelLayout::RGBA; }
  virtual bool NeedsPixels() const { return true; }
  // A texture from a decoded picture, in either layout (the default swaps a BGRA one in place).
  // The texture keeps `img.alpha` (taken) for a silhouette made later; a picture that is not
  // opaque and comes without it cannot be drawn as a silhouette. 0 on failure (logged).
  virtual TextureId CreateTextureFromImage(const std::string& key, DecodedImage& img);
  // A large picture uploaded a strip of rows at a time, so that no frame copies it whole.
  // BeginTexture makes a w x h texture in TextureLayout() whose rows are undefined until
  // written; 0 when this renderer does not fill textures in strips, or `key` is loaded already
  // (then CreateTextureFromImage takes the whole picture). UpdateTextureRows writes rows
  // [y, y + rows) from `pixels` (rows of w * 4 bytes, packed). FinishTexture records what the
  // whole picture says: whether it is opaque, and its alpha plane (taken) for a silhouette.
  virtual TextureId BeginTexture(const std::string& key, int w, int h) {
    (void)key, (void)w, (void)h;
    return 0;
  }
  virtual bool UpdateTextureRows(TextureId id, int y, int rows, const uint8_t* pixels) {
    (void)id, (void)y, (void)rows, (void)pixels;
    return false;
  }
  virtual void FinishTexture(TextureId id, DecodedImage& img) { (void)id, (void)img; }
  virtual bool TextureSize(TextureId id, int& w, int& h) const = 0;
  virtual void ReleaseTexture(TextureId id) = 0;

  // Frame.
  virtual void BeginFrame(Color clear) = 0;
  virtual void SetClip(std::optional<Rect> clipYDown) = 0;  // pixels, y down
  virtual void DrawGeometry(TextureId tex, std::span<const Vertex> verts, std::span<const int> indices,
                            Material mat = Material::Plain) = 0;
  // A dark overlay over `area` with a soft round hole (centre and radius in pixels, y down).
  virtual void DrawSpotlight(Rect areaYDown, Vec2 center, float radius, float softness, Color overlay) = 0;

  // Text.
  virtual Vec2 MeasureText(const std::string& utf8, const TextStyle& style) = 0;
  virtual TextImage RenderText(const std::string& utf8, const TextStyle& style) = 0;

  virtual DrawStats Stats() const = 0;

  // Convenience built on DrawGeometry: an axis-aligned or rotated quad.
  void DrawQuad(TextureId tex, const Vec2 corners[4], Color c, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1},
                Material mat = Material::Plain);
  void FillRect(Rect yDown, Color c);
};

}  // namespace platform

/*
 * Turns a pixel rectangle of a texture into a world-space size, a box around the pivot and texture
 * coordinates, and builds the sprites that hold it. Both loaders pass through WholeTexture, which
 * looks up the picture's size, and then CreateSprite, which clamps the rectangle and fills in the
 * record.
 */
#include "platform/scene2d/Sprite.h"

#include "platform/Log.h"

namespace platform {

Vec2 Sprite::Size() const {
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.f;
  return {rect.w / ppu, rect.h / ppu};
}

// A 200x100 pixel sprite at 100 pixels per unit with pivot (0.5, 0) gives x = -1, y = 0, width 2
// and height 1.
Rect Sprite::LocalBounds() const {
  Vec2 s = Size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 Sprite::Uv0() const {
  // With no known texture size, Uv0 and Uv1 together span the whole texture instead of dividing by
  // zero.
  if (textureWidth <= 0 || textureHeight <= 0) return {0, 0};
  return {rect.x / static_cast<float>(textureWidth), rect.y / static_cast<float>(textureHeight)};
}

Vec2 Sprite::Uv1() const {
  if (textureWidth <= 0 || textureHeight <= 0) return {1, 1};
  return {(rect.x + rect.w) / static_cast<float>(textureWidth), (rect.y + rect.h) / static_cast<float>(textureHeight)};
}

Vec2 Sprite::UvAt(Vec2 n) const {
  Vec2 a = Uv0(), b = Uv1();
  // n.y runs up the sprite, texture rows run down.
  return {a.x + (b.x - a.x) * n.x, b.y + (a.y - b.y) * n.y};
}

SpritePtr CreateSprite(Renderer& r, TextureId texture, Rect rectPixels, Vec2 pivot, float pixelsPerUnit,
                       std::string name) {
  int w = 0, h = 0;
  if (texture == 0 || !r.TextureSize(texture, w, h)) {
    Log::Warn(fmt::format("[Sprite] '{}': no such texture ({})", name, texture));
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = texture;
  s->textureWidth = w;
  s->textureHeight = h;
  // Keep the rectangle inside the texture.
  float x0 = Clamp(rectPixels.x, 0, static_cast<float>(w)), y0 = Clamp(rectPixels.y, 0, static_cast<float>(h));
  // The far corner is clamped from the near one upwards, so the size never goes negative. In a
  // texture 100 wide, x = 90 with width 20 is cut to width 10; a rectangle wholly outside shrinks
  // to nothing.
  float x1 = Clamp(rectPixels.xMax(), x0, static_cast<float>(w)), y1 = Clamp(rectPixels.yMax(), y0, static_cast<float>(h));
  s->rect = {x0, y0, x1 - x0, y1 - y0};
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return s;
}

namespace {
// Drops the folder first so that a dot in a folder name does no harm: "a.b/hero.idle.png" gives
// "hero.idle". A name whose only dot comes first, such as ".png", stays whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string f = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = f.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? f : f.substr(0, dot);
}

SpritePtr WholeTexture(Renderer& r, TextureId id, Vec2 pivot, float ppu, std::string name, const std::string& what) {
  int w = 0, h = 0;
  // Stopping here lets the warning name the path or key that was asked for.
  if (id == 0 || !r.TextureSize(id, w, h)) {
    Log::Warn(fmt::format("[Sprite] cannot load picture '{}'", what));
    return nullptr;
  }
  return CreateSprite(r, id, {0, 0, static_cast<float>(w), static_cast<float>(h)}, pivot, ppu, std::move(name));
}
}  // namespace

SpritePtr LoadSprite(Renderer& r, const std::string& path, float pixelsPerUnit, Vec2 pivot) {
  return WholeTexture(r, r.LoadTexture(path), pivot, pixelsPerUnit, BaseName(path), path);
}

SpritePtr LoadSpriteFromPng(Renderer& r, const std::string& key, std::span<const uint8_t> png, float pixelsPerUnit,
                            Vec2 pivot, std::string name) {
  if (name.empty()) name = BaseName(key);
  return WholeTexture(r, r.LoadTextureFromMemory(key, png), pivot, pixelsPerUnit, std::move(name), key);
}

}  // namespace platform

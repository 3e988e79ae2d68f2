#pragma once
// A sprite is a rectangle of a texture with a pivot and a pixels-per-unit scale: what a
// SpriteRenderer draws in the scene and an Image draws in the UI. Sprites are immutable
// records shared by pointer (SpritePtr); a null SpritePtr means "no sprite".
#include <memory>
#include <span>
#include <string>

#include "platform/Math.h"
#include "platform/Renderer.h"

namespace platform {

// Nine-slice borders in texture pixels (for sliced UI images).
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
  constexpr bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
  std::string name;
  TextureId texture = 0;
  int textureWidth = 0, textureHeight = 0;  // size of the whole texture, pixels
  // Rectangle inside the texture, in texture pixels with the origin at the texture's top-left
  // corner (rows as the image file stores them).
  Rect rect;
  Vec2 pivot{0.5f, 0.5f};      // 0..1 inside the rectangle, from its bottom-left corner
  float pixelsPerUnit = 100;   // texture pixels per world unit
  SpriteBorder border;

  // Size in world units.
  Vec2 Size() const;
  // The sprite's rectangle in its own local space (pivot at the origin), world units, y up.
  Rect LocalBounds() const;
  // Texture coordinates of the rectangle's top-left (uv0) and bottom-right (uv1) corners.
  Vec2 Uv0() const;
  Vec2 Uv1() const;
  // Texture coordinate of a point given as 0..1 across the sprite rectangle (y up).
  Vec2 UvAt(Vec2 normalized) const;
};

using SpritePtr = std::shared_ptr<const Sprite>;

// Sprites made through the renderer's texture cache: the same path (or key) is loaded once.
// A missing or broken picture logs one line and yields nullptr.
SpritePtr CreateSprite(Renderer& r, TextureId texture, Rect rectPixels, Vec2 pivot = {0.5f, 0.5f},
                       float pixelsPerUnit = 100, std::string name = {});
SpritePtr LoadSprite(Renderer& r, const std::string& path, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
SpritePtr LoadSpriteFromPng(Renderer& r, const std::string& key, std::span<const uint8_t> png,
                            float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f}, std::string name = {});

}  // namespace platform

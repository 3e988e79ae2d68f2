#pragma once
// Draws a sprite in the 2D scene. Cameras collect every active SpriteRenderer of the world and
// draw them ordered by (sortingLayer, sortingOrder); equal orders keep tree order.
#include "platform/Object.h"
#include "platform/Renderer.h"
#include "platform/scene2d/Sprite.h"

namespace platform {

// How a sprite is drawn. Several renderers may be given the same value (a shared material).
struct SpriteMaterial {
  Material kind = Material::Plain;
  Color flatColor{0, 0, 0, 1};  // the fill of a Silhouette (its alpha multiplies the sprite's)
  constexpr bool operator==(const SpriteMaterial&) const = default;
  static constexpr SpriteMaterial Plain() { return {}; }
  static constexpr SpriteMaterial Silhouette(Color c) { return {Material::Silhouette, c}; }
  static constexpr SpriteMaterial Additive() { return {Material::Additive, {0, 0, 0, 1}}; }
};

class SpriteRenderer : public ComponentT<SpriteRenderer> {
 public:
  SpritePtr sprite;
  Color color = Color::White();
  int sortingLayer = 0;  // coarse order; higher draws later
  int sortingOrder = 0;  // order inside a layer; higher draws later
  bool flipX = false, flipY = false;  // mirror about the pivot
  SpriteMaterial material;

  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

  // The sprite's corners in world units, in drawing order: top-left, top-right, bottom-right,
  // bottom-left (rotation and scale of the object applied). False without a sprite.
  bool WorldCorners(Vec2 out[4]) const;
  // Axis-aligned box around the corners, world units; empty rect without a sprite.
  Rect Bounds() const;
  // Colour each vertex gets for the current material (silhouette: the flat colour).
  Color DrawColor() const;
};

}  // namespace platform

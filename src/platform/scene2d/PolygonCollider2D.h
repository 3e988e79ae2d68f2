#pragma once
// A hit area in the object's local units. Point tests apply the object's world position,
// rotation and scale. A disabled collider (or one on an inactive object) is never hit.
#include <vector>

#include "platform/Object.h"
#include "platform/scene2d/Sprite.h"

namespace platform {

class PolygonCollider2D : public ComponentT<PolygonCollider2D> {
 public:
  // Outline in local units (before scale and rotation). When empty, the rectangle of the
  // sprite drawn by a SpriteRenderer on the same object is used.
  std::vector<Vec2> points;
  Vec2 offset;

  // The outline actually tested: points, or the sprite rectangle when there are none.
  std::vector<Vec2> EffectivePoints() const;
  // True when the world point lies inside the polygon (even-odd rule). Needs at least three
  // points and a non-degenerate scale.
  bool OverlapPoint(Vec2 worldPoint) const;
  // World-space bounding box of the outline (empty when there is no outline).
  Rect Bounds() const;

  // The rectangle of a sprite as a four-point outline around its pivot.
  static std::vector<Vec2> RectanglePoints(const Sprite& s);
  void SetFromSprite(const Sprite& s) { points = RectanglePoints(s); }
};

// Even-odd point-in-polygon test in one plane.
bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly);

}  // namespace platform

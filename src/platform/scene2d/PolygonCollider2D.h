#pragma once
// A hit area in the object's local units. Point tests apply the object's world position,
// rotation and scale. A disabled collider (or one on an inactive object) is never hit.
#include <initializer_list>
#include <vector>

#include "platform/Object.h"
#include "platform/scene2d/Sprite.h"

namespace platform {

// A polygon outline that knows how far its farthest point lies from the origin. It reads like
// a const std::vector<Vec2>; every change goes through assignment, so the radius can never
// disagree with the points.
class PolygonOutline {
 public:
  PolygonOutline() = default;
  PolygonOutline(std::vector<Vec2> pts) : mPoints(std::move(pts)) { Measure(); }  // NOLINT: implicit on purpose
  PolygonOutline(std::initializer_list<Vec2> pts) : mPoints(pts) { Measure(); }
  PolygonOutline& operator=(std::vector<Vec2> pts) {
    mPoints = std::move(pts);
    Measure();
    return *this;
  }
  PolygonOutline& operator=(std::initializer_list<Vec2> pts) {
    mPoints = pts;
    Measure();
    return *this;
  }

  const std::vector<Vec2>& Points() const { return mPoints; }
  operator const std::vector<Vec2>&() const { return mPoints; }  // NOLINT: reads as the vector
  size_t size() const { return mPoints.size(); }
  bool empty() const { return mPoints.empty(); }
  const Vec2& operator[](size_t i) const { return mPoints[i]; }
  auto begin() const { return mPoints.begin(); }
  auto end() const { return mPoints.end(); }
  bool operator==(const std::vector<Vec2>& other) const { return mPoints == other; }

  // Largest distance of a point from the local origin (0 when empty; infinite when a point
  // is not finite, so that nothing is rejected on its account).
  float Radius() const { return mRadius; }

 private:
  void Measure();
  std::vector<Vec2> mPoints;
  float mRadius = 0;
};

class PolygonCollider2D : public ComponentT<PolygonCollider2D> {
 public:
  // Outline in local units (before scale and rotation). When empty, the rectangle of the
  // sprite drawn by a SpriteRenderer on the same object is used.
  PolygonOutline points;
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

  // Enabled colliders list themselves with their world, so hit tests need not walk the tree.
  void OnEnable() override;
  void OnDisable() override;
};

// Even-odd point-in-polygon test in one plane.
bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly);
bool PointInPolygon(Vec2 p, const Vec2* poly, size_t count);

}  // namespace platform

#include "platform/scene2d/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene2d/SpriteRenderer.h"

namespace platform {

bool PointInPolygon(Vec2 p, const Vec2* poly, size_t count) {
  if (count < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = count - 1; i < count; j = i++) {
    const Vec2& a = poly[i];
    const Vec2& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly) { return PointInPolygon(p, poly.data(), poly.size()); }

void PolygonOutline::Measure() {
  float r2 = 0;
  for (Vec2 p : mPoints) {
    float d = p.x * p.x + p.y * p.y;
    if (!std::isfinite(d)) {
      mRadius = std::numeric_limits<float>::infinity();
      return;
    }
    r2 = std::max(r2, d);
  }
  mRadius = std::sqrt(r2);
}

std::vector<Vec2> PolygonCollider2D::RectanglePoints(const Sprite& s) {
  Rect b = s.LocalBounds();
  return {{b.x, b.y}, {b.xMax(), b.y}, {b.xMax(), b.yMax()}, {b.x, b.yMax()}};
}

std::vector<Vec2> PolygonCollider2D::EffectivePoints() const {
  if (!points.empty() || !gameObject()) return points;
  auto* sr = gameObject()->GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite) return {};
  return RectanglePoints(*sr->sprite);
}

void PolygonCollider2D::OnEnable() {
  if (World* w = gameObject()->world()) w->Register(this);
}

void PolygonCollider2D::OnDisable() {
  if (World* w = gameObject()->world()) w->Unregister(this);
}

bool PolygonCollider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!gameObject()) return false;
  const GameObject::WorldPose pose = gameObject()->Pose();
  Vec2 s = pose.scale;
  if (!(std::fabs(s.x) > 1e-12f) || !(std::fabs(s.y) > 1e-12f)) return false;  // squashed flat: no area
  if (!points.empty()) {
    // Cheap reject: every point of the outline lies within (radius + |offset|) * the larger
    // scale of the object's origin. The margin keeps float rounding from rejecting a point
    // the exact test below would accept.
    const float shift = offset.x == 0 && offset.y == 0 ? 0.f : std::sqrt(offset.x * offset.x + offset.y * offset.y);
    float reach = (points.Radius() + shift) * std::max(std::fabs(s.x), std::fabs(s.y));
    float dx = worldPoint.x - pose.position.x, dy = worldPoint.y - pose.position.y;
    float limit = reach * 1.001f + 1e-3f;
    if (dx * dx + dy * dy > limit * limit) return false;
  }
  Vec2 local = pose.InverseTransformPoint(worldPoint) - offset;
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  if (!points.empty()) return PointInPolygon(local, points.Points());
  auto* sr = gameObject()->GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite) return false;
  const Rect b = sr->sprite->LocalBounds();
  const Vec2 rect[4] = {{b.x, b.y}, {b.xMax(), b.y}, {b.xMax(), b.yMax()}, {b.x, b.yMax()}};
  return PointInPolygon(local, rect, 4);
}

Rect PolygonCollider2D::Bounds() const {
  auto pts = EffectivePoints();
  if (pts.empty() || !gameObject()) return {};
  const GameObject::WorldPose pose = gameObject()->Pose();
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (Vec2 p : pts) {
    Vec2 w = pose.TransformPoint(p + offset);
    if (first) {
      x0 = x1 = w.x;
      y0 = y1 = w.y;
      first = false;
    }
    x0 = std::min(x0, w.x);
    x1 = std::max(x1, w.x);
    y0 = std::min(y0, w.y);
    y1 = std::max(y1, w.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform

#include "platform/scene2d/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/scene2d/SpriteRenderer.h"

namespace platform {

bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly) {
  if (poly.size() < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2& a = poly[i];
    const Vec2& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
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

bool PolygonCollider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!gameObject()) return false;
  Vec2 s = gameObject()->LossyScale();
  if (!(std::fabs(s.x) > 1e-12f) || !(std::fabs(s.y) > 1e-12f)) return false;  // squashed flat: no area
  Vec2 local = gameObject()->InverseTransformPoint(worldPoint) - offset;
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  if (!points.empty()) return PointInPolygon(local, points);
  return PointInPolygon(local, EffectivePoints());
}

Rect PolygonCollider2D::Bounds() const {
  auto pts = EffectivePoints();
  if (pts.empty() || !gameObject()) return {};
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (Vec2 p : pts) {
    Vec2 w = gameObject()->TransformPoint(p + offset);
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

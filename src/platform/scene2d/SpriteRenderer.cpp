/*
 * Places a sprite's corners in the world through its object's transform, boxes them for Bounds and
 * picks the vertex colour.
 */
#include "platform/scene2d/SpriteRenderer.h"

#include <algorithm>

namespace platform {

bool SpriteRenderer::WorldCorners(Vec2 out[4]) const {
  if (!sprite || !gameObject()) return false;
  Rect b = sprite->LocalBounds();
  Vec2 local[4] = {{b.x, b.yMax()}, {b.xMax(), b.yMax()}, {b.xMax(), b.y}, {b.x, b.y}};
  for (int i = 0; i < 4; ++i) {
    Vec2 p = local[i];
    // Mirrors about the pivot before the object's transform. The output order stays that of the
    // unflipped sprite, so out[0] is still the picture's own top-left corner.
    if (flipX) p.x = -p.x;
    if (flipY) p.y = -p.y;
    out[i] = gameObject()->TransformPoint(p);
  }
  return true;
}

Rect SpriteRenderer::Bounds() const {
  Vec2 c[4];
  if (!WorldCorners(c)) return {};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Color SpriteRenderer::DrawColor() const {
  // The tint's RGB is ignored here; alphas of 0.5 and 0.5 give 0.25.
  if (material.kind == Material::Silhouette) {
    Color c = material.flatColor;
    c.a *= color.a;
    return c;
  }
  return color;
}

}  // namespace platform

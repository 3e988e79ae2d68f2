/*
 * Common ground for canvas elements: it finds or creates the rectangle they fill, mixes their
 * vertex colour, tests points against that rectangle and projects their triangles to the screen.
 */
#include "platform/ui/Graphic.h"

#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* Graphic::rectTransform() const {
  if (!gameObject()) return nullptr;
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  return rt;
}

void Graphic::Awake() { rectTransform(); }

Color Graphic::FinalColor(float groupAlpha) const {
  Color c = color;
  if (material.kind == Material::Silhouette) {
    c = material.flatColor;
    // The flat colour replaces the graphic's own, but the own alpha still scales the result, so
    // fading through SetAlpha works on silhouettes too.
    c.a *= color.a;
  }
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * groupAlpha};
}

bool Graphic::RaycastHit(Vec2 screen) const {
  auto* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screen);
}

// Unlike RaycastHit, this does not add a missing rectangle; without one the point simply misses.
bool Graphic::RaycastHitWorld(Vec2 world) const {
  auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
  return rt && rt->ContainsWorldPoint(world);
}

void Graphic::DrawLocalMesh(Renderer& r, Canvas& canvas, TextureId tex, std::span<const Vertex> local,
                            std::span<const int> indices, Material mat) const {
  if (local.empty() || indices.empty()) return;
  GameObject* o = gameObject();
  Vec2 pos = o->Position().xy();
  float rot = o->Rotation();
  Vec2 scale = o->LossyScale();
  std::vector<Vertex> out(local.begin(), local.end());
  for (auto& v : out) {
    // Scale comes before rotation and the move to the object's position; the canvas then maps the
    // result to pixels.
    Vec2 w = pos + Rotate(v.pos * scale, rot);
    Vec2 s = canvas.WorldToScreen(w);
    v.pos = {s.x, r.ToDrawY(s.y)};
  }
  r.DrawGeometry(tex, out, indices, mat);
}

}  // namespace platform

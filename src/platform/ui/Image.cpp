/*
 * Turns a sprite, or a plain colour without one, into triangles for the canvas. Draw takes the
 * element's rectangle and pivot, has BuildMesh fill the reused mMesh for the current type and fill
 * settings, writes the final colour into its vertices and passes them to DrawLocalMesh. BuildMesh
 * works in positions normalized over the rectangle and looks up the texture coordinates from the
 * sprite. The size methods convert sprite pixels to canvas units with the canvas's reference
 * scale, and layout reads the result through PreferredSize.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

float UIMesh::Area() const {
  float a = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vec2 p = vertices[static_cast<size_t>(indices[i])].pos, q = vertices[static_cast<size_t>(indices[i + 1])].pos,
         r = vertices[static_cast<size_t>(indices[i + 2])].pos;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

float Image::ReferencePixelsPerUnit() const {
  Canvas* c = gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
  return c && c->referencePixelsPerUnit > 0 ? c->referencePixelsPerUnit : 100.f;
}

Vec2 Image::NativeSize() const {
  if (!sprite) return {0, 0};
  float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.f;
  // A sprite 200 pixels wide at 50 pixels per unit, on a canvas with a reference of 100, gets k =
  // 2 and is 400 units wide.
  float k = ReferencePixelsPerUnit() / ppu;
  return {sprite->rect.w * k, sprite->rect.h * k};
}

void Image::SetNativeSize() {
  if (!sprite) return;
  auto* rt = rectTransform();
  // With both anchors at the same point sizeDelta is the whole size, so the sprite's size can be
  // written there directly.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(NativeSize());
}

Vec2 Image::PreferredSize() const {
  if (!sprite) return {0, 0};
  if (type == ImageType::Sliced) {
    // A sliced image needs at least its borders.
    float k = ReferencePixelsPerUnit() / (std::max(sprite->pixelsPerUnit, 1e-3f) * std::max(pixelsPerUnitMultiplier, 1e-3f));
    return {(sprite->border.left + sprite->border.right) * k, (sprite->border.bottom + sprite->border.top) * k};
  }
  return NativeSize();
}

namespace {

void AddVertex(UIMesh& m, Vec2 pos, Vec2 uv) { m.vertices.push_back({pos, Color::White(), uv}); }

// A quad over the normalized part [n0, n1] of rect r (n in 0..1, y up).
void AddQuad(UIMesh& m, const Rect& r, Vec2 n0, Vec2 n1, const Sprite* s) {
  if (n1.x <= n0.x || n1.y <= n0.y) return;
  int base = static_cast<int>(m.vertices.size());
  Vec2 corners[4] = {{n0.x, n1.y}, {n1.x, n1.y}, {n1.x, n0.y}, {n0.x, n0.y}};  // TL TR BR BL
  for (Vec2 n : corners) {
    Vec2 p{r.x + n.x * r.w, r.y + n.y * r.h};
    AddVertex(m, p, s ? s->UvAt(n) : Vec2{0, 0});
  }
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(base + i);
}

// Point where a ray from the centre of the unit square leaves it (square -0.5..0.5).
Vec2 SquareEdge(float degrees) {
  float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  // Dividing by the larger component puts the point on the square's border: at 45 degrees both are
  // about 0.707, so t is about 0.707 and the result is (0.5, 0.5).
  float t = 0.5f / std::max(std::fabs(c), std::fabs(s));
  return {c * t, s * t};
}

// Builds a fan of triangles around the rectangle's centre. With origin 0, clockwise and amount
// 0.25 the angles run from 270 to 180 with the corner at 225 between them, so two triangles cover
// the lower left quadrant. Without the corner points the fan would cut straight across the
// corners.
void AddRadial(UIMesh& m, const Rect& r, float amount, int origin, bool clockwise, const Sprite* s) {
  static constexpr float kStart[4] = {270.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
  float a0 = kStart[std::clamp(origin, 0, 3)];
  float sweep = 360.f * amount;
  float a1 = clockwise ? a0 - sweep : a0 + sweep;
  std::vector<float> angles{a0};
  // Square corners strictly inside the sweep, in sweep order.
  if (clockwise) {
    // Corners lie at 45 degrees plus multiples of 90; this takes the nearest one at or below a0,
    // which is -45 for a start of 0.
    float c = std::floor((a0 - 45.f) / 90.f) * 90.f + 45.f;
    if (c >= a0) c -= 90.f;
    for (; c > a1; c -= 90.f) angles.push_back(c);
  } else {
    float c = std::ceil((a0 - 45.f) / 90.f) * 90.f + 45.f;
    if (c <= a0) c += 90.f;
    for (; c < a1; c += 90.f) angles.push_back(c);
  }
  angles.push_back(a1);
  int center = static_cast<int>(m.vertices.size());
  auto put = [&](Vec2 n) {
    AddVertex(m, {r.x + n.x * r.w, r.y + n.y * r.h}, s ? s->UvAt(n) : Vec2{0, 0});
  };
  put({0.5f, 0.5f});
  for (float a : angles) put(SquareEdge(a) + Vec2{0.5f, 0.5f});
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    m.indices.push_back(center);
    m.indices.push_back(center + 1 + static_cast<int>(i));
    m.indices.push_back(center + 2 + static_cast<int>(i));
  }
}

}  // namespace

void Image::BuildMesh(const Rect& local, Vec2 pivot, UIMesh& out) const {
  out.Clear();
  Rect r = local;
  const Sprite* s = sprite.get();
  if (preserveAspect && s && s->rect.w > 0 && s->rect.h > 0 && r.w > 0 && r.h > 0 && type != ImageType::Sliced) {
    float spriteRatio = s->rect.w / s->rect.h, rectRatio = r.w / r.h;
    // A sprite of 200 by 100 in a 100 by 100 rectangle keeps the width and gets a height of 50;
    // with pivot.y 0.5 it moves up by 25, as the pivot decides how the spare room is split.
    if (spriteRatio > rectRatio) {
      float h = r.w / spriteRatio;
      r.y += (r.h - h) * pivot.y;
      r.h = h;
    } else {
      float w = r.h * spriteRatio;
      r.x += (r.w - w) * pivot.x;
      r.w = w;
    }
  }
  if (r.w <= 0 || r.h <= 0) return;

  switch (type) {
    case ImageType::Simple:
      AddQuad(out, r, {0, 0}, {1, 1}, s);
      break;
    case ImageType::Sliced: {
      if (!s || s->border.IsZero() || s->rect.w <= 0 || s->rect.h <= 0) {
        AddQuad(out, r, {0, 0}, {1, 1}, s);
        break;
      }
      float k = ReferencePixelsPerUnit() / (std::max(s->pixelsPerUnit, 1e-3f) * std::max(pixelsPerUnitMultiplier, 1e-3f));
      float bl = s->border.left * k, br = s->border.right * k, bb = s->border.bottom * k, bt = s->border.top * k;
      // Borders wider than the rectangle shrink together.
      if (bl + br > r.w && bl + br > 0) {
        // Borders of 40 and 40 in a width of 60 become 30 and 30, and the empty middle column is
        // skipped below.
        float f = r.w / (bl + br);
        bl *= f;
        br *= f;
      }
      if (bb + bt > r.h && bb + bt > 0) {
        float f = r.h / (bb + bt);
        bb *= f;
        bt *= f;
      }
      float px[4] = {0, bl / r.w, 1 - br / r.w, 1};  // positions, normalized over the rect
      float py[4] = {0, bb / r.h, 1 - bt / r.h, 1};
      // Positions use the scaled borders but texture coordinates the original ones, so a shrunk
      // border still shows its whole picture.
      float ux[4] = {0, s->border.left / s->rect.w, 1 - s->border.right / s->rect.w, 1};  // over the sprite
      float uy[4] = {0, s->border.bottom / s->rect.h, 1 - s->border.top / s->rect.h, 1};
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
          if (x == 1 && y == 1 && !fillCenter) continue;
          if (px[x + 1] <= px[x] || py[y + 1] <= py[y]) continue;
          int base = static_cast<int>(out.vertices.size());
          Vec2 n[4] = {{px[x], py[y + 1]}, {px[x + 1], py[y + 1]}, {px[x + 1], py[y]}, {px[x], py[y]}};
          Vec2 u[4] = {{ux[x], uy[y + 1]}, {ux[x + 1], uy[y + 1]}, {ux[x + 1], uy[y]}, {ux[x], uy[y]}};
          for (int i = 0; i < 4; ++i) AddVertex(out, {r.x + n[i].x * r.w, r.y + n[i].y * r.h}, s->UvAt(u[i]));
          for (int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(base + i);
        }
      break;
    }
    case ImageType::Filled: {
      // A fill amount that is not finite counts as empty.
      float a = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0.f;
      if (a <= 0) break;
      switch (fillMethod) {
        case FillMethod::Horizontal:
          if (fillOrigin == 1)
            AddQuad(out, r, {1 - a, 0}, {1, 1}, s);
          else
            AddQuad(out, r, {0, 0}, {a, 1}, s);
          break;
        case FillMethod::Vertical:
          if (fillOrigin == 1)
            AddQuad(out, r, {0, 1 - a}, {1, 1}, s);
          else
            AddQuad(out, r, {0, 0}, {1, a}, s);
          break;
        case FillMethod::Radial360:
          // A full sweep is the whole rectangle, so a single quad replaces the fan.
          if (a >= 1)
            AddQuad(out, r, {0, 0}, {1, 1}, s);
          else
            AddRadial(out, r, a, fillOrigin, fillClockwise, s);
          break;
      }
      break;
    }
  }
}

void Image::Draw(Renderer& r, Canvas& canvas, float groupAlpha) {
  auto* rt = rectTransform();
  if (!rt) return;
  Color c = FinalColor(groupAlpha);
  if (c.a <= 0) return;
  BuildMesh(rt->rect(), rt->pivot(), mMesh);
  if (mMesh.indices.empty()) return;
  for (auto& v : mMesh.vertices) v.color = c;
  DrawLocalMesh(r, canvas, sprite ? sprite->texture : 0, mMesh.vertices, mMesh.indices, material.kind);
}

}  // namespace platform

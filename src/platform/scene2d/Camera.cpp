/*
 * Turns world positions into window pixels and back, and draws a world's sprites through that
 * mapping. Conversions pass through viewport space: the object's position and rotation and
 * HalfHeight link world to viewport, and PixelRect links viewport to screen. Enabling a camera
 * enters it both in the app's render layers, which leads to Render, and in the world's registry,
 * which Main and AllCameras search. Render clips to the camera's rectangle, then filters, sorts,
 * culls and draws.
 */
#include "platform/scene2d/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/scene2d/SpriteRenderer.h"

namespace platform {

namespace render_order {
int ForCamera(float depth) {
  if (!std::isfinite(depth)) depth = 0;
  // Depths are rounded to whole steps 100000 apart, so 0.4 and 0 share an order and 1 gives
  // 100000. The clamp caps the result at 1,000,000,000, which fits an int and stays below
  // kOverlayBase.
  long d = std::lround(Clamp(depth, -10000.f, 10000.f));
  return static_cast<int>(d * 100000);
}
// Added to kCanvasOverCamera, a clamped value lands between 17232 and 82767, inside the gap
// between neighbouring camera depths.
int ClampSorting(int s) { return std::clamp(s, -32768, 32767); }
}  // namespace render_order

Vec2 Camera::ScreenSize() const {
  // Without a world there is no window to ask; the zero size makes PixelRect empty and Aspect fall
  // back to 1.
  if (!gameObject() || !gameObject()->world()) return {0, 0};
  Renderer& r = gameObject()->world()->app().renderer();
  return {static_cast<float>(r.Width()), static_cast<float>(r.Height())};
}

Rect Camera::PixelRect() const {
  Vec2 s = ScreenSize();
  float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
  // The edges are clamped, not the width: x = -0.5 with w = 1 gives 0 to 0.5, the half that is on
  // screen. A negative size collapses to an empty rectangle.
  float x1 = Clamp01(rect.x + rect.w), y1 = Clamp01(rect.y + rect.h);
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  return {x0 * s.x, y0 * s.y, (x1 - x0) * s.x, (y1 - y0) * s.y};
}

float Camera::Aspect() const {
  Rect p = PixelRect();
  return p.h > 0 && p.w > 0 ? p.w / p.h : 1.f;
}

float Camera::HalfHeight() const {
  // A zero or negative size would divide by zero; such a camera sees (almost) nothing.
  return std::isfinite(orthographicSize) && orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
}

bool Camera::SeesLayer(int layer) const {
  // Shifting a 32-bit mask by a negative amount or by 32 and more is undefined, so such layers are
  // simply unseen. A mask of 5 sees layers 0 and 2.
  if (layer < 0 || layer > 31) return false;
  return (cullingMask >> layer) & 1u;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 cam = gameObject()->Position();
  float hh = HalfHeight(), hw = hh * Aspect();
  // Turning the offset back by the camera's rotation lines it up with the view. With half height 5
  // and aspect 2, a point 5 units to the right gives 5 / 20 + 0.5 = 0.75.
  Vec2 d = Rotate(world.xy() - cam.xy(), -gameObject()->Rotation());
  return {d.x / (2 * hw) + 0.5f, d.y / (2 * hh) + 0.5f, world.z - cam.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Vec3 cam = gameObject()->Position();
  float hh = HalfHeight(), hw = hh * Aspect();
  Vec2 d{(v.x - 0.5f) * 2 * hw, (v.y - 0.5f) * 2 * hh};
  // Exact reverse of WorldToViewportPoint: scale first, then rotate, then add the position.
  // Another order would turn the view around the wrong point.
  Vec2 w = cam.xy() + Rotate(d, gameObject()->Rotation());
  return {w.x, w.y, cam.z + v.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  Rect p = PixelRect();
  return {p.x + v.x * p.w, p.y + v.y * p.h, v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  Rect p = PixelRect();
  // An empty rectangle maps every point to its corner instead of dividing by zero.
  float vx = p.w > 0 ? (s.x - p.x) / p.w : 0.f;
  float vy = p.h > 0 ? (s.y - p.y) / p.h : 0.f;
  return {vx, vy, s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Rect Camera::ViewWorldRect() const {
  // All four corners are needed because any of them can be the extreme one once the camera is
  // turned.
  Vec2 c[4] = {ViewportToWorldPoint({0, 0, 0}).xy(), ViewportToWorldPoint({1, 0, 0}).xy(),
               ViewportToWorldPoint({1, 1, 0}).xy(), ViewportToWorldPoint({0, 1, 0}).xy()};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Camera* Camera::Main(World& world) {
  Camera* best = nullptr;
  world.ForEachRegistered<Camera>([&](Camera* c) {
    // Registration order does not matter: among matching cameras the earliest in the tree replaces
    // the others.
    if (c->IsActiveAndEnabled() && c->gameObject()->tag == "MainCamera" && (!best || World::TreeOrderLess(c, best)))
      best = c;
  });
  return best;
}

std::vector<Camera*> Camera::AllCameras(World& world) {
  std::vector<Camera*> out;
  world.ForEachRegistered<Camera>([&](Camera* c) {
    if (c->IsActiveAndEnabled()) out.push_back(c);
  });
  // By depth (a depth that is not a number counts as 0, as when drawing); equal depths keep
  // tree order.
  auto key = [](const Camera* c) { return std::isnan(c->depth) ? 0.f : c->depth; };
  std::sort(out.begin(), out.end(), [&](Camera* a, Camera* b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return World::TreeOrderLess(a, b);
  });
  return out;
}

int Camera::RenderOrder() const { return render_order::ForCamera(depth); }

void Camera::OnEnable() {
  app().AddRenderLayer(this);
  gameObject()->world()->Register(this);
}
void Camera::OnDisable() {
  // Both entries made in OnEnable must go, or the app or the world would keep a pointer to a
  // disabled camera.
  app().RemoveRenderLayer(this);
  gameObject()->world()->Unregister(this);
}

void Camera::Render(Renderer& r) {
  // Reset before the early returns, so a camera that draws nothing reports 0 rather than the
  // previous frame's count.
  mLastDrawn = 0;
  if (!IsActiveAndEnabled()) return;
  Rect pr = PixelRect();
  if (pr.w <= 0 || pr.h <= 0) return;
  // Screen y points up, so the rectangle's top edge, y + h, is the one converted to become the
  // clip's starting y.
  Rect clip{pr.x, r.ToDrawY(pr.y + pr.h), pr.w, pr.h};
  r.SetClip(clip);
  if (clearFlags == CameraClearFlags::SolidColor) r.FillRect(clip, backgroundColor);

  auto sprites = gameObject()->world()->FindAll<SpriteRenderer>();
  std::erase_if(sprites, [this](SpriteRenderer* s) {
    return !s->IsActiveAndEnabled() || !s->sprite || !SeesLayer(s->gameObject()->layer) || s->color.a <= 0;
  });
  // Stability matters: sprites equal in both keys keep the order FindAll returned them in.
  std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
    if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
    return a->sortingOrder < b->sortingOrder;
  });
  Rect view = ViewWorldRect();
  for (auto* s : sprites) {
    Rect b = s->Bounds();
    // A cheap box test. For a turned camera the view box is larger than the real view, so some
    // sprites outside it are still submitted and left to the clip.
    if (b.xMax() < view.x || b.x > view.xMax() || b.yMax() < view.y || b.y > view.yMax()) continue;
    Vec2 w[4];
    if (!s->WorldCorners(w)) continue;
    Vec2 d[4];
    for (int i = 0; i < 4; ++i) {
      Vec3 sp = WorldToScreenPoint(Vec3(w[i]));
      d[i] = {sp.x, r.ToDrawY(sp.y)};
    }
    r.DrawQuad(s->sprite->texture, d, s->DrawColor(), s->sprite->Uv0(), s->sprite->Uv1(), s->material.kind);
    ++mLastDrawn;
  }
  // Lifted at the end, or whatever draws next would be cut to this camera's rectangle.
  r.SetClip(std::nullopt);
}

}  // namespace platform

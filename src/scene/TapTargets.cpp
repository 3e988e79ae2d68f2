/*
 * Gives small items a larger round tap area and can draw the result for debugging. In LateUpdate
 * the grower collects the colliders that can be tapped, stops if nothing in its key has changed,
 * and otherwise takes their outlines to world space, lets GrowTapAreas size the circles, and
 * stores them back in collider space as the reach. The overlay measures nothing itself: it reads
 * the same outlines and reach from the colliders. Both find the scene manager on their own object
 * and use its camera.
 */
#include "scene/TapTargets.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/Renderer.h"
#include "platform/StaticState.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "scene/HOGameSceneManager.h"
#include "util/Access.h"

namespace korvix {

using platform::Rect;
using platform::Vec2;

namespace taptargets {

namespace {
constexpr int kRoundSides = 24;
// How far a round area may move in from the picture's edge, over its radius.
constexpr float kMostShift = 0.9f;
constexpr float kLevelCanvasWidth = 1024, kLevelCanvasHeight = 768;

Rect BoundsOf(const std::vector<Vec2>& pts) {
  if (pts.empty()) return {};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (Vec2 p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Moves a centre so that a round area of radius r around it lies inside the picture (to the
// picture's middle on an axis the area is wider than).
float KeepInside(float c, float r, float lo, float hi) {
  // The early return also protects clamp, which needs its lower bound not above its upper one.
  // With lo 0, hi 100 and r 20, a centre at 5 moves to 20; with r 60 it goes to 50.
  if (hi - lo <= 2 * r) return (lo + hi) * 0.5f;
  return std::clamp(c, lo + r, hi - r);
}

// The part of a convex polygon inside the rectangle.
std::vector<Vec2> ClipToRect(std::vector<Vec2> poly, Rect r) {
  // Cuts the polygon by one side of the rectangle at a time, each pass working on the result of
  // the last. A crossing is computed only for an edge whose ends lie on different sides, so the
  // divisors in atX and atY are not zero.
  auto clip = [&](auto inside, auto cross) {
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly = std::move(out);
  };
  auto atX = [](Vec2 a, Vec2 b, float x) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  auto atY = [](Vec2 a, Vec2 b, float y) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  clip([&](Vec2 p) { return p.x >= r.x; }, [&](Vec2 a, Vec2 b) { return atX(a, b, r.x); });
  clip([&](Vec2 p) { return p.x <= r.xMax(); }, [&](Vec2 a, Vec2 b) { return atX(a, b, r.xMax()); });
  clip([&](Vec2 p) { return p.y >= r.y; }, [&](Vec2 a, Vec2 b) { return atY(a, b, r.y); });
  clip([&](Vec2 p) { return p.y <= r.yMax(); }, [&](Vec2 a, Vec2 b) { return atY(a, b, r.yMax()); });
  return poly.size() >= 3 ? poly : std::vector<Vec2>{};
}
}  // namespace

float PixelsPerPoint(float screenWidth, float screenHeight) {
  // Written as a negated comparison so that NaN is caught along with zero and negative sizes.
  if (!(screenWidth > 0) || !(screenHeight > 0)) return 1.f;
  // The geometric mean of the two scales: a 2048 x 1536 screen gives 2 pixels per point, and 2048
  // x 768 gives about 1.41.
  return std::sqrt(screenWidth / kLevelCanvasWidth * (screenHeight / kLevelCanvasHeight));
}

float DistanceToPolygon(Vec2 p, const std::vector<Vec2>& poly) {
  // Infinity means that an empty outline never limits a radius when the caller takes the minimum.
  if (poly.empty()) return INFINITY;
  if (poly.size() >= 3 && platform::PointInPolygon(p, poly)) return 0.f;
  float best = INFINITY;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[j], b = poly[i];
    const Vec2 ab = b - a;
    const float len2 = ab.Dot(ab);
    // Projects p onto the edge and clamps to its ends. An edge of zero length is treated as the
    // single point a.
    const float t = len2 > 0 ? std::clamp((p - a).Dot(ab) / len2, 0.f, 1.f) : 0.f;
    best = std::min(best, Vec2::Distance(p, a + ab * t));
  }
  return best;
}

// The result has one entry per outline, in the same order. It works in three passes: a centre and
// radius for each small outline, then shrinking pairs that overlap, then building the polygons.
std::vector<std::vector<Vec2>> GrowTapAreas(const std::vector<std::vector<Vec2>>& outlines, float minSize,
                                            Rect picture) {
  const size_t n = outlines.size();
  std::vector<std::vector<Vec2>> out(n);
  if (!(minSize > 0) || !std::isfinite(minSize)) return out;
  const float want = minSize * 0.5f;
  std::vector<Vec2> centre(n);
  std::vector<float> radius(n, 0.f);
  for (size_t i = 0; i < n; ++i) {
    // Such an outline gets no area of its own, but its points still limit the radius of the others
    // below.
    if (outlines[i].size() < 3) continue;
    const Rect b = BoundsOf(outlines[i]);
    // The shorter side decides: with minSize 40, an outline of 60 x 20 still gets an area.
    if (std::min(b.w, b.h) >= minSize) continue;  // large enough as drawn
    Vec2 c = b.Center();
    if (picture.w > 0 && picture.h > 0) {
      // Away from the picture's edge, but never so far that the area leaves the item's middle
      // (in a corner it is cut to the picture instead).
      Vec2 in{KeepInside(c.x, want, picture.x, picture.xMax()), KeepInside(c.y, want, picture.y, picture.yMax())};
      Vec2 shift = in - c;
      // With minSize 40 the radius wanted is 20 and the shift is capped at 18, so the item's
      // middle stays within the wanted circle.
      const float len = shift.Length(), most = want * kMostShift;
      if (len > most) shift = shift * (most / len);
      c = c + shift;
    }
    centre[i] = c;
    float r = want;
    // Clear of every other wanted item's own outline.
    for (size_t j = 0; j < n; ++j)
      if (j != i) r = std::min(r, DistanceToPolygon(c, outlines[j]));
    // This is 0 when the centre lies inside another item's outline, and the item then gets no
    // area.
    radius[i] = r;
  }
  // Clear of each other's round area: two that would meet share the room between them, the
  // smaller keeping what it has when it needs less than half.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (radius[i] <= 0 || radius[j] <= 0) continue;
      const float d = Vec2::Distance(centre[i], centre[j]);
      if (radius[i] + radius[j] <= d) continue;
      // Radii only ever shrink here, so a pair settled earlier stays clear when a later pair is
      // handled. At distance 30, radii 10 and 25 become 10 and 20, while 20 and 25 both become 15.
      // Centres that coincide end with 0 for both.
      float& a = radius[i];
      float& b = radius[j];
      if (a <= d * 0.5f)
        b = d - a;
      else if (b <= d * 0.5f)
        a = d - b;
      else
        a = b = d * 0.5f;
    }
  for (size_t i = 0; i < n; ++i) {
    // The corners lie on the circle, so the polygon never reaches past the round area.
    const float r = radius[i] * 0.999f;
    if (!(r > 0)) continue;
    std::vector<Vec2> round;
    round.reserve(kRoundSides);
    for (int k = 0; k < kRoundSides; ++k) {
      const float a = static_cast<float>(k) * 6.2831853f / kRoundSides;
      round.push_back({centre[i].x + std::cos(a) * r, centre[i].y + std::sin(a) * r});
    }
    out[i] = picture.w > 0 && picture.h > 0 ? ClipToRect(std::move(round), picture) : std::move(round);
  }
  return out;
}

}  // namespace taptargets

// --- TapTargetGrower -------------------------------------------------------------------------

namespace {

// The collider's offset is added before the pose is applied. LateUpdate undoes the two steps in
// reverse order, so both places must change together.
std::vector<Vec2> WorldOutline(const platform::PolygonCollider2D& c) {
  std::vector<Vec2> pts = c.EffectivePoints();
  const platform::GameObject::WorldPose pose = c.gameObject()->Pose();
  for (Vec2& p : pts) p = pose.TransformPoint(p + c.Offset());
  return pts;
}

}  // namespace

void TapTargetGrower::clearAll() {
  for (auto& h : mGrown)
    if (auto* c = h.Get()) c->ClearReach();
  mGrown.clear();
}

void TapTargetGrower::OnDestroy() { clearAll(); }

void TapTargetGrower::LateUpdate() {
  auto* mgr = gameObject()->GetComponent<HOGameSceneManager>();
  platform::Camera* cam = mgr ? mgr->HogCam() : nullptr;
  const float points = Access::TapTargetPoints();
  if (!mgr || !cam || points <= 0) {
    if (!mGrown.empty()) clearAll();
    // Forgetting the key forces a new measurement when growth becomes possible again, even if the
    // view is the same as before.
    mHasKey = false;
    return;
  }
  // The wanted items that can still be tapped.
  std::vector<platform::PolygonCollider2D*> cols;
  Key key;
  for (auto& h : mgr->ActiveItemsInSearch()) {
    auto* it = h.Get();
    if (!it || it->IsFounded || it->IsClosed() || !it->IsSearchEnabled()) continue;
    auto* c = it->Collider();
    if (!c || !c->IsActiveAndEnabled()) continue;
    cols.push_back(c);
    key.items.push_back(c);
    key.positions.push_back(it->gameObject()->Position().xy());
  }
  const platform::Rect pr = cam->PixelRect();
  platform::Renderer& r = app().renderer();
  key.halfHeight = cam->orthographicSize;
  key.camX = cam->gameObject()->Position().x;
  key.camY = cam->gameObject()->Position().y;
  key.pixelW = pr.w;
  key.pixelH = pr.h;
  // Stored in screen pixels rather than points, so a change of window size alters the key through
  // this value too.
  key.points = points * taptargets::PixelsPerPoint(static_cast<float>(r.Width()), static_cast<float>(r.Height()));
  if (mHasKey && key == mKey) return;
  // Remembered before the size check below, so a view without height is not tried again until
  // something in the key changes.
  mKey = key;
  mHasKey = true;
  ++mUpdates;

  if (!(pr.h > 0) || !(cam->orthographicSize > 0)) return;
  // The orthographic size is half the view's height, hence the factor 2. A size of 5 over 1000
  // pixels gives 0.01 units per pixel, so 80 pixels become 0.8 units.
  const float worldPerPixel = 2.f * cam->orthographicSize / pr.h;
  std::vector<std::vector<Vec2>> outlines;
  outlines.reserve(cols.size());
  for (auto* c : cols) outlines.push_back(WorldOutline(*c));
  // Without a background picture this stays empty, and GrowTapAreas then neither moves nor cuts
  // the areas.
  platform::Rect picture{};
  if (auto* bg = mgr->backgroundItem.Get())
    if (auto* sr = bg->Renderer()) picture = sr->Bounds();
  const auto grown = taptargets::GrowTapAreas(outlines, key.points * worldPerPixel, picture);

  // Items no longer wanted lose their reach.
  for (auto& h : mGrown)
    if (auto* c = h.Get(); c && std::find(cols.begin(), cols.end(), c) == cols.end()) c->ClearReach();
  mGrown.clear();
  for (size_t i = 0; i < cols.size(); ++i) {
    auto* c = cols[i];
    // The item is large enough now or has no room, so a reach from an earlier measurement must go.
    if (grown[i].empty()) {
      c->ClearReach();
      continue;
    }
    const platform::GameObject::WorldPose pose = c->gameObject()->Pose();
    std::vector<Vec2> local;
    local.reserve(grown[i].size());
    // Back to the space of EffectivePoints, before the offset, which is how the overlay reads the
    // reach.
    for (Vec2 w : grown[i]) local.push_back(pose.InverseTransformPoint(w) - c->Offset());
    c->SetReach(std::move(local));
    mGrown.push_back(platform::MakeHandle(c));
  }
}

// --- HitAreaOverlay --------------------------------------------------------------------------

bool HitAreaOverlay::sShown = false;

namespace {
const platform::StaticState::Registration kReset{"HitAreaOverlay", &HitAreaOverlay::Reset};

void DrawLoop(platform::Renderer& r, platform::Camera& cam, const std::vector<Vec2>& world, platform::Color color) {
  if (world.size() < 2) return;
  for (size_t i = 0, j = world.size() - 1; i < world.size(); j = i++) {
    const platform::Vec3 a3 = cam.WorldToScreenPoint(platform::Vec3(world[j]));
    const platform::Vec3 b3 = cam.WorldToScreenPoint(platform::Vec3(world[i]));
    const Vec2 a{a3.x, r.ToDrawY(a3.y)}, b{b3.x, r.ToDrawY(b3.y)};
    Vec2 d = b - a;
    const float len = d.Length();
    if (!(len > 0)) continue;
    // Half the line width, at right angles to the edge. For an edge of (10, 0) and a 2 pixel line
    // this is (0, 1), giving a quad 2 pixels thick.
    const Vec2 n = Vec2{-d.y, d.x} * (HitAreaOverlay::kLinePixels * 0.5f / len);
    const Vec2 corners[4] = {a + n, b + n, b - n, a - n};
    r.DrawQuad(0, corners, color);
  }
}
}  // namespace

void HitAreaOverlay::Update() {
  if (app().input().KeyPressed(platform::Key::Debug)) sShown = !sShown;
}

// The layer stays registered while the component is enabled, even when the overlay is hidden;
// Render checks the switch itself.
void HitAreaOverlay::OnEnable() { app().AddRenderLayer(this); }
void HitAreaOverlay::OnDisable() { app().RemoveRenderLayer(this); }

int HitAreaOverlay::RenderOrder() const {
  auto* mgr = gameObject()->GetComponent<HOGameSceneManager>();
  platform::Camera* cam = mgr ? mgr->HogCam() : nullptr;
  // Over the picture, under the UI drawn with the same camera.
  return cam ? cam->RenderOrder() + 1 : platform::render_order::ForCamera(0) + 1;
}

void HitAreaOverlay::Render(platform::Renderer& r) {
  if (!sShown || !IsActiveAndEnabled()) return;
  auto* mgr = gameObject()->GetComponent<HOGameSceneManager>();
  platform::Camera* cam = mgr ? mgr->HogCam() : nullptr;
  if (!cam || !cam->IsActiveAndEnabled()) return;
  const platform::Rect pr = cam->PixelRect();
  r.SetClip(platform::Rect{pr.x, r.ToDrawY(pr.y + pr.h), pr.w, pr.h});
  for (auto& h : mgr->ActiveItemsInSearch()) {
    auto* it = h.Get();
    // Wider than the grower's choice: closed items and those with search disabled are drawn as
    // well.
    if (!it || it->IsFounded || !it->gameObject()->ActiveInHierarchy()) continue;
    auto* c = it->Collider();
    if (!c || !c->IsActiveAndEnabled()) continue;
    const platform::GameObject::WorldPose pose = c->gameObject()->Pose();
    std::vector<Vec2> own = c->EffectivePoints(), reach(c->Reach().begin(), c->Reach().end());
    for (Vec2& p : own) p = pose.TransformPoint(p + c->Offset());
    for (Vec2& p : reach) p = pose.TransformPoint(p + c->Offset());
    // The reach goes first so that the item's own outline stays visible on top of it.
    DrawLoop(r, *cam, reach, kReachColor);
    DrawLoop(r, *cam, own, kOutlineColor);
  }
  r.SetClip(std::nullopt);
}

}  // namespace korvix

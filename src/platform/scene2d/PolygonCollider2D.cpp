/*
 * Answers whether a world point falls on a collider, in two stages: ColliderIndex narrows a
 * world's enabled colliders by box, and OverlapPoint gives the exact answer for a candidate. A new
 * outline, offset or pose only marks the collider's entry stale; the box is worked out at the next
 * Candidates call. Each listed collider holds its index and slot, and each entry points back at
 * the collider, so Add, Remove and both destructors must keep the two sides in step.
 */
#include "platform/scene2d/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene2d/SpriteRenderer.h"

namespace platform {

// Counts the edges crossed by a ray going right from p; an odd count is inside. In the square
// (0,0)-(2,2), the point (1,1) crosses only the edge at x = 2 and is inside, while (3,1) crosses
// none.
bool PointInPolygon(Vec2 p, const Vec2* poly, size_t count) {
  if (count < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = count - 1; i < count; j = i++) {
    const Vec2& a = poly[i];
    const Vec2& b = poly[j];
    // One end must be strictly above p and the other not. That skips horizontal edges, so the
    // division below never meets zero, and a ray passing through a shared vertex does not count it
    // twice.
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
    // NaN has to be caught here because std::max would drop it. Finite coordinates whose squares
    // overflow end up here too.
    if (!std::isfinite(d)) {
      r2 = std::numeric_limits<float>::infinity();
      break;
    }
    r2 = std::max(r2, d);
  }
  mRadius = std::sqrt(r2);
  // No owner is set while an outline is being constructed, so only later assignments are reported.
  if (mOwner) mOwner->ShapeChanged();
}

PolygonCollider2D::PolygonCollider2D() {
  points.mOwner = this;
  mReach.mOwner = this;
  WatchPose();
}

// The copied outline arrives without an owner, so it is tied to the new collider here. The copy
// belongs to no index until it is enabled itself.
PolygonCollider2D::PolygonCollider2D(const PolygonCollider2D& o) : ComponentT(o), points(o.points), mOffset(o.mOffset) {
  points.mOwner = this;
  mReach.mOwner = this;
}

// Keeps the index from holding a pointer to a destroyed collider.
PolygonCollider2D::~PolygonCollider2D() {
  if (mIndex) mIndex->Remove(this);
}

void PolygonCollider2D::SetOffset(Vec2 o) {
  if (o == mOffset) return;
  mOffset = o;
  ShapeChanged();
}

// Only sets a flag, so many changes between two queries cost one rebuild. An unlisted collider
// needs no mark, since Add starts its entry stale.
void PolygonCollider2D::ShapeChanged() {
  if (mIndex) mIndex->mEntries[mSlot].stale = true;
}

// Colliders may outlive the index; clearing their pointer stops them from reaching into it later.
ColliderIndex::~ColliderIndex() {
  for (Entry& e : mEntries) e.collider->mIndex = nullptr;
}

void ColliderIndex::Add(PolygonCollider2D* c) {
  if (c->mIndex) c->mIndex->Remove(c);
  c->mIndex = this;
  c->mSlot = mEntries.size();
  mEntries.push_back({0, 0, 0, 0, c, true});
}

// Fills the gap with the last entry, so removal takes constant time but changes the order.
// Removing slot 1 of 4 moves the entry from slot 3 to slot 1, and its collider's mSlot must
// follow.
void ColliderIndex::Remove(PolygonCollider2D* c) {
  if (c->mIndex != this) return;
  const size_t slot = c->mSlot;
  if (slot + 1 != mEntries.size()) {
    mEntries[slot] = mEntries.back();
    mEntries[slot].collider->mSlot = slot;
  }
  mEntries.pop_back();
  c->mIndex = nullptr;
}

// The box around the bounding circle that the exact test rejects by (see OverlapPoint), a
// little wider so that rounding in the box never turns away what the circle lets through. An
// outline taken from the sprite (no points of its own) follows the sprite, which does not say
// when it changes: its box is endless and the exact test decides. So does anything not finite.
void ColliderIndex::Refresh(Entry& e) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const PolygonCollider2D* c = e.collider;
  e.stale = false;
  e.x0 = e.y0 = -kInf;
  e.x1 = e.y1 = kInf;
  if (c->points.empty() || !c->gameObject()) return;
  const GameObject::WorldPose pose = c->gameObject()->Pose();
  const Vec2 s = pose.scale;
  // The negated tests also catch a NaN scale. A box whose minimum exceeds its maximum holds no
  // point.
  if (!(std::fabs(s.x) > 1e-12f) || !(std::fabs(s.y) > 1e-12f)) {  // no area: nothing is hit
    e.x0 = e.y0 = kInf;
    e.x1 = e.y1 = -kInf;
    return;
  }
  const Vec2 off = c->mOffset;
  const float shift = off.x == 0 && off.y == 0 ? 0.f : std::sqrt(off.x * off.x + off.y * off.y);
  // With radius 5, offset (3,4) and scale (2,-1), the shift is 5 and the reach (5 + 5) * 2 = 20.
  // The limit becomes 20.021, the same formula as in OverlapPoint; change both together.
  const float reach = (std::max(c->points.Radius(), c->mReach.Radius()) + shift) * std::max(std::fabs(s.x), std::fabs(s.y));
  const float limit = reach * 1.001f + 1e-3f;
  const float cx = pose.position.x, cy = pose.position.y;
  // The last term grows with the distance from the world origin, where float steps get coarser.
  const float half = limit * 1.0001f + 1e-3f + 1e-6f * (std::fabs(cx) + std::fabs(cy));
  if (!std::isfinite(half) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  e.x0 = cx - half;
  e.x1 = cx + half;
  e.y0 = cy - half;
  e.y1 = cy + half;
}

const std::vector<PolygonCollider2D*>& ColliderIndex::Candidates(Vec2 p) {
  mCandidates.clear();
  for (Entry& e : mEntries) {
    if (e.stale) Refresh(e);
    // Box edges count as inside. A NaN coordinate fails the comparisons, so such a point gets no
    // candidates even from endless boxes.
    if (p.x >= e.x0 && p.x <= e.x1 && p.y >= e.y0 && p.y <= e.y1) mCandidates.push_back(e.collider);
  }
  return mCandidates;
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
  if (World* w = gameObject()->world()) {
    w->Register(this);
    w->Extension<ColliderIndex>().Add(this);
  }
}

void PolygonCollider2D::OnDisable() {
  if (World* w = gameObject()->world()) w->Unregister(this);
  // Goes through mIndex, so the collider is unlisted even when the object has no world.
  if (mIndex) mIndex->Remove(this);
}

bool PolygonCollider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!gameObject()) return false;
  const GameObject::WorldPose pose = gameObject()->Pose();
  Vec2 s = pose.scale;
  if (!(std::fabs(s.x) > 1e-12f) || !(std::fabs(s.y) > 1e-12f)) return false;  // squashed flat: no area
  if (!points.empty()) {
    // Cheap reject: every point of the outline (and of the reach) lies within (radius +
    // |offset|) * the larger scale of the object's origin. The margin keeps float rounding
    // from rejecting a point the exact test below would accept.
    const float shift = mOffset.x == 0 && mOffset.y == 0 ? 0.f : std::sqrt(mOffset.x * mOffset.x + mOffset.y * mOffset.y);
    float reach = (std::max(points.Radius(), mReach.Radius()) + shift) * std::max(std::fabs(s.x), std::fabs(s.y));
    float dx = worldPoint.x - pose.position.x, dy = worldPoint.y - pose.position.y;
    float limit = reach * 1.001f + 1e-3f;
    if (dx * dx + dy * dy > limit * limit) return false;
  }
  Vec2 local = pose.InverseTransformPoint(worldPoint) - mOffset;
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
  // The reach adds to the normal outline and never replaces it: a miss here still goes on to the
  // points or the sprite rectangle.
  if (!mReach.empty() && PointInPolygon(local, mReach.Points())) return true;
  if (!points.empty()) return PointInPolygon(local, points.Points());
  auto* sr = gameObject()->GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite) return false;
  const Rect b = sr->sprite->LocalBounds();
  // The same corners as RectanglePoints, kept on the stack so that a point test allocates nothing.
  const Vec2 rect[4] = {{b.x, b.y}, {b.xMax(), b.y}, {b.xMax(), b.yMax()}, {b.x, b.yMax()}};
  return PointInPolygon(local, rect, 4);
}

// Transforms every point before taking the extremes, so the box fits the rotated outline. The
// offset shifts the reach and the sprite rectangle as well.
Rect PolygonCollider2D::Bounds() const {
  auto pts = EffectivePoints();
  pts.insert(pts.end(), mReach.begin(), mReach.end());
  if (pts.empty() || !gameObject()) return {};
  const GameObject::WorldPose pose = gameObject()->Pose();
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (Vec2 p : pts) {
    Vec2 w = pose.TransformPoint(p + mOffset);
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

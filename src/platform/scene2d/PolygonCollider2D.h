#pragma once
// A hit area in the object's local units. Point tests apply the object's world position,
// rotation and scale. A disabled collider (or one on an inactive object) is never hit.
#include <initializer_list>
#include <vector>

#include "platform/Object.h"
#include "platform/scene2d/Sprite.h"

namespace platform {

class PolygonCollider2D;

// A polygon outline that knows how far its farthest point lies from the origin. It reads like
// a const std::vector<Vec2>; every change goes through assignment, so the radius can never
// disagree with the points.
class PolygonOutline {
 public:
  PolygonOutline() = default;
  PolygonOutline(std::vector<Vec2> pts) : mPoints(std::move(pts)) { Measure(); }  // NOLINT: implicit on purpose
  PolygonOutline(std::initializer_list<Vec2> pts) : mPoints(pts) { Measure(); }
  // A copy has no collider of its own yet; assigning one outline to another is a change.
  PolygonOutline(const PolygonOutline& o) : mPoints(o.mPoints), mRadius(o.mRadius) {}
  PolygonOutline& operator=(const PolygonOutline& o) {
    mPoints = o.mPoints;
    Measure();
    return *this;
  }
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
  friend class PolygonCollider2D;
  void Measure();  // and tells the collider that holds this outline
  std::vector<Vec2> mPoints;
  float mRadius = 0;
  PolygonCollider2D* mOwner = nullptr;
};

// The enabled colliders of one world (World::Extension), each with a box in world units that
// holds every point its exact test could accept. A box is worked out again only after its
// collider's pose or outline changed, so a tap tests a few boxes' worth of polygons and per-
// frame work does not grow with the number of colliders when nothing moves.
class ColliderIndex {
 public:
  ColliderIndex() = default;
  ColliderIndex(const ColliderIndex&) = delete;
  ColliderIndex& operator=(const ColliderIndex&) = delete;
  ~ColliderIndex();

  void Add(PolygonCollider2D* c);
  void Remove(PolygonCollider2D* c);
  size_t size() const { return mEntries.size(); }

  // The colliders whose box holds the world point (out-of-date boxes brought up to date
  // first), in no particular order. The list is reused by the next call.
  const std::vector<PolygonCollider2D*>& Candidates(Vec2 worldPoint);

 private:
  friend class PolygonCollider2D;
  struct Entry {
    float x0, y0, x1, y1;
    PolygonCollider2D* collider;
    bool stale;
  };
  void Refresh(Entry& e);
  std::vector<Entry> mEntries;
  std::vector<PolygonCollider2D*> mCandidates;
};

class PolygonCollider2D : public ComponentT<PolygonCollider2D> {
 public:
  PolygonCollider2D();
  PolygonCollider2D(const PolygonCollider2D& o);
  ~PolygonCollider2D() override;

  // Outline in local units (before scale and rotation). When empty, the rectangle of the
  // sprite drawn by a SpriteRenderer on the same object is used.
  PolygonOutline points;
  // Shift of the outline in local units.
  Vec2 Offset() const { return mOffset; }
  void SetOffset(Vec2 o);

  // The outline actually tested: points, or the sprite rectangle when there are none.
  std::vector<Vec2> EffectivePoints() const;

  // A second area that counts as the collider's own (local units, the frame of `points`,
  // offset applied): the hit area grown for a player who asks for larger tap targets. Empty
  // = none. Point tests and bounds take it in; set it only when it changes.
  const PolygonOutline& Reach() const { return mReach; }
  void SetReach(std::vector<Vec2> localPoints) { mReach = std::move(localPoints); }  // the index hears of it
  void ClearReach() {
    if (!mReach.empty()) mReach = std::vector<Vec2>{};
  }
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
  void OnPoseChanged() override { ShapeChanged(); }

 private:
  friend class ColliderIndex;
  friend class PolygonOutline;
  void ShapeChanged();
  Vec2 mOffset;
  ColliderIndex* mIndex = nullptr;  // the index that lists this collider, while enabled
  size_t mSlot = 0;
  PolygonOutline mReach;  // a copy starts without one: the reach belongs to whoever grew it
};

// Even-odd point-in-polygon test in one plane.
bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly);
bool PointInPolygon(Vec2 p, const Vec2* poly, size_t count);

}  // namespace platform

/*
 * Turns anchors, pivot, size delta and the parent's size into an element's size and its object's
 * local position. Queries first walk from the topmost ancestor down to the element, so that
 * positions are current when corners or hits are computed. Setters do the same walk, then change
 * their fields and place the element and its subtree again. Even const queries write the mutable
 * anchored position and last written position, which is how direct moves of the object are
 * noticed.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Canvas.h"

namespace platform {

// Looks at the direct parent only: an object without a RectTransform in between ends the chain,
// and the element below it is laid out as if it had no parent.
RectTransform* RectTransform::ParentRect() const {
  GameObject* p = gameObject() ? gameObject()->Parent() : nullptr;
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::OwnSize(const RectTransform* parent, Vec2 parentSize) const {
  if (mDrivenSize) return *mDrivenSize;
  if (!parent) return mSizeDelta;
  // With anchors 0 and 1 in a parent 200 wide, a size delta of -20 gives 180. Equal anchors span
  // nothing, so the size is the delta itself.
  return (mAnchorMax - mAnchorMin) * parentSize + mSizeDelta;
}

Vec2 RectTransform::Size() const {
  if (mDrivenSize) return *mDrivenSize;
  // Sizes depend only on the chain above: walk it once, top-down.
  const RectTransform* chain[32];
  int n = 0;
  for (const RectTransform* cur = this; cur && n < 32; cur = cur->ParentRect()) {
    chain[n++] = cur;
    // A driven size does not depend on anything above it, so the walk can stop here.
    if (cur->mDrivenSize) break;
  }
  const RectTransform* top = chain[n - 1];
  const RectTransform* above = top->mDrivenSize ? nullptr : top->ParentRect();
  Vec2 size = above ? above->Size() : Vec2{};  // only for chains deeper than 32
  for (int i = n - 1; i >= 0; --i) {
    size = chain[i]->OwnSize(i == n - 1 ? above : chain[i + 1], size);
  }
  return size;
}

Rect RectTransform::rect() const {
  Vec2 s = Size();
  return {-mPivot.x * s.x, -mPivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::SyncWith(const RectTransform* p, Vec2 ps) const {
  GameObject* o = gameObject();
  Vec2 size = OwnSize(p, ps);
  // A driven rectangle reports its size, but its object's position is left alone.
  if (!o || mDrivenSize) return size;
  Vec2 ref{0, 0};
  if (p) {
    Vec2 pmin = -(p->mPivot * ps);
    Vec2 amin = pmin + mAnchorMin * ps;
    Vec2 amax = pmin + mAnchorMax * ps;
    // The reference point lies between the anchors at the pivot's fraction. In a parent 200 wide
    // with pivot 0.5, pmin is -100; both anchors at 1 give ref 100, so an anchored position of -10
    // puts the object at 90.
    ref = amin + (amax - amin) * mPivot;
  }
  Vec2 local = o->LocalPosition().xy();
  // Someone moved the object directly since we last placed it: keep that placement.
  if (mWritten && !(local == mLastWritten)) mAnchoredPosition = local - ref;
  Vec2 want = ref + mAnchoredPosition;
  o->SetLocalPosition({want.x, want.y, o->LocalPosition().z});
  // Remember exactly what was written: the comparison above has no tolerance, and any difference
  // counts as a direct move. If 90 was written, ref is 100 and the object now stands at 70, the
  // anchored position becomes -30.
  mLastWritten = want;
  mWritten = true;
  return size;
}

// Needs a game object, because the top of the chain uses it unchecked; callers test for it first.
void RectTransform::SyncChain() const {
  // This element and its RectTransform ancestors, placed top-down in one walk.
  std::vector<const RectTransform*> chain;
  chain.reserve(16);
  for (const RectTransform* cur = this; cur; cur = cur->ParentRect()) chain.push_back(cur);
  // The top of the chain may be a root canvas: let it size and place itself first.
  const RectTransform* top = chain.back();
  if (auto* c = top->gameObject()->GetComponent<Canvas>(); c && c->IsRootCanvas()) c->UpdateTransform();
  Vec2 size{};
  const RectTransform* parent = nullptr;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    size = (*it)->SyncWith(parent, size);
    parent = *it;
  }
}

void RectTransform::SyncSubtreeWith(const RectTransform* parent, Vec2 parentSize) {
  Vec2 size = SyncWith(parent, parentSize);
  // The size is handed down, so children need not walk up again. A child without a RectTransform
  // ends its branch.
  for (auto& ch : gameObject()->Children())
    if (auto* rt = ch->GetComponent<RectTransform>()) rt->SyncSubtreeWith(this, size);
}

void RectTransform::SyncSubtree() {
  if (!gameObject()) return;
  RectTransform* p = ParentRect();
  SyncSubtreeWith(p, p ? p->Size() : Vec2{});
}

void RectTransform::Refresh() {
  if (!gameObject()) return;
  // Ancestors go first: a root canvas may size itself here, and the subtree pass then starts from
  // the parent's current size.
  SyncChain();
  SyncSubtree();
}

void RectTransform::Awake() { Refresh(); }

Vec2 RectTransform::anchoredPosition() const {
  // A direct move is only noticed during a sync, so the stored value may be stale before it.
  if (gameObject()) SyncChain();
  return mAnchoredPosition;
}

void RectTransform::SetAnchorMin(Vec2 v) {
  if (gameObject()) SyncChain();  // take over any direct move before the anchors change
  mAnchorMin = v;
  Refresh();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  if (gameObject()) SyncChain();
  mAnchorMax = v;
  Refresh();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  // Both anchors change before a single refresh, so the subtree is never placed with only one of
  // them updated.
  if (gameObject()) SyncChain();
  mAnchorMin = min;
  mAnchorMax = max;
  Refresh();
}
void RectTransform::SetPivot(Vec2 v) {
  if (gameObject()) SyncChain();
  // The anchored position stays, so the rectangle shifts around it: with equal anchors and width
  // 100, going from pivot 0.5 to 0 moves it 50 to the right.
  mPivot = v;
  Refresh();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  // Absorb a pending direct move now; otherwise the refresh would find it and replace the new
  // value with the moved place.
  if (gameObject()) SyncChain();
  mAnchoredPosition = v;
  Refresh();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  if (gameObject()) SyncChain();
  mSizeDelta = v;
  Refresh();
}

void RectTransform::SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta) {
  if (!gameObject()) return;
  SyncChain();
  bool same = mAnchorMin == anchorMin && mAnchorMax == anchorMax && mAnchoredPosition == anchoredPosition &&
              mSizeDelta == sizeDelta;
  mAnchorMin = anchorMin;
  mAnchorMax = anchorMax;
  mAnchoredPosition = anchoredPosition;
  mSizeDelta = sizeDelta;
  // With equal values the sync above has already placed this element, so the walk over the subtree
  // is saved.
  if (!same) Refresh();
}

// For anchored position 10, size delta 100 and pivot 0.5 the offsets are -40 and 60.
Vec2 RectTransform::offsetMin() const { return anchoredPosition() - mSizeDelta * mPivot; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + mSizeDelta * (Vec2{1, 1} - mPivot); }

// Moves the lower-left corner and keeps the upper-right one. From offsets -40 and 60 with pivot
// 0.5, setting -20 gives off 20, size delta 80 and anchored position 20, so the other offset is
// still 60.
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 off = v - offsetMin();
  Vec2 sd = mSizeDelta - off;
  Vec2 ap = anchoredPosition() + off * (Vec2{1, 1} - mPivot);
  // Written directly, since the refresh in SetAnchoredPosition covers the size as well.
  mSizeDelta = sd;
  SetAnchoredPosition(ap);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 off = v - offsetMax();
  Vec2 sd = mSizeDelta + off;
  Vec2 ap = anchoredPosition() + off * mPivot;
  mSizeDelta = sd;
  SetAnchoredPosition(ap);
}

// The anchors' span is subtracted from the wanted size: in a parent 200 wide with anchors 0 and
// 0.5, a size of 150 needs a delta of 50.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  RectTransform* p = ParentRect();
  Vec2 ps = p ? p->Size() : Vec2{0, 0};
  Vec2 sd = mSizeDelta;
  if (axis == RectAxis::Horizontal)
    sd.x = size - ps.x * (mAnchorMax.x - mAnchorMin.x);
  else
    sd.y = size - ps.y * (mAnchorMax.y - mAnchorMin.y);
  SetSizeDelta(sd);
}

void RectTransform::StretchToParent() {
  if (gameObject()) SyncChain();
  mAnchorMin = {0, 0};
  mAnchorMax = {1, 1};
  mSizeDelta = {0, 0};
  mAnchoredPosition = {0, 0};
  Refresh();
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  if (!gameObject()) {
    for (int i = 0; i < 4; ++i) out[i] = {};
    return;
  }
  SyncChain();
  Rect r = rect();
  Vec2 local[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  for (int i = 0; i < 4; ++i) out[i] = gameObject()->TransformPoint(local[i]);
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
  GetWorldCorners(out);
  Canvas* c = RootCanvas();
  // Without a canvas the corners stay in world coordinates.
  if (!c) return;
  for (int i = 0; i < 4; ++i) out[i] = c->WorldToScreen(out[i]);
}

namespace {
// Checks all four corners, since after a rotation or a flip any of them can be the outermost.
Rect Box(const Vec2 c[4]) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

Rect RectTransform::ScreenRect() const {
  Vec2 c[4];
  GetScreenCorners(c);
  return Box(c);
}

Rect RectTransform::CanvasRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  Canvas* canvas = RootCanvas();
  if (!canvas) return Box(c);
  Vec2 half = canvas->Size() * 0.5f;
  // Moves the origin from the canvas's centre to its corner: on an 800 by 600 canvas, (-400, -300)
  // becomes (0, 0).
  for (auto& p : c) p = canvas->gameObject()->InverseTransformPoint(p) + half;
  return Box(c);
}

bool RectTransform::ScreenPointToWorldPoint(Vec2 screen, Vec2& world) const {
  Canvas* c = RootCanvas();
  if (!c) return false;
  // The canvas transform must be current before a point is converted through it.
  c->UpdateTransform();
  world = c->ScreenToWorld(screen);
  return std::isfinite(world.x) && std::isfinite(world.y);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
  Vec2 world;
  if (!gameObject() || !ScreenPointToWorldPoint(screen, world)) return false;
  SyncChain();
  Vec2 s = gameObject()->LossyScale();
  // A scale near zero on either axis cannot be inverted, so there is no local point to give.
  if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
  local = gameObject()->InverseTransformPoint(world);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 world;
  if (!gameObject() || !ScreenPointToWorldPoint(screen, world)) return false;
  SyncChain();
  return ContainsWorldPoint(world);
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  if (!gameObject()) return false;
  Vec2 sc = gameObject()->LossyScale();
  if (std::fabs(sc.x) < 1e-12f || std::fabs(sc.y) < 1e-12f) return false;
  Vec2 local = gameObject()->InverseTransformPoint(world);
  Rect r = rect();
  // Inclusive on every edge, so that two touching elements leave no gap; flipped sizes count too.
  float x0 = std::min(r.x, r.xMax()), x1 = std::max(r.x, r.xMax());
  float y0 = std::min(r.y, r.yMax()), y1 = std::max(r.y, r.yMax());
  return local.x >= x0 && local.x <= x1 && local.y >= y0 && local.y <= y1;
}

Canvas* RectTransform::GetCanvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

Canvas* RectTransform::RootCanvas() const {
  Canvas* c = GetCanvas();
  return c ? c->RootCanvas() : nullptr;
}

GameObject* CreateUIObject(World& world, GameObject* parent, std::string name) {
  // The object gets its parent before the RectTransform is added, so the component can find the
  // parent's rectangle from the start.
  GameObject* o = world.CreateObject(std::move(name), parent);
  o->AddComponent<RectTransform>();
  return o;
}

}  // namespace platform

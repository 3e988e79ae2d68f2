/*
 * Covers the canvas with a dimmed colour except over chosen rectangles, and blocks presses on the
 * covered area. The targets are held by handle; readHoles turns the live ones into screen
 * rectangles, in SetTargets and Show and again in each LateUpdate while refreshing is on. Drawing
 * and hit testing both work from that stored list, so they agree on where the openings are. The
 * latest mask to wake is kept in a static handle, which Current and IsShowing read.
 */
#include "platform/ui/GuideMask.h"

#include <algorithm>

#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
Handle<GuideMask> sCurrent;
const StaticState::Registration kReset{"GuideMask", &GuideMask::ResetStatics};

// Rectangles that miss each other or only touch give an empty result; DimmedRects relies on its
// zero width to drop them.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

Color GuideMask::MaskColor{0, 0, 0, 0.5f};

void GuideMask::ResetStatics() {
  sCurrent.Reset();
  MaskColor = {0, 0, 0, 0.5f};
}

GuideMask* GuideMask::Current() { return sCurrent.Get(); }

bool GuideMask::IsShowing() {
  GuideMask* m = sCurrent.Get();
  return m && m->mShowing && m->IsActiveAndEnabled();
}

void GuideMask::Awake() {
  Graphic::Awake();
  sCurrent = MakeHandle(this);
}

void GuideMask::OnDestroy() {
  // An older mask being destroyed must not clear the entry of a newer one that woke after it.
  if (sCurrent.Get() == this) sCurrent.Reset();
}

void GuideMask::RemapReferences(const CloneMap& m) {
  m.Remap(mTargets);
  m.Remap(mContent);
}

void GuideMask::SetTargets(std::vector<RectTransform*> targets) {
  mTargets.clear();
  for (auto* t : targets)
    if (t) mTargets.push_back(MakeHandle(t));
  readHoles();
}

void GuideMask::SetContent(std::vector<GameObject*> content) {
  // Content that is no longer listed goes away with the old list.
  for (auto& h : mContent)
    if (auto* o = h.Get(); o && std::find(content.begin(), content.end(), o) == content.end()) o->SetActive(false);
  mContent.clear();
  for (auto* o : content)
    if (o) {
      mContent.push_back(MakeHandle(o));
      // New content takes the mask's present state, so a list set before Show stays off until
      // then.
      o->SetActive(mShowing);
    }
}

void GuideMask::Show(bool refresh) {
  mRefresh = refresh;
  mShowing = true;
  if (gameObject()) gameObject()->SetActive(true);
  for (auto& h : mContent)
    if (auto* o = h.Get()) o->SetActive(true);
  readHoles();
}

void GuideMask::Hide() {
  mShowing = false;
  for (auto& h : mContent)
    if (auto* o = h.Get()) o->SetActive(false);
  if (gameObject()) gameObject()->SetActive(false);
}

void GuideMask::LateUpdate() {
  if (mShowing && mRefresh) readHoles();
}

void GuideMask::readHoles() {
  mHoles.clear();
  // A target that has gone leaves no hole (the mask then covers its place).
  for (auto& h : mTargets)
    if (auto* rt = h.Get(); rt && rt->gameObject()->ActiveInHierarchy()) {
      const Rect r = rt->ScreenRect();
      if (r.w > 0 && r.h > 0) mHoles.push_back(r);
    }
}

Rect GuideMask::canvasRect() const {
  auto* rt = rectTransform();
  return rt ? rt->ScreenRect() : Rect{};
}

std::vector<Rect> GuideMask::DimmedRects() const {
  // Bands between the holes' top and bottom edges; in each band, the runs between the holes
  // that cross it.
  const Rect area = canvasRect();
  std::vector<Rect> holes;
  for (const Rect& h : mHoles)
    if (Rect c = Intersect(h, area); c.w > 0) holes.push_back(c);
  // A hole at x 20..40, y 30..60 in a 100 by 100 canvas gives the edges 0, 30, 60, 100: two
  // full-width bands and a middle one split into x 0..20 and 40..100.
  std::vector<float> ys{area.y, area.yMax()};
  for (const Rect& h : holes) {
    ys.push_back(h.y);
    ys.push_back(h.yMax());
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Rect> out;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const float y0 = ys[i], y1 = ys[i + 1];
    if (y1 <= y0) continue;
    // No hole edge lies inside a band, so its middle tells whether a hole crosses the whole of it.
    const float mid = (y0 + y1) * 0.5f;
    std::vector<std::pair<float, float>> cuts;
    for (const Rect& h : holes)
      if (mid > h.y && mid < h.yMax()) cuts.emplace_back(h.x, h.xMax());
    std::sort(cuts.begin(), cuts.end());
    float x = area.x;
    for (auto [c0, c1] : cuts) {
      if (c0 > x) out.push_back({x, y0, c0 - x, y1 - y0});
      // The maximum keeps overlapping holes right: after a cut of 10..50, one of 20..30 leaves x
      // at 50 instead of moving it back.
      x = std::max(x, c1);
    }
    if (area.xMax() > x) out.push_back({x, y0, area.xMax() - x, y1 - y0});
  }
  return out;
}

void GuideMask::Draw(Renderer& r, Canvas& canvas, float groupAlpha) {
  (void)canvas;
  if (!mShowing) return;
  Color c = MaskColor;
  c.a *= groupAlpha * color.a;
  if (c.a <= 0) return;
  for (const Rect& d : DimmedRects()) r.FillRect({d.x, r.ToDrawY(d.yMax()), d.w, d.h}, c);
}

bool GuideMask::RaycastHit(Vec2 screen) const {
  if (!mShowing || !canvasRect().Contains(screen)) return false;
  return std::none_of(mHoles.begin(), mHoles.end(), [&](const Rect& h) { return h.Contains(screen); });
}

bool GuideMask::RaycastHitWorld(Vec2 world) const {
  auto* rt = rectTransform();
  Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
  // The holes are in screen pixels, so the world point is converted before the test.
  return RaycastHit(canvas ? canvas->WorldToScreen(world) : world);
}

}  // namespace platform

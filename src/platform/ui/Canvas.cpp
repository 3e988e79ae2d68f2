/*
 * Sizes, draws and hit-tests a tree of UI elements as one layer. Render and RaycastTop both
 * refresh the layout, then walk down from the canvas object, parents before children and earlier
 * siblings first. Group and clip state goes down by value, so a change at one node reaches its
 * subtree but not its siblings. EffectiveCamera decides whether the camera's rectangle or the
 * renderer's is filled. Nested canvases pass layout to the outermost one and neither draw nor take
 * raycasts themselves.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
// With no clip so far the result is b alone. Rectangles that don't meet give zero size, not a
// negative one: x spans 0..10 and 20..30 give x0 = 20, x1 = 10 and width 0.
std::optional<Rect> Intersect(std::optional<Rect> a, Rect b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}
bool Inside(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax(); }
}  // namespace

Camera* Canvas::EffectiveCamera() const {
  if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
  Camera* c = worldCamera.Get();
  return c && c->gameObject() && c->gameObject()->world() ? c : nullptr;
}

Vec2 Canvas::ScreenPixels() const {
  Rect p = PixelRect();
  return {p.w, p.h};
}

Rect Canvas::PixelRect() const {
  if (Camera* c = EffectiveCamera()) return c->PixelRect();
  if (!gameObject() || !gameObject()->world()) return {};
  Renderer& r = gameObject()->world()->app().renderer();
  return {0, 0, static_cast<float>(r.Width()), static_cast<float>(r.Height())};
}

float Canvas::ScaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize)
    return std::isfinite(constantScaleFactor) && constantScaleFactor > 0 ? constantScaleFactor : 1.f;
  Vec2 px = ScreenPixels();
  // Keeps log2 away from zero and negative input; the negated comparisons also catch a NaN
  // reference.
  if (px.x <= 0 || px.y <= 0 || !(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1.f;
  float m = Clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.f);
  // Blending logarithms lets opposite changes cancel: for 800x600 shown at 1600x300 with match
  // 0.5, lw = 1 and lh = -1 blend to 0, giving scale 1.
  float lw = std::log2(px.x / referenceResolution.x), lh = std::log2(px.y / referenceResolution.y);
  float s = std::exp2(Lerp(lw, lh, m));
  return std::isfinite(s) && s > 0 ? s : 1.f;
}

Vec2 Canvas::Size() const {
  if (!IsRootCanvas()) {
    auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
    return rt ? rt->Size() : Vec2{};
  }
  return ScreenPixels() / ScaleFactor();
}

bool Canvas::IsRootCanvas() const {
  if (!gameObject()) return false;
  for (GameObject* p = gameObject()->Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

// Keeps climbing after a match, so the outermost canvas wins, not the nearest.
Canvas* Canvas::RootCanvas() {
  Canvas* root = this;
  if (!gameObject()) return root;
  for (GameObject* p = gameObject()->Parent(); p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

Vec2 Canvas::WorldToScreen(Vec2 world) const {
  if (Camera* c = EffectiveCamera()) return c->WorldToScreenPoint(Vec3(world)).xy();
  return world;  // overlay: the root is placed so that world coordinates are screen pixels
}

Vec2 Canvas::ScreenToWorld(Vec2 screen) const {
  if (Camera* c = EffectiveCamera()) return c->ScreenToWorldPoint(Vec3(screen)).xy();
  return screen;
}

void Canvas::UpdateTransform() {
  if (!gameObject() || !IsRootCanvas()) return;
  GameObject* o = gameObject();
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) rt = o->AddComponent<RectTransform>();
  float sf = ScaleFactor();
  Rect px = PixelRect();
  rt->mDrivenSize = Vec2{px.w, px.h} / sf;
  rt->mPivot = {0.5f, 0.5f};
  rt->mAnchorMin = rt->mAnchorMax = {0, 0};
  // Parent scale is divided out below so that an ancestor's scale doesn't change the canvas's size
  // on screen; a factor near zero is left out.
  Vec2 parentScale = o->Parent() ? o->Parent()->LossyScale() : Vec2{1, 1};
  auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
  if (Camera* c = EffectiveCamera()) {
    Vec3 cp = c->gameObject()->Position();
    // World units per canvas unit: the camera's visible height over the canvas height. With
    // orthographicSize 5, 600 pixels and sf 1 it is 10 / 600, about 0.0167.
    float unitsPerCanvasUnit = px.h > 0 ? 2 * c->orthographicSize / (px.h / sf) : 1.f;
    o->SetPosition({cp.x, cp.y, cp.z + planeDistance});
    o->SetRotation(c->gameObject()->Rotation());
    o->SetLocalScale({safeDiv(unitsPerCanvasUnit, parentScale.x), safeDiv(unitsPerCanvasUnit, parentScale.y)});
  } else {
    Vec3 cur = o->Position();
    // The pivot is central, so an 800x600 window puts the root at (400, 300) and its lower left
    // corner at pixel (0, 0).
    o->SetPosition({px.x + px.w * 0.5f, px.y + px.h * 0.5f, cur.z});
    o->SetRotation(0);
    o->SetLocalScale({safeDiv(sf, parentScale.x), safeDiv(sf, parentScale.y)});
  }
}

void Canvas::UpdateLayout() {
  if (!gameObject()) return;
  if (!IsRootCanvas()) {
    if (Canvas* root = RootCanvas(); root != this) root->UpdateLayout();
    return;
  }
  // The root needs its current size and scale before the elements below are laid out against it.
  UpdateTransform();
  RunLayout(gameObject());
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->SyncSubtree();
}

bool Canvas::AcceptsRaycasts() const {
  if (!IsActiveAndEnabled() || !IsRootCanvas()) return false;
  auto* gr = gameObject()->GetComponent<GraphicRaycaster>();
  return gr && gr->IsEnabled();
}

namespace {
// One pass over an object's components: its groups, masks and graphics (enabled ones).
struct NodeParts {
  // Only the first groupCount and graphicCount entries are set; the rest are uninitialised.
  CanvasGroup* groups[4];
  int groupCount = 0;
  bool masked = false;
  Graphic* graphics[4];
  int graphicCount = 0;
};

void CollectParts(GameObject* o, NodeParts& n) {
  for (auto& up : o->Components()) {
    Component* c = up.get();
    if (!c->IsEnabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      if (n.graphicCount < 4) n.graphics[n.graphicCount++] = g;
    } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
      if (n.groupCount < 4) n.groups[n.groupCount++] = cg;
    } else if (dynamic_cast<RectMask2D*>(c)) {
      n.masked = true;
    }
  }
}

// Visits nodes in drawing order and overwrites top on each hit, so the last hit is the one drawn
// above the others. A node that doesn't block still passes the walk on, because a group further
// down with ignoreParentGroups can turn blocking back on.
void RayNode(GameObject* o, bool blocks, std::optional<Rect> clip, Vec2 screen, Vec2 world, Graphic*& top) {
  if (!o->ActiveSelf()) return;
  NodeParts n;
  CollectParts(o, n);
  for (int i = 0; i < n.groupCount; ++i) {
    CanvasGroup* g = n.groups[i];
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : (blocks && g->blocksRaycasts);
  }
  if (n.masked)
    if (auto* rt = o->GetComponent<RectTransform>()) clip = Intersect(clip, rt->ScreenRect());
  if (clip && !Inside(*clip, screen)) return;  // everything below is clipped away here
  if (blocks)
    for (int i = 0; i < n.graphicCount; ++i)
      if (n.graphics[i]->raycastTarget && n.graphics[i]->RaycastHitWorld(world)) top = n.graphics[i];
  for (size_t i = 0; i < o->ChildCount(); ++i) RayNode(o->Child(i), blocks, clip, screen, world, top);
}
}  // namespace

Graphic* Canvas::RaycastTop(Vec2 screen) {
  if (!AcceptsRaycasts()) return nullptr;
  UpdateLayout();
  std::optional<Rect> clip;
  if (EffectiveCamera()) clip = PixelRect();
  Graphic* top = nullptr;
  RayNode(gameObject(), true, clip, screen, ScreenToWorld(screen), top);
  return top;
}

int Canvas::RenderOrder() const {
  if (Camera* c = EffectiveCamera())
    return c->RenderOrder() + render_order::kCanvasOverCamera + render_order::ClampSorting(sortingOrder);
  return render_order::kOverlayBase + render_order::ClampSorting(sortingOrder);
}

namespace {
// Shared by the whole walk. clipSet and clipApplied mirror the last clip sent to the renderer, so
// ApplyClip can skip repeats.
struct DrawState {
  Renderer& r;
  Canvas& canvas;
  int drawn = 0;
  bool clipSet = false;
  Rect clipApplied{};
};

void ApplyClip(DrawState& s, const std::optional<Rect>& clip) {
  if (!clip) {
    if (s.clipSet) s.r.SetClip(std::nullopt);
    s.clipSet = false;
    return;
  }
  // The upper edge, yMax with y up, becomes the starting y of the y-down rectangle; width and
  // height carry over.
  Rect yDown{clip->x, s.r.ToDrawY(clip->yMax()), clip->w, clip->h};
  if (s.clipSet && s.clipApplied == yDown) return;
  s.r.SetClip(yDown);
  s.clipSet = true;
  s.clipApplied = yDown;
}

void DrawNode(DrawState& s, GameObject* o, float alpha, std::optional<Rect> clip) {
  if (!o->ActiveSelf()) return;
  NodeParts n;
  CollectParts(o, n);
  for (int i = 0; i < n.groupCount; ++i) {
    CanvasGroup* g = n.groups[i];
    // Parent 0.5 with own 0.5 gives 0.25, or 0.5 when the parents are ignored.
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  }
  if (n.masked)
    if (auto* rt = o->GetComponent<RectTransform>()) clip = Intersect(clip, rt->ScreenRect());
  if (clip && (clip->w <= 0 || clip->h <= 0)) return;
  for (int i = 0; i < n.graphicCount; ++i) {
    // Skips this graphic but not the children, whose own group may ignore the zero alpha.
    if (alpha <= 0) continue;
    ApplyClip(s, clip);
    n.graphics[i]->Draw(s.r, s.canvas, alpha);
    ++s.drawn;
  }
  for (size_t i = 0; i < o->ChildCount(); ++i) DrawNode(s, o->Child(i), alpha, clip);
}
}  // namespace

void Canvas::Render(Renderer& r) {
  // Reset before the early return, so a canvas that doesn't draw reports 0.
  mLastDrawn = 0;
  if (!IsActiveAndEnabled() || !IsRootCanvas()) return;
  UpdateLayout();
  DrawState s{r, *this};
  std::optional<Rect> clip;
  if (EffectiveCamera()) clip = PixelRect();
  DrawNode(s, gameObject(), 1.f, clip);
  // Without this the last mask's clip would stay set on the renderer after the canvas is done.
  if (s.clipSet) r.SetClip(std::nullopt);
  mLastDrawn = s.drawn;
}

// Adds just what is absent, so the components CreateCanvas puts on before the canvas are not
// doubled.
void Canvas::Awake() {
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
  if (!gameObject()->GetComponent<GraphicRaycaster>()) gameObject()->AddComponent<GraphicRaycaster>();
}

void Canvas::OnEnable() {
  // Every canvas registers; only root canvases draw (a canvas may be moved in or out of another).
  app().AddRenderLayer(this);
  mRegistered = true;
  UpdateLayout();
}

void Canvas::OnDisable() {
  if (mRegistered) app().RemoveRenderLayer(this);
  mRegistered = false;
}

void Canvas::LateUpdate() {}

Canvas* CreateCanvas(World& world, std::string name, Vec2 referenceResolution, float matchWidthOrHeight,
                     int sortingOrder, GameObject* parent) {
  GameObject* o = world.CreateObject(std::move(name), parent);
  o->AddComponent<RectTransform>();
  o->AddComponent<GraphicRaycaster>();
  auto* c = o->AddComponent<Canvas>();
  c->referenceResolution = referenceResolution;
  c->matchWidthOrHeight = matchWidthOrHeight;
  c->sortingOrder = sortingOrder;
  // The scale depends on the fields just assigned; a layout run before that would have used their
  // defaults.
  c->UpdateLayout();
  return c;
}

}  // namespace platform

/*
 * Shows one guide panel at a time over a mask and keeps it aligned with what it points at. Showing
 * a panel sets its target, the mask and the canvas order, then starts its animations; from then on
 * its per-frame update re-places the content. The marker follows the tutorial item's screen
 * rectangle, which the Get panel also uses, with a margin, as its area. Hiding the marker, closing
 * a panel or hiding the guide all lead to the same routine, which puts every panel and the mask
 * away.
 */
#include "tutorial/GuideUI.h"

#include <algorithm>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"

namespace korvix::tutorial {

using platform::Rect;
using platform::Vec2;
using platform::Vec3;

platform::Handle<GuideUI> GuideUI::inst;

namespace {
const platform::StaticState::Registration kReset{"GuideUI", &GuideUI::ResetStatics};

// Lays `rt` (a child of a rectangle that covers its whole canvas, anchored at its bottom-left
// corner) over a rectangle given in screen pixels.
void PlaceOverScreenRect(platform::RectTransform* rt, Rect screen) {
  // Converts pixels to canvas units. At scale 2 with the canvas at the origin, a rectangle at
  // (100, 40) of 60 by 20 has its centre at (130, 50), giving position (65, 25) and size (30, 10).
  // The position is the centre, so the element needs a middle pivot.
  if (!rt) return;
  platform::Canvas* canvas = rt->RootCanvas();
  const float sf = canvas ? std::max(canvas->ScaleFactor(), 1e-3f) : 1.f;
  const Rect px = canvas ? canvas->PixelRect() : Rect{};
  rt->SetLayout({0, 0}, {0, 0}, (screen.Center() - Vec2{px.x, px.y}) / sf, Vec2{screen.w, screen.h} / sf);
}
}  // namespace

// --- TutorHand ----------------------------------------------------------------------------------

std::optional<Rect> TutorHand::ItemScreenRect() {
  HOGameHiddenItem* item = HOGameSceneManager::TutorialItem.Get();
  platform::Camera* cam = HOGameSceneManager::HogCamera.Get();
  if (!item || !cam) return std::nullopt;
  // The box starts inside out, so the first projected point sets both corners.
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  auto add = [&](Vec3 world) {
    const Vec3 s = cam->WorldToScreenPoint(world);
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
  };
  if (auto* col = item->gameObject()->GetComponent<platform::PolygonCollider2D>()) {
    // Two opposite corners are enough here, as min and max sort them whichever way the projection
    // turns them.
    const Rect b = col->Bounds();
    add({b.x, b.y, 0});
    add({b.xMax(), b.yMax(), 0});
  } else {
    // An item without a hit area: a finger's breadth around its centre.
    const Vec3 c = item->CenteredWorldPos();
    // The breadth is in screen pixels: a centre at (500, 300) gives 460 to 540 across and 260 to
    // 340 up.
    add(c);
    lo = lo - Vec2{40, 40};
    hi = hi + Vec2{40, 40};
  }
  // A NaN from the projection loses every min and max comparison and leaves the box inside out;
  // such a box is rejected here.
  if (!(hi.x >= lo.x && hi.y >= lo.y)) return std::nullopt;
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void TutorHand::ShowAnim() {
  platform::Log::Info("ShowAnim:" + gameObject()->Name());
  mFollowing = true;
  gameObject()->SetActive(true);
  // Placed at once, so the marker is not seen at its old position before the next LateUpdate.
  place();
}

void TutorHand::Hide() {
  mFollowing = false;
  gameObject()->SetActive(false);
  if (GuideUI::inst) GuideUI::inst->HideGuide();
}

// Runs after the frame's Update calls, so camera movement made there is already included.
void TutorHand::LateUpdate() {
  if (mFollowing) place();
}

void TutorHand::place() {
  // With no tutorial item (or no scene camera) the marker stays where it was.
  if (auto r = ItemScreenRect()) PlaceOverScreenRect(gameObject()->GetComponent<platform::RectTransform>(), *r);
}

// --- GuidePanel ---------------------------------------------------------------------------------

void GuidePanel::RemapReferences(const platform::CloneMap& m) {
  // After cloning, each handle must point to the copy's own object; a new handle field needs a
  // line here too.
  m.Remap(guide);
  m.Remap(area);
  m.Remap(tutorHand);
  m.Remap(target);
  m.Remap(bubble);
}

void GuidePanel::killAnims() {
  // Looping tweens do not end by themselves, so dropping the handles without killing them would
  // leave them running.
  for (auto& t : mAnims) t.Kill();
  mAnims.clear();
}

bool GuidePanel::Animating() const {
  return std::any_of(mAnims.begin(), mAnims.end(), [](const platform::Tween& t) { return t.IsActive(); });
}

void GuidePanel::OnShown() {
  mShown = true;
  killAnims();
  // The area is sized before the content is placed, because the content is laid over the target,
  // which for this panel is normally that area.
  if (kind == Kind::Get) followMarker();
  placeContent();
  if (animation) mAnims = animation(app().tweens());
}

void GuidePanel::OnHidden() {
  mShown = false;
  killAnims();
}

void GuidePanel::OnDisable() { OnHidden(); }
void GuidePanel::OnDestroy() { killAnims(); }

void GuidePanel::HideGuide() {
  // Taken out first and called last: the guide is fully hidden by then, so the callback can open
  // another panel and set a new callback without either being undone here.
  auto cb = std::move(onHideGuide);
  onHideGuide = nullptr;
  if (GuideUI::inst) GuideUI::inst->HideGuide();
  if (cb) cb();
}

void GuidePanel::followMarker() {
  if (!tutorHand && GuideUI::inst) tutorHand = GuideUI::inst->tutorHand;
  auto* rt = area.Get();
  auto* marker = tutorHand ? tutorHand->gameObject()->GetComponent<platform::RectTransform>() : nullptr;
  if (!rt || !marker) return;
  // The item's place on screen grown by a margin: the finger has room, and a small item is
  // not lost in a pin hole. Kept every frame, as the view may still move.
  const auto item = TutorHand::ItemScreenRect();
  // Without an item the area keeps its last place.
  if (!item) return;
  platform::Canvas* canvas = rt->RootCanvas();
  const float sf = canvas ? canvas->ScaleFactor() : 1.f;
  // The constants are in canvas units and the item is in pixels, so they are scaled up here;
  // PlaceOverScreenRect divides the scale out again.
  const float margin = GuideUI::kGetAreaMargin * sf, least = GuideUI::kGetAreaMinSize * sf;
  Rect r{item->x - margin, item->y - margin, item->w + 2 * margin, item->h + 2 * margin};
  // Widens around the centre. With a least size of 100, a rectangle at x 200 and 60 wide has its
  // centre at 230 and becomes x 180, width 100. The next line does the same for the height.
  if (r.w < least) r = {r.Center().x - least * 0.5f, r.y, least, r.h};
  if (r.h < least) r = {r.x, r.Center().y - least * 0.5f, r.w, least};
  PlaceOverScreenRect(rt, r);
}

void GuidePanel::placeContent() {
  // Panels that point at something carry their content over it.
  if (kind != Kind::Get && kind != Kind::Level) return;
  auto* content = guide ? guide->GetComponent<platform::RectTransform>() : nullptr;
  if (auto* t = target.Get(); t && content) {
    PlaceOverScreenRect(content, t->ScreenRect());
    placeBubble();
  }
}

void GuidePanel::placeBubble() {
  // Above the target where there is room, else beside it (right, then left); always inside
  // the window.
  auto* b = bubble.Get();
  auto* content = guide ? guide->GetComponent<platform::RectTransform>() : nullptr;
  platform::Canvas* canvas = b ? b->RootCanvas() : nullptr;
  if (!b || !content || !canvas) return;
  constexpr float kGap = 8, kEdge = 8;
  const Vec2 view = canvas->Size();
  // Valid only after PlaceOverScreenRect has run on the content: its position is then the centre
  // measured from the canvas's bottom-left corner, and its size delta is its full size.
  const Vec2 at = content->anchoredPosition(), half = content->sizeDelta() * 0.5f, size = b->sizeDelta();
  float x = 0;
  // In a view 720 high, a 50 high bubble over a target centred at 600 with half height 30 reaches
  // 688, within the limit of 712. With the centre at 640 it would reach 728, so a side is used.
  if (at.y + half.y + kGap + size.y <= view.y - kEdge) {
    b->SetAnchors({0.5f, 1}, {0.5f, 1});
    b->SetPivot({0.5f, 0});
    // Shifts the bubble sideways to stay in view. At width 1280 a 400 wide bubble may be centred
    // from 208 to 1072, so a target at 100 gives a shift of 108. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow, when the bubble is
    // wider than the view.
    x = std::clamp(at.x, kEdge + size.x * 0.5f, std::max(kEdge + size.x * 0.5f, view.x - kEdge - size.x * 0.5f)) - at.x;
    b->SetAnchoredPosition({x, kGap});
  } else if (at.x + half.x + kGap + size.x <= view.x - kEdge) {
    b->SetAnchors({1, 0.5f}, {1, 0.5f});
    b->SetPivot({0, 0.5f});
    b->SetAnchoredPosition({kGap, 0});
  } else {
    b->SetAnchors({0, 0.5f}, {0, 0.5f});
    // With the pivot on its right edge, the bubble extends leftwards from the target.
    b->SetPivot({1, 0.5f});
    b->SetAnchoredPosition({-kGap, 0});
  }
}

void GuidePanel::Update() {
  if (!mShown) return;
  // The content stays over what the panel points at: the start screen's button, the item.
  if (kind == Kind::Get) followMarker();
  placeContent();
  if (kind == Kind::Look) {
    // Any touch closes the look panel.
    for (const auto& t : app().input().Touches())
      if (t.phase == platform::TouchPhase::Began) {
        // Only a touch that begins now counts, so a finger already held down when the panel opens
        // does not close it. The loop stops because the panel is hidden after this call.
        HideGuide();
        return;
      }
  }
}

// --- GuideUI ------------------------------------------------------------------------------------

void GuideUI::ResetStatics() { inst.Reset(); }

// The latest layer to wake takes the slot, hence the identity check in OnDestroy.
void GuideUI::Awake() { inst = platform::MakeHandle(this); }

void GuideUI::OnDestroy() {
  if (inst.Get() == this) inst.Reset();
}

void GuideUI::RemapReferences(const platform::CloneMap& m) {
  m.Remap(levelPanel);
  m.Remap(scalePanel);
  m.Remap(movePanel);
  m.Remap(lookPanel);
  m.Remap(getPanel);
  m.Remap(mask);
  m.Remap(geaphicRaycaster);
  m.Remap(tutorHand);
  m.Remap(canvas);
}

GuidePanel* GuideUI::PanelOf(Panel p) const {
  switch (p) {
    case Panel::Level: return levelPanel.Get();
    case Panel::Scale: return scalePanel.Get();
    case Panel::Move: return movePanel.Get();
    case Panel::Look: return lookPanel.Get();
    case Panel::Get: return getPanel.Get();
  }
  return nullptr;
}

void GuideUI::ShowGuide(GuidePanel* guide, bool state, platform::RectTransform* guideArea,
                        std::function<void()> onHideGuide) {
  if (!guide || !mask) {
    platform::Log::Warn("[GuideUI] a guide panel or the mask is missing: nothing shown");
    return;
  }
  // One panel at a time: another one on screen goes away first (without its callback).
  if (auto* cur = mShown.Get(); cur && cur != guide) {
    // Dropped before hiding, so a replaced panel cannot report itself closed later. Showing the
    // same panel again skips this block and just gets the new callback.
    cur->onHideGuide = nullptr;
    cur->OnHidden();
    cur->gameObject()->SetActive(false);
  }
  guide->gameObject()->SetActive(true);
  guide->onHideGuide = std::move(onHideGuide);
  // A rectangle passed by the caller takes precedence over the panel's own area.
  platform::RectTransform* area = guideArea ? guideArea : guide->area.Get();
  guide->target = platform::MakeHandle(area);
  mask->SetTargets({area});
  mask->SetContent({guide->guide.Get()});
  mask->Show(true);
  // `state` only switches the canvas's raycaster; the panel and mask appear either way.
  if (geaphicRaycaster) geaphicRaycaster->SetEnabled(state);
  if (canvas) canvas->sortingOrder = guide->kind == Panel::Level ? sortingOverScreens : sortingInLevel;
  mShown = platform::MakeHandle(guide);
  // Comes last, as it lays out content and starts animations using the target set above.
  guide->OnShown();
}

void GuideUI::ShowGuide(Panel panel, bool state, std::function<void()> onHide) {
  ShowGuide(PanelOf(panel), state, nullptr, std::move(onHide));
}

// Hides without running any panel's onHideGuide; only GuidePanel::HideGuide does that. Calling it
// again when nothing is shown is harmless.
void GuideUI::HideGuide() {
  for (auto* p : {levelPanel.Get(), scalePanel.Get(), movePanel.Get(), lookPanel.Get(), getPanel.Get()})
    if (p) {
      p->OnHidden();
      p->gameObject()->SetActive(false);
    }
  if (mask) mask->Hide();
  mShown.Reset();
}

void GuideUI::ShowTutorHand() {
  if (auto* h = tutorHand.Get()) h->ShowAnim();
}

void GuideUI::HideTutorHand() {
  // Hiding the marker also hides the guide, so the guide is hidden directly only when there is no
  // marker.
  if (auto* h = tutorHand.Get()) h->Hide();
  else HideGuide();
}

}  // namespace korvix::tutorial

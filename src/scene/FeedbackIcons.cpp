/*
 * Shows short tap labels and toasts as tweened UI objects, and builds the pools that hold the
 * labels. An icon's active flag doubles as its pool state: starting an icon activates it, the end
 * of its sequence deactivates it, and a pool hands out the first inactive one. StartAnim and
 * ShowMistake therefore reset whatever the previous run left behind, such as alpha and position,
 * before they build a new sequence. HintPanel works apart from the pools, with a single box that
 * is built on the first Show and reused, a new message replacing a running one.
 */
#include "scene/FeedbackIcons.h"

#include <algorithm>
#include <cmath>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/SceneFeedback.h"
#include "util/Access.h"

namespace korvix::ui {

using platform::Vec2;
using platform::Vec3;

namespace {

// The screen point of the finger that caused the label (labels are shown while the tap's
// touch is still in this frame's list); the middle of the screen when there is none.
Vec2 PointerPosition(platform::App& app) {
  const auto& touches = app.input().Touches();
  if (!touches.empty()) return touches[0].position;
  return {app.renderer().Width() * 0.5f, app.renderer().Height() * 0.5f};
}

// Puts an element at the screen point, keeping its depth.
void PlaceAtPointer(platform::GameObject* o) {
  auto* rt = o->GetComponent<platform::RectTransform>();
  auto* canvas = rt ? rt->RootCanvas() : nullptr;
  // Without a root canvas the screen point cannot be converted, so the element stays where it was.
  if (!canvas) return;
  Vec2 w = canvas->ScreenToWorld(PointerPosition(o->world()->app()));
  o->SetPosition({w.x, w.y, o->Position().z});
}

// Changes only y, so the x that came from the tap point is kept during the rise.
platform::Tween AnchoredYTo(platform::TweenManager& tw, platform::RectTransform* rt, float y, float d) {
  platform::Handle<platform::RectTransform> h = platform::MakeHandle(rt);
  return tw.To<float>([h] { return h ? h->anchoredPosition().y : 0.f; },
                      [h](float v) {
                        if (h) h->SetAnchoredY(v);
                      },
                      y, d)
      .SetLink(rt);
}

platform::Tween GroupAlphaTo(platform::TweenManager& tw, platform::CanvasGroup* g, float a, float d) {
  platform::Handle<platform::CanvasGroup> h = platform::MakeHandle(g);
  return tw.To<float>([h] { return h ? h->alpha : 0.f; },
                      [h](float v) {
                        if (h) h->alpha = v;
                      },
                      a, d)
      .SetEase(platform::Ease::Linear)
      .SetLink(g);
}

}  // namespace

// --- Success labels ------------------------------------------------------------------------

void SuccessIcon::StartAnim(int points) {
  mSeq.Kill();
  gameObject()->SetActive(true);
  if (auto* t = counterText.Get()) t->SetText("+" + std::to_string(points));
  if (auto* sym = symbol.Get()) sym->SetActive(Access::SymbolFeedback());
  auto* g = gameObject()->GetComponent<platform::CanvasGroup>();
  if (!g) g = gameObject()->AddComponent<platform::CanvasGroup>();
  g->alpha = 1;
  PlaceAtPointer(gameObject());
  auto* rt = gameObject()->GetComponent<platform::RectTransform>();
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  // With reduced motion the label fades where it appeared.
  const float rise = Access::ReducedMotion() ? 0.f : 50.f;
  // Needs PlaceAtPointer to have run, because the target is relative to the position set there: a
  // label placed at y = 100 rises to 150, or stays at 100 with reduced motion.
  mSeq.Append(AnchoredYTo(tw, rt, rt->anchoredPosition().y + rise, 0.5f).SetEase(platform::Ease::OutSine));
  // Joined to the rise, so both start together; the fade takes 0.6 s against 0.5 s and thus
  // decides when the icon becomes free again.
  mSeq.Join(GroupAlphaTo(tw, g, 0, 0.6f));
  // The completion callback captures this; the link and the Kill in OnDestroy end the sequence
  // along with the icon.
  mSeq.SetLink(this);
  mSeq.OnComplete([this] { gameObject()->SetActive(false); });
}

SuccessIcon* SuccessIconsPool::ShowSuccessIcon(int pointsShow) {
  if (auto* fx = CFXM2_ShinyItem.Get()) fx->SetActive(false);
  for (auto& h : iconsPool)
    if (auto* icon = h.Get(); icon && icon->IsFree()) {
      icon->StartAnim(pointsShow);
      return icon;
    }
  return nullptr;
}

// Frees the icons even in mid-run: deactivating one triggers its OnDisable, which kills the
// sequence. The next StartAnim restores alpha and position.
void SuccessIconsPool::ResetAll() {
  platform::Log::Info("ResetAll");
  for (auto& h : iconsPool)
    if (auto* icon = h.Get()) icon->gameObject()->SetActive(false);
}

// --- Miss labels ---------------------------------------------------------------------------

void missIcon::Awake() {
  // Remembers where the penalty text rests, since each run moves it away. When textRT is not
  // assigned yet, mDefKnown stays false and ShowMistake catches up.
  if (auto* rt = textRT.Get()) {
    mDefTextPos = rt->anchoredPosition();
    mDefKnown = true;
  }
}

void missIcon::ShowMistake(bool showPenalty) {
  // Unlike SuccessIcon, this class has no OnDisable that kills the sequence, so one may still be
  // alive here if the icon was switched off early.
  mSeq.Kill();
  gameObject()->SetActive(true);
  auto* rt = textRT.Get();
  // Has to happen before the first rise, while the text still stands at its rest position.
  if (rt && !mDefKnown) {
    mDefTextPos = rt->anchoredPosition();
    mDefKnown = true;
  }
  // Undoes the rise of the previous run. With a rest position of y = 40 the text climbs to 120
  // every time, instead of starting 80 higher on each mistake.
  if (rt) rt->SetAnchoredPosition(mDefTextPos);
  if (auto* rim = symbolRim.Get()) rim->SetActive(Access::SymbolFeedback());
  PlaceAtPointer(gameObject());
  if (auto* t = penaltyText.Get()) {
    t->SetText("-" + std::to_string(GlobalGameData::MissClickTimePenalty));
    // Only the penalty text depends on showPenalty; the cross appears either way.
    t->gameObject()->SetActive(showPenalty);
  }
  auto* g = cg.Get();
  if (!g) {
    g = gameObject()->AddComponent<platform::CanvasGroup>();
    cg = platform::MakeHandle(g);
  }
  g->alpha = 1;
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  const float rise = Access::ReducedMotion() ? 0.f : 80.f;
  if (rt) mSeq.Append(AnchoredYTo(tw, rt, mDefTextPos.y + rise, 0.5f).SetEase(platform::Ease::Linear));
  // The fade starts at 0.25 s and lasts 0.25 s, so it ends together with the 0.5 s rise. It covers
  // the whole icon, while the rise moves only the text and leaves the cross at the tap point.
  mSeq.Insert(0.25f, GroupAlphaTo(tw, g, 0, 0.25f));
  mSeq.SetLink(this);
  mSeq.OnComplete([this] { gameObject()->SetActive(false); });
}

missIcon* MissIconsPool::ShowMissIcon(bool showPenalty) {
  missIcon* shown = nullptr;
  for (auto& h : icons)
    if (auto* icon = h.Get(); icon && icon->IsFree()) {
      icon->ShowMistake(showPenalty);
      shown = icon;
      break;
    }
  SceneFeedback::PlaySound("GAME_WRONG");
  return shown;
}

// --- Toast ---------------------------------------------------------------------------------

size_t HintPanel::CharCount(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have 10 as their top two bits, which the mask turns into 0x80, so
  // only the first byte of a character counts: the two bytes C3 A9 of "é" add one.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

HintPanel* HintPanel::Get(platform::World& world) {
  // A panel already marked for destruction is passed over, since a toast on it would vanish with
  // it; a new one is made instead.
  for (auto* p : world.FindAll<HintPanel>(true))
    if (!p->gameObject()->IsDestroyPending()) return p;
  auto* o = world.CreateObject("HintPanel");
  return o->AddComponent<HintPanel>();
}

void HintPanel::ShowToast(const std::string& s) {
  if (auto* app = platform::App::Get()) Get(app->world())->Show(s);
}

// False until the first Show has built the box; after that the box's active flag tells, which the
// end of the sequence clears.
bool HintPanel::IsShowing() const { return ImageDotween && ImageDotween->ActiveSelf(); }

void HintPanel::build() {
  platform::World& w = *gameObject()->world();
  auto* canvas = platform::CreateCanvas(w, "Cansas", {640, 1136}, 0.5f, 20000, gameObject());
  auto* box = platform::CreateUIObject(w, canvas->gameObject(), "Image");
  auto* img = box->AddComponent<platform::Image>();
  img->type = platform::ImageType::Sliced;
  img->color = {0.3962264f, 0.25979f, 0.25979f, 1};
  // Neither the box nor its text takes raycasts, so a toast does not block taps on what lies
  // beneath it.
  img->raycastTarget = false;
  // The sprite is optional: without services or the resource, the box is left with its colour
  // alone.
  if (auto* services = platform::Services::Get()) {
    if (auto path = services->resources().Locate("out_ui_kuang"))
      img->sprite = platform::LoadSprite(w.app().renderer(), *path);
  }
  auto* brt = box->GetComponent<platform::RectTransform>();
  // Anchors and pivot sit in the centre, so fit only has to set sizes and the box grows evenly to
  // all sides.
  brt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  brt->SetPivot({0.5f, 0.5f});
  brt->SetAnchoredPosition({0, 0});
  auto* to = platform::CreateUIObject(w, box, "Text");
  auto* t = to->AddComponent<platform::Text>();
  t->fontSize = 30;
  t->alignment = platform::TextAlign::Center;
  t->verticalAlignment = platform::TextVAlign::Middle;
  t->raycastTarget = false;
  auto* trt = to->GetComponent<platform::RectTransform>();
  trt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  trt->SetAnchoredPosition({0, 0});
  // Show tests this handle to decide whether the box must be built.
  ImageDotween = platform::MakeHandle(box);
  text = platform::MakeHandle(t);
  box->SetActive(false);
}

void HintPanel::fit(const std::string& s) {
  auto* t = text.Get();
  auto* box = ImageDotween.Get();
  if (!t || !box) return;
  auto* brt = box->GetComponent<platform::RectTransform>();
  auto* trt = t->gameObject()->GetComponent<platform::RectTransform>();
  // The text must be set before PreferredSize is asked, as the box is sized from the measurement.
  t->SetText(s);
  const float padX = 10, padY = 5;
  if (CharCount(s) > kFitMaxChars) {
    // A long message wraps inside a fixed-width box.
    t->wrap = true;
    // Wrapping depends on the width, so the width is set before measuring: 500 - 2 * 10 = 480. The
    // height of 1000 is only provisional and gives way to the measured one; a measured height of
    // 72 makes the box 82 high.
    trt->SetSizeDelta({kWideBoxWidth - 2 * padX, 1000});
    Vec2 size = t->PreferredSize();
    trt->SetSizeDelta({kWideBoxWidth - 2 * padX, size.y});
    brt->SetSizeDelta({kWideBoxWidth, size.y + 2 * padY});
  } else {
    t->wrap = false;
    // The box hugs a single line here: a text measuring 200 by 36 gets a box of 220 by 46.
    Vec2 size = t->PreferredSize();
    trt->SetSizeDelta(size);
    brt->SetSizeDelta({size.x + 2 * padX, size.y + 2 * padY});
  }
}

void HintPanel::Show(const std::string& s) {
  // The handle is also empty if the box has been destroyed, in which case it is built anew.
  if (!ImageDotween) build();
  auto* box = ImageDotween.Get();
  if (!box) return;
  // Cuts off a toast that is still running; its completion would otherwise hide the new message
  // too early.
  mSeq.Kill();
  box->SetActive(true);
  box->SetLocalScale({0.5f, 0.5f});
  fit(s);
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  // The box grows from half to full size in 1 s, then shrinks back in 0.5 s, so a message is up
  // for 1.5 s in all.
  mSeq.Append(tw.Scale(box, 1.f, 1.f).SetEase(Access::PopEase()));
  mSeq.Append(tw.Scale(box, 0.5f, 0.5f).SetEase(platform::Ease::InQuad));
  mSeq.SetUpdate(true);  // toasts run on while the game is paused
  mSeq.SetLink(this);
  platform::Handle<platform::GameObject> hb = ImageDotween;
  mSeq.OnComplete([hb] {
    if (hb) hb->SetActive(false);
  });
}

// --- Layout of the pools -------------------------------------------------------------------

namespace {

// A straight stroke from `a` to `b` (canvas units of the parent), `width` thick.
void Stroke(platform::World& w, platform::GameObject* parent, const std::string& name, Vec2 a, Vec2 b, float width,
            platform::Color color) {
  auto* bar = platform::CreateUIObject(w, parent, name);
  auto* img = bar->AddComponent<platform::Image>();
  img->color = color;
  img->raycastTarget = false;
  const Vec2 d = b - a;
  auto* rt = bar->GetComponent<platform::RectTransform>();
  // Lengthened by its own width, half of it at each end, so that two strokes meeting at a point
  // overlap and leave no notch. From (-16, 2) to (-4, -12) the distance is about 18.4, so a stroke
  // 9 wide becomes 27.4 long.
  rt->SetSizeDelta({std::sqrt(d.x * d.x + d.y * d.y) + width, width});
  rt->SetAnchoredPosition((a + b) * 0.5f);
  // atan2 gives radians while the rotation is in degrees, hence the factor 180 / pi; the stroke
  // above comes out at about -49 degrees.
  bar->SetLocalRotation(std::atan2(d.y, d.x) * 57.29578f);
}

// A check mark of two strokes, a light rim under green, left of the points.
platform::GameObject* CheckMark(platform::World& w, platform::GameObject* icon) {
  auto* o = platform::CreateUIObject(w, icon, "Check");
  auto* rt = o->GetComponent<platform::RectTransform>();
  rt->SetSizeDelta({48, 48});
  rt->SetAnchoredPosition({-92, 0});
  const Vec2 a{-16, 2}, b{-4, -12}, c{18, 16};
  // The rim goes first so that the green strokes, created later, are drawn over it. Widths of 16
  // and 9 leave 3.5 units of white on either side.
  for (int pass = 0; pass < 2; ++pass) {
    const bool rim = pass == 0;
    const platform::Color col = rim ? platform::Color{1, 1, 1, 1} : platform::Color{0.1f, 0.62f, 0.2f, 1};
    const float width = rim ? 16.f : 9.f;
    Stroke(w, o, rim ? "RimShort" : "Short", a, b, width, col);
    Stroke(w, o, rim ? "RimLong" : "Long", b, c, width, col);
  }
  // Hidden until StartAnim decides by the player's symbol setting.
  o->SetActive(false);
  return o;
}

}  // namespace

FeedbackPools BuildFeedbackPools(platform::World& w, platform::GameObject* parent, int successIcons, int missIcons) {
  FeedbackPools out;
  auto* layer = platform::CreateUIObject(w, parent, "FeedbackIcons");
  layer->GetComponent<platform::RectTransform>()->StretchToParent();
  out.success = layer->AddComponent<SuccessIconsPool>();
  out.miss = layer->AddComponent<MissIconsPool>();
  for (int i = 0; i < successIcons; ++i) {
    auto* o = platform::CreateUIObject(w, layer, "SuccessIcon" + std::to_string(i));
    o->GetComponent<platform::RectTransform>()->SetSizeDelta({160, 60});
    // Keeps the label from catching taps meant for what lies under it.
    o->AddComponent<platform::CanvasGroup>()->blocksRaycasts = false;
    // The text sits on the icon's own object, because StartAnim moves that object as a whole and
    // the check mark has to rise with the points.
    auto* t = o->AddComponent<platform::Text>();
    t->fontSize = 40;
    t->bold = true;
    t->color = {1.f, 0.86f, 0.2f, 1};
    t->outlineWidth = 2;
    t->outlineColor = {0.3f, 0.15f, 0, 1};
    t->alignment = platform::TextAlign::Center;
    t->verticalAlignment = platform::TextVAlign::Middle;
    t->wrap = false;
    t->raycastTarget = false;
    auto* icon = o->AddComponent<SuccessIcon>();
    icon->counterText = platform::MakeHandle(t);
    icon->symbol = platform::MakeHandle(CheckMark(w, o));
    // An inactive icon counts as free, so the pool can hand it out from the start.
    o->SetActive(false);
    out.success->iconsPool.push_back(platform::MakeHandle(icon));
  }
  for (int i = 0; i < missIcons; ++i) {
    auto* o = platform::CreateUIObject(w, layer, "MissIcon" + std::to_string(i));
    o->GetComponent<platform::RectTransform>()->SetSizeDelta({56, 56});
    auto* g = o->AddComponent<platform::CanvasGroup>();
    g->blocksRaycasts = false;
    // A light rim (shown with feedback symbols), then a red cross of two bars.
    auto* rim = platform::CreateUIObject(w, o, "Rim");
    // The rim bars are created before the red ones and so lie beneath them; 70 by 22 against 60 by
    // 12 leaves a border of 5 units all round.
    for (float angle : {45.f, -45.f}) {
      auto* bar = platform::CreateUIObject(w, rim, "RimBar");
      auto* img = bar->AddComponent<platform::Image>();
      img->color = {1, 1, 1, 1};
      img->raycastTarget = false;
      bar->GetComponent<platform::RectTransform>()->SetSizeDelta({70, 22});
      bar->SetLocalRotation(angle);
    }
    rim->SetActive(false);
    for (float angle : {45.f, -45.f}) {
      auto* bar = platform::CreateUIObject(w, o, "Bar");
      auto* img = bar->AddComponent<platform::Image>();
      img->color = {0.9f, 0.1f, 0.1f, 1};
      img->raycastTarget = false;
      bar->GetComponent<platform::RectTransform>()->SetSizeDelta({60, 12});
      bar->SetLocalRotation(angle);
    }
    // A separate child, so that ShowMistake can raise or hide the penalty without touching the
    // cross.
    auto* to = platform::CreateUIObject(w, o, "Penalty");
    auto* trt = to->GetComponent<platform::RectTransform>();
    trt->SetSizeDelta({120, 44});
    trt->SetAnchoredPosition({0, 40});
    auto* t = to->AddComponent<platform::Text>();
    t->fontSize = 34;
    t->bold = true;
    t->color = {1, 0.25f, 0.2f, 1};
    t->outlineWidth = 2;
    t->alignment = platform::TextAlign::Center;
    t->verticalAlignment = platform::TextVAlign::Middle;
    t->wrap = false;
    t->raycastTarget = false;
    auto* icon = o->AddComponent<missIcon>();
    icon->symbolRim = platform::MakeHandle(rim);
    icon->cg = platform::MakeHandle(g);
    icon->textRT = platform::MakeHandle(trt);
    icon->penaltyText = platform::MakeHandle(t);
    // mDefKnown is private and not set here; Awake or the first ShowMistake reads the same rest
    // position, {0, 40}, from the text itself.
    icon->mDefTextPos = trt->anchoredPosition();
    o->SetActive(false);
    out.miss->icons.push_back(platform::MakeHandle(icon));
  }
  return out;
}

}  // namespace korvix::ui

#include "rules/LevelScreenRig.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "rules/BoosterHintBtn.h"
#include "rules/ComboScoreManager.h"
#include "rules/HOGamePlayController.h"
#include "rules/HintMarker.h"
#include "rules/TimerText.h"
#include "scene/HOGameCam.h"
#include "scene/ItemsContainer.h"

namespace korvix {

using platform::Color;
using platform::CreateUIObject;
using platform::GameObject;
using platform::RectTransform;
using platform::Vec2;

namespace {

// Keeps the scene camera's view above the items panel, so that the whole picture can be
// reached by taps at every window size.
class SceneViewAbovePanel : public platform::ComponentT<SceneViewAbovePanel> {
 public:
  platform::Handle<RectTransform> panel;
  void LateUpdate() override {
    auto* cam = gameObject()->GetComponent<platform::Camera>();
    if (!cam || !panel) return;
    const float h = static_cast<float>(app().renderer().Height());
    if (h <= 0) return;
    const float top = platform::Clamp(panel->ScreenRect().yMax() / h, 0.f, 0.5f);
    cam->rect = {0, top, 1, 1 - top};
  }
};

GameObject* Element(platform::World& w, GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* o = CreateUIObject(w, parent, name);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return o;
}

platform::Text* Label(platform::World& w, GameObject* parent, const char* name, float size, Color color) {
  auto* o = CreateUIObject(w, parent, name);
  o->GetComponent<RectTransform>()->StretchToParent();
  auto* t = o->AddComponent<platform::Text>();
  t->fontSize = size;
  t->color = color;
  t->alignment = platform::TextAlign::Center;
  t->verticalAlignment = platform::TextVAlign::Middle;
  t->wrap = false;
  t->outlineColor = {0, 0, 0, 0.8f};
  t->raycastTarget = false;
  return t;
}

// A round badge on the top-right corner of `parent`: the art's round button, or a flat disc.
GameObject* Badge(platform::World& w, GameObject* parent, const char* name, platform::SpritePtr round, Color flat) {
  auto* o = Element(w, parent, name, {1, 1}, {8, 8}, {46, 46});
  auto* img = o->AddComponent<platform::Image>();
  img->raycastTarget = false;
  if (round) img->sprite = std::move(round);
  else img->color = flat;
  return o;
}

// An icon centred in `parent` (offset `pos`), or the text mark `fallback` without the art.
GameObject* Icon(platform::World& w, GameObject* parent, const char* name, platform::SpritePtr icon, Vec2 pos, float size,
                 const char* fallback, Color fallbackColor) {
  auto* o = Element(w, parent, name, {0.5f, 0.5f}, pos, {size, size});
  if (icon) {
    auto* img = o->AddComponent<platform::Image>();
    img->sprite = std::move(icon);
    img->preserveAspect = true;
    img->raycastTarget = false;
  } else if (fallback && *fallback) {
    Label(w, o, "Mark", size * 0.6f, fallbackColor)->SetText(fallback);
  }
  return o;
}

// Moves a centred child to the left end of its parent.
void PlaceAtLeft(GameObject* o, float inset) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetPivot({0, 0.5f});
  rt->SetAnchoredPosition({inset, 0});
}

// The dark plate behind a read-out: the art's nine-slice panel, or a translucent dark box.
void Plate(platform::World& w, GameObject* parent, platform::SpritePtr plate) {
  auto* o = CreateUIObject(w, parent, "Plate");
  o->GetComponent<RectTransform>()->StretchToParent();
  auto* img = o->AddComponent<platform::Image>();
  img->raycastTarget = false;
  if (plate) {
    img->sprite = std::move(plate);
    img->type = platform::ImageType::Sliced;
    img->pixelsPerUnitMultiplier = 1.6f;
  } else {
    img->color = {0.1f, 0.07f, 0.12f, 0.7f};
  }
}

}  // namespace

LevelScreenRig BuildLevelScreen(platform::World& w, const LevelScreenOptions& opt) {
  LevelScreenRig rig;
  if (!platform::EventSystem::Current(w)) w.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();

  // The game camera; the scene manager takes it over at every level.
  auto* camObj = w.CreateObject("GameCamera");
  rig.camera = camObj->AddComponent<platform::Camera>();
  rig.camera->orthographicSize = 768;
  rig.camera->backgroundColor = {0.1f, 0.08f, 0.07f, 1};
  camObj->SetPosition({1024, 768, -10});

  rig.canvas = platform::CreateCanvas(w, "GameUI", opt.referenceResolution, 0.5f, 10);
  auto* ui = rig.canvas->gameObject();

  ui::ItemsPanelStyle style;
  style.slots = opt.panelSlots;
  style.height = opt.panelHeight;
  rig.panel = ui::BuildItemsPanel(w, ui, style);
  rig.pools = ui::BuildFeedbackPools(w, ui);
  camObj->AddComponent<SceneViewAbovePanel>()->panel =
      platform::MakeHandle(rig.panel->gameObject()->GetComponent<RectTransform>());

  auto art = [&opt](const char* name) -> platform::SpritePtr { return opt.art ? opt.art(name) : nullptr; };

  // Hint button: bottom right, above the panel. A round glossy button with a magnifier, a
  // round badge with the boosters left and, with none left, a badge that offers an advert.
  auto* hint = Element(w, ui, "HintBtn", {1, 0}, {-16, opt.panelHeight + 16}, {104, 104});
  auto* hintImg = hint->AddComponent<platform::Image>();
  rig.hintButton = hint->AddComponent<platform::Button>();
  platform::AddKeyShortcut(rig.hintButton, platform::Key::Hint);  // H
  rig.hintButton->targetGraphic = platform::MakeHandle<platform::Graphic>(hintImg);
  if (auto round = art("button_round_orange")) {
    hintImg->sprite = round;
    Icon(w, hint, "Icon", art("icon_magnifier"), {0, 4}, 60, "?", Color::White());
  } else {
    hintImg->color = {0.95f, 0.8f, 0.3f, 1};
    Label(w, hint, "Caption", 22, Color::Black())->SetText("?");
  }
  auto* counter = Badge(w, hint, "Counter", art("button_round_green"), {0.2f, 0.55f, 0.25f, 1});
  auto* count = Label(w, counter, "Count", 22, Color::White());
  count->outlineWidth = 1.5f;
  auto* adsBadge = Badge(w, hint, "Ads", art("button_round_red"), {0.75f, 0.2f, 0.2f, 1});
  Icon(w, adsBadge, "Video", art("icon_play"), {2, 0}, 24, "+", Color::White());
  rig.hintBtn = hint->AddComponent<BoosterHintBtn>();
  rig.hintBtn->btn = platform::MakeHandle(rig.hintButton);
  rig.hintBtn->countText = platform::MakeHandle(count);
  rig.hintBtn->counterPanel = platform::MakeHandle(counter);
  rig.hintBtn->adsPanel = platform::MakeHandle(adsBadge);

  // Pause button: top left, a round glossy button with the pause mark.
  auto* pause = Element(w, ui, "PauseBtn", {0, 1}, {16, -16}, {80, 80});
  auto* pauseImg = pause->AddComponent<platform::Image>();
  rig.pauseBtn = pause->AddComponent<platform::Button>();
  platform::AddKeyShortcut(rig.pauseBtn, platform::Key::Pause);  // P or Space
  rig.pauseBtn->targetGraphic = platform::MakeHandle<platform::Graphic>(pauseImg);
  if (auto round = art("button_round_blue")) {
    pauseImg->sprite = round;
    Icon(w, pause, "Icon", art("icon_pause"), {0, 2}, 42, "II", Color::White());
  } else {
    pauseImg->color = {0.3f, 0.3f, 0.35f, 0.9f};
    Label(w, pause, "Caption", 28, Color::White())->SetText("II");
  }

  // Timer: top right, on a dark plate (it stays readable over a light picture) with a clock.
  auto* timerObj = Element(w, ui, "Timer", {1, 1}, {-16, -16}, {176, 60});
  rig.timerPanel = timerObj;
  Plate(w, timerObj, art("panel_dark"));
  auto* back = CreateUIObject(w, timerObj, "TutorBack");
  back->GetComponent<RectTransform>()->StretchToParent();
  auto* backImg = back->AddComponent<platform::Image>();
  backImg->color = {1, 0.85f, 0.3f, 0};
  backImg->raycastTarget = false;
  back->SetActive(false);
  auto* clock = Icon(w, timerObj, "Icon", art("icon_clock"), {0, 0}, 46, "", Color::White());
  PlaceAtLeft(clock, 8);
  auto* timerText = Label(w, timerObj, "Text", 34, Color::White());
  timerText->gameObject()->GetComponent<RectTransform>()->SetOffsetMin({52, 0});
  timerText->outlineWidth = 1.5f;
  // The bomb of a bomb level beats beside the timer.
  rig.bombIcon = Element(w, ui, "BombIcon", {1, 1}, {-200, -14}, {64, 64});
  Icon(w, rig.bombIcon, "Icon", art("icon_bomb"), {0, 0}, 64, "!", {1, 0.4f, 0.3f, 1});
  rig.bombIcon->AddComponent<BombContainer>();
  rig.bombIcon->SetActive(false);
  rig.timer = timerObj->AddComponent<TimerText>();
  rig.timer->text = platform::MakeHandle(timerText);
  rig.timer->icon = platform::MakeHandle(clock);
  rig.timer->tutorBackImg = platform::MakeHandle(backImg);

  // Stars: top, left of the middle, on a plate with a star.
  auto* starsObj = Element(w, ui, "Stars", {0.5f, 1}, {-150, -16}, {150, 56});
  Plate(w, starsObj, art("panel_dark"));
  auto* star = Icon(w, starsObj, "Icon", art("icon_star"), {0, 0}, 44, "", Color::White());
  PlaceAtLeft(star, 8);
  auto* starsText = Label(w, starsObj, "Text", 32, {1, 0.9f, 0.4f, 1});
  starsText->gameObject()->GetComponent<RectTransform>()->SetOffsetMin({48, 0});
  rig.stars = starsObj->AddComponent<StarsScoreText>();
  rig.stars->starsText = platform::MakeHandle(starsText);
  rig.stars->icon = platform::MakeHandle(star);

  // Combo: top, right of the middle (a draining bar and the multiplier); shown only while a
  // combo runs.
  auto* comboObj = Element(w, ui, "Combo", {0.5f, 1}, {150, -16}, {160, 56});
  auto* barObj = CreateUIObject(w, comboObj, "Bar");
  auto* barRt = barObj->GetComponent<RectTransform>();
  barRt->SetAnchors({0, 0}, {1, 0});
  barRt->SetPivot({0.5f, 0});
  barRt->SetSizeDelta({0, 8});
  auto* bar = barObj->AddComponent<platform::Image>();
  bar->type = platform::ImageType::Filled;
  bar->fillMethod = platform::FillMethod::Horizontal;
  bar->fillAmount = 0;
  bar->color = {1, 0.7f, 0.2f, 1};
  bar->raycastTarget = false;
  auto* multiplier = Label(w, comboObj, "Multiplier", 30, Color::White());
  multiplier->SetText("x1");
  rig.combo = comboObj->AddComponent<ComboIndicator>();
  rig.combo->progressImg = platform::MakeHandle(bar);
  rig.combo->multiplierText = platform::MakeHandle(multiplier);
  rig.combo->ResetProgress();

  rig.comboManager = w.CreateObject("ComboScoreManager")->AddComponent<ComboScoreManager>();
  rig.comboManager->SetupDI(rig.combo);

  // The camera's zoom read-out and scroll bar: top middle and along the top of the panel,
  // both shown only while the player has zoomed in.
  // The read-out shows and hides its own object, so the text sits on it directly.
  rig.zoomInfo = Element(w, ui, "ZoomInfo", {0.5f, 1}, {0, -78}, {120, 40});
  auto* zoomText = rig.zoomInfo->AddComponent<platform::Text>();
  zoomText->fontSize = 28;
  zoomText->color = Color::White();
  zoomText->alignment = platform::TextAlign::Center;
  zoomText->verticalAlignment = platform::TextVAlign::Middle;
  zoomText->wrap = false;
  zoomText->outlineWidth = 2;
  zoomText->outlineColor = {0, 0, 0, 0.8f};
  zoomText->raycastTarget = false;
  rig.zoomInfo->SetActive(false);
  ui->AddComponent<CamZoomInfo>()->zoomText = platform::MakeHandle(zoomText);
  auto* track = CreateUIObject(w, ui, "ScrollTrack");
  auto* trackRt = track->GetComponent<RectTransform>();
  trackRt->SetAnchors({0.2f, 0}, {0.8f, 0});
  trackRt->SetPivot({0.5f, 0});
  trackRt->SetSizeDelta({0, 8});
  trackRt->SetAnchoredPosition({0, opt.panelHeight + 6});
  rig.scrollBar = CreateUIObject(w, track, "Thumb");
  auto* thumbRt = rig.scrollBar->GetComponent<RectTransform>();
  thumbRt->StretchToParent();
  thumbRt->SetPivot({0, 0.5f});  // the bar's extent is measured from its left end
  auto* thumb = rig.scrollBar->AddComponent<platform::Image>();
  thumb->color = {1, 1, 1, 0.75f};
  thumb->raycastTarget = false;
  // Added while the bar is active, so that it subscribes to the camera; it then stays
  // subscribed while hidden and shows again when the player zooms in.
  auto* scroll = rig.scrollBar->AddComponent<CamScroll>();
  scroll->curScrollType = CamScroll::ScrollType::Horizontal;
  scroll->defSize = trackRt->rect().w;
  rig.scrollBar->SetActive(false);

  // The hint marker: a pulsing ring put onto the hinted item.
  rig.hintParticles = w.CreateObject("HintParticles");
  auto* glow = rig.hintParticles->AddComponent<platform::SpriteRenderer>();
  glow->sortingOrder = 10000;
  rig.hintParticles->AddComponent<HintMarker>();
  rig.hintParticles->SetActive(false);

  auto* shifterObj = w.CreateObject("SceneShifter");
  rig.shifter = shifterObj->AddComponent<SceneShifter>();

  // The controller last, so that it wakes up with every reference in place.
  auto* ctrlObj = w.CreateObject("HOGamePlayController");
  ctrlObj->SetActive(false);
  rig.controller = ctrlObj->AddComponent<HOGamePlayController>();
  auto* c = rig.controller;
  c->hogCamera = platform::MakeHandle(rig.camera);
  c->canvasUI = platform::MakeHandle(ui->GetComponent<RectTransform>());
  c->missIconsPool = platform::MakeHandle(rig.pools.miss);
  c->successIconsPool = platform::MakeHandle(rig.pools.success);
  c->pauseBtn = platform::MakeHandle(rig.pauseBtn);
  c->hintBtn = platform::MakeHandle(rig.hintBtn);
  c->sceneShifter = platform::MakeHandle(rig.shifter);
  c->hintParticles = platform::MakeHandle(rig.hintParticles);
  c->comboScoreManager = platform::MakeHandle(rig.comboManager);
  c->itemsContainer = platform::MakeHandle(rig.panel);
  ctrlObj->SetActive(true);
  return rig;
}

}  // namespace korvix

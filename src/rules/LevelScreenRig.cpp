#include "rules/LevelScreenRig.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "rules/BoosterHintBtn.h"
#include "rules/ComboScoreManager.h"
#include "rules/HOGamePlayController.h"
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

  // Hint button: bottom right, above the panel.
  auto* hint = Element(w, ui, "HintBtn", {1, 0}, {-16, opt.panelHeight + 16}, {96, 96});
  auto* hintImg = hint->AddComponent<platform::Image>();
  hintImg->color = {0.95f, 0.8f, 0.3f, 1};
  rig.hintButton = hint->AddComponent<platform::Button>();
  auto* hintCaption = Label(w, hint, "Caption", 22, Color::Black());
  hintCaption->SetText("?");
  auto* counter = Element(w, hint, "Counter", {1, 1}, {8, 8}, {40, 40});
  counter->AddComponent<platform::Image>()->color = {0.2f, 0.55f, 0.25f, 1};
  auto* count = Label(w, counter, "Count", 20, Color::White());
  auto* adsBadge = Element(w, hint, "Ads", {1, 1}, {8, 8}, {40, 40});
  adsBadge->AddComponent<platform::Image>()->color = {0.75f, 0.2f, 0.2f, 1};
  Label(w, adsBadge, "Plus", 20, Color::White())->SetText("+");
  rig.hintBtn = hint->AddComponent<BoosterHintBtn>();
  rig.hintBtn->btn = platform::MakeHandle(rig.hintButton);
  rig.hintBtn->countText = platform::MakeHandle(count);
  rig.hintBtn->counterPanel = platform::MakeHandle(counter);
  rig.hintBtn->adsPanel = platform::MakeHandle(adsBadge);

  // Pause button: top left.
  auto* pause = Element(w, ui, "PauseBtn", {0, 1}, {16, -16}, {72, 72});
  pause->AddComponent<platform::Image>()->color = {0.3f, 0.3f, 0.35f, 0.9f};
  rig.pauseBtn = pause->AddComponent<platform::Button>();
  Label(w, pause, "Caption", 28, Color::White())->SetText("II");

  // Timer: top right.
  auto* timerObj = Element(w, ui, "Timer", {1, 1}, {-16, -16}, {160, 64});
  auto* back = CreateUIObject(w, timerObj, "TutorBack");
  back->GetComponent<RectTransform>()->StretchToParent();
  auto* backImg = back->AddComponent<platform::Image>();
  backImg->color = {1, 0.85f, 0.3f, 0};
  backImg->raycastTarget = false;
  back->SetActive(false);
  auto* timerText = Label(w, timerObj, "Text", 36, Color::White());
  timerText->outlineWidth = 1.5f;
  rig.timer = timerObj->AddComponent<TimerText>();
  rig.timer->text = platform::MakeHandle(timerText);
  rig.timer->tutorBackImg = platform::MakeHandle(backImg);

  // Stars: top, left of the middle.
  auto* starsObj = Element(w, ui, "Stars", {0.5f, 1}, {-140, -16}, {140, 56});
  auto* starsText = Label(w, starsObj, "Text", 32, {1, 0.9f, 0.4f, 1});
  rig.stars = starsObj->AddComponent<StarsScoreText>();
  rig.stars->starsText = platform::MakeHandle(starsText);

  // Combo: top, right of the middle (a draining bar and the multiplier).
  auto* comboObj = Element(w, ui, "Combo", {0.5f, 1}, {140, -16}, {160, 56});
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

  rig.comboManager = w.CreateObject("ComboScoreManager")->AddComponent<ComboScoreManager>();
  rig.comboManager->SetupDI(rig.combo);

  // The hint effect: a soft glow moved onto the hinted item.
  rig.hintParticles = w.CreateObject("HintParticles");
  auto* glow = rig.hintParticles->AddComponent<platform::SpriteRenderer>();
  glow->color = {1, 0.95f, 0.5f, 0.5f};
  glow->sortingOrder = 10000;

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

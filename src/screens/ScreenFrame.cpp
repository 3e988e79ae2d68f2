/*
 * Builds the canvas that the screens live in, with the curtain, the layer for the screens, the
 * lives and coins panels and the screen manager. BuildScreenFrame keeps the root inactive while it
 * adds the parts and stores their handles, and wakes it last, if asked to. The curtain's widths
 * come from CurtainWidthFor, which works from the aspect ratios in AspectOf. MakeBusyIndicator
 * stands apart: the frame doesn't use it, and callers place it under a parent of their own.
 */
#include "screens/ScreenFrame.h"

#include <cmath>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace korvix::ui {

using platform::Color;
using platform::GameObject;
using platform::Vec2;
using R = brixtools::BrixTools::RatioTypes;

namespace {

// Width divided by height. None falls through to 16:9, and so would a ratio added to the enum
// without a case here. The float literals matter: 4 / 3 in integers would be 1.
float AspectOf(R t) {
  switch (t) {
    case R::RATIO_4_X_3: return 4.f / 3.f;
    case R::RATIO_3_X_2: return 1.5f;
    case R::RATIO_16_X_10: return 1.6f;
    case R::RATIO_5_X_3: return 5.f / 3.f;
    case R::RATIO_17_X_10: return 1.7f;
    case R::RATIO_16_X_9: return 16.f / 9.f;
    case R::RATIO_19_5_X_10: return 1.95f;
    case R::RATIO_18_X_9: return 2.f;
    case R::RATIO_18_5_X_9: return 18.5f / 9.f;
    case R::RATIO_18_7_X_9: return 18.7f / 9.f;
    case R::RATIO_19_X_9: return 19.f / 9.f;
    case R::RATIO_19_3_X_9: return 19.3f / 9.f;
    case R::RATIO_19_5_X_9: return 19.5f / 9.f;
    case R::None: break;
  }
  return 16.f / 9.f;
}

void BuildCurtain(const UiArt& art, GameObject* parent, ScreenFrame& f) {
  GameObject* c = kit::Fill(parent, "BackCurtain");
  auto* curtain = c->AddComponent<BackCurtainAnimation>();
  auto half = [&](const char* name, bool left) {
    // Each half is anchored to its own screen edge with the pivot on that edge, so changing the
    // width moves only the inner side. The height of 0 means no difference from the parent's full
    // height.
    GameObject* h = kit::Node(c, name, {left ? 0.f : 1.f, 0}, {left ? 0.f : 1.f, 1}, {left ? 0.f : 1.f, 0.5f}, {0, 0},
                              {CurtainWidthFor(R::RATIO_16_X_9), 0});
    auto* img = kit::AddSliced(h, art.Get(left ? "curtain" : "curtain_right"), {0.62f, 0.1f, 0.16f, 1});
    // The dark red is for a plain panel without art. On a curtain sprite it would act as a tint,
    // so white replaces it.
    if (img->sprite) img->color = Color::White();
    img->raycastTarget = true;  // a closed curtain takes the presses meant for the scene
    return platform::MakeHandle(h->GetComponent<platform::RectTransform>());
  };
  curtain->leftRT = half("Left", true);
  curtain->rightRT = half("Right", false);
  curtain->sizeX_Def = CurtainWidthFor(R::None);
  // Has to name the same ratios as AspectOf; one left out here would not get its width from
  // CurtainWidthFor.
  for (R t : {R::RATIO_4_X_3, R::RATIO_3_X_2, R::RATIO_16_X_10, R::RATIO_5_X_3, R::RATIO_17_X_10, R::RATIO_16_X_9,
              R::RATIO_18_5_X_9, R::RATIO_19_5_X_10, R::RATIO_18_X_9, R::RATIO_18_7_X_9, R::RATIO_19_X_9,
              R::RATIO_19_3_X_9, R::RATIO_19_5_X_9})
    curtain->SizeFor(t) = CurtainWidthFor(t);
  f.curtain = curtain;
}

// The text starts just under the panel and its end position is 80 lower (-30 to -110). The callers
// pass the x of their icon, 40 for the heart and 36 for the coin, so it appears below that icon.
IncrementAnim* BuildIncrement(GameObject* panel, float x) {
  GameObject* o = kit::Node(panel, "IncrementAnim", {0, 0}, {0, 0}, {0.5f, 0.5f}, {x, -30}, {200, 60});
  auto* t = kit::AddText(o, "", 40, Color::White(), platform::TextAlign::Center, 3);
  auto* anim = o->AddComponent<IncrementAnim>();
  anim->counterText = platform::MakeHandle(t);
  anim->startAnimPos = {x, -30};
  anim->endAnimPos = {x, -110};
  o->SetActive(false);
  return anim;
}

// Built in its hidden position. The pivot is the top edge, so at y 160 the 88 high plate ends 72
// above the canvas, and the heart, which hangs 10 below the plate, is out of sight too. A taller
// panel needs a larger hidePos.
void BuildLives(const UiArt& art, GameObject* parent, ScreenFrame& f) {
  GameObject* p = kit::Node(parent, "LifePanel", {0, 1}, {0, 1}, {0, 1}, {28, 160}, {360, 88});
  auto* plate = kit::AddSliced(p, art.Get("panel_dark"));
  plate->raycastTarget = true;
  auto* back = p->AddComponent<platform::Button>();
  // The whole plate is the button; a scale of 1 keeps the panel and everything on it from
  // shrinking under a press.
  back->pressedScale = 1;
  GameObject* heart = kit::Node(p, "Heart", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {40, 2}, {112, 112});
  kit::AddImage(heart, art.Get("icon_heart"));
  GameObject* count = kit::Node(heart, "Count", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {-30, -40});
  auto* countText = kit::AddText(count, "5", 44, Color::White(), platform::TextAlign::Center, 3, {0.45f, 0.02f, 0.08f, 1});
  // Begins 106 from the left (26 + 80), 10 past the heart's right edge at 96, and ends 54 before
  // the right edge to leave room for the plus.
  GameObject* timer = kit::Node(p, "Timer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {26, 2}, {-160, -20});
  auto* timerText = kit::AddText(timer, "", 40, kit::kCream, platform::TextAlign::Center, 0);
  timerText->bold = true;
  auto* plus = kit::MakeRoundButton(art, p, "Plus", "green", "icon_plus", {1, 0.5f}, {-8, 0}, 76);
  auto* lives = p->AddComponent<LifePanel>();
  lives->lifeCounterText = platform::MakeHandle(countText);
  lives->timerText = platform::MakeHandle(timerText);
  lives->backBtn = platform::MakeHandle(back);
  lives->plusBtn = platform::MakeHandle(plus);
  lives->showPos = {28, -22};
  lives->hidePos = {28, 160};
  lives->incrementAnim = platform::MakeHandle(BuildIncrement(p, 40));
  f.lives = lives;
}

void BuildCoins(const UiArt& art, GameObject* parent, ScreenFrame& f) {
  GameObject* p = kit::Node(parent, "CoinsPanel", {1, 1}, {1, 1}, {1, 1}, {-28, 160}, {330, 88});
  auto* plate = kit::AddSliced(p, art.Get("panel_dark"));
  plate->raycastTarget = true;
  auto* btn = p->AddComponent<platform::Button>();
  btn->pressedScale = 1;
  GameObject* icon = kit::Node(p, "Coin", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {36, 2}, {100, 100});
  kit::AddImage(icon, art.Get("icon_coin"));
  GameObject* count = kit::Node(p, "Count", {0, 0}, {1, 1}, {0.5f, 0.5f}, {8, 2}, {-196, -20});
  auto* countText = kit::AddText(count, "0", 44, kit::kGold, platform::TextAlign::Center, 2);
  countText->bold = true;
  // Only a picture, unlike the plus of the lives panel: the button on the whole panel does the
  // work.
  GameObject* plusO = kit::Node(p, "Plus", {1, 0.5f}, {-46, 0}, {60, 60});
  kit::AddImage(plusO, art.Get("icon_plus_small"));
  auto* coins = p->AddComponent<CoinsPanel>();
  coins->btn = platform::MakeHandle(btn);
  coins->countText = platform::MakeHandle(countText);
  coins->CoinsIconGO = platform::MakeHandle(icon);
  coins->showPos = {-28, -22};
  coins->hidePos = {-28, 160};
  coins->incrementAnim = platform::MakeHandle(BuildIncrement(p, 36));
  f.coins = coins;
}

}  // namespace

// Half the screen's width plus 40, rounded up, so closed halves overlap by 80 instead of leaving a
// slit. For 18:9 the aspect is 2, which gives the design height plus 40.
float CurtainWidthFor(R t) { return std::ceil(ScreenFrame::kDesignHeight * AspectOf(t) * 0.5f) + 40.f; }

CirclePreloader* MakeBusyIndicator(const UiArt& art, GameObject* parent, Vec2 anchor, Vec2 pos, float diameter,
                                   int cells) {
  GameObject* o = kit::Node(parent, "BusyIndicator", anchor, pos, {diameter, diameter});
  auto* cg = o->AddComponent<platform::CanvasGroup>();
  // Presses pass through the indicator to whatever lies behind it.
  cg->blocksRaycasts = false;
  auto* busy = o->AddComponent<CirclePreloader>();
  busy->cg = platform::MakeHandle(cg);
  // Places the slots so that they just reach the circle: a diameter of 100 gives cells of 22 and a
  // radius of 39, and 39 + 11 is 50.
  const float cell = diameter * 0.22f, radius = diameter * 0.5f - cell * 0.5f;
  for (int i = 0; i < cells; ++i) {
    // Clockwise from the top.
    const float a = platform::kPi * 0.5f - 2 * platform::kPi * static_cast<float>(i) / static_cast<float>(cells);
    GameObject* dim = kit::Node(o, "Slot" + std::to_string(i), {0.5f, 0.5f},
                                {radius * std::cos(a), radius * std::sin(a)}, {cell, cell});
    kit::AddImage(dim, art.Get("busy_cell"), {0.35f, 0.2f, 0.1f, 0.35f});
    // A child of its slot and 15% larger, so it covers the dim cell while shown and uncovers it
    // when hidden.
    GameObject* lit = kit::Node(dim, "Lit", {0.5f, 0.5f}, {0, 0}, {cell * 1.15f, cell * 1.15f});
    kit::AddImage(lit, art.Get("busy_cell"));
    busy->activeCells.push_back(platform::MakeHandle(lit));
  }
  return busy;
}

ScreenFrame BuildScreenFrame(platform::App& app, const UiArt& art, bool activate) {
  ScreenFrame f;
  platform::World& w = app.world();
  f.root = w.CreateObject("ScreenFrame");
  f.root->SetActive(false);
  // Added only if the world has none yet, and placed under the root so that it belongs to the
  // frame.
  if (!platform::EventSystem::Current(w)) w.CreateObject("EventSystem", f.root)->AddComponent<platform::EventSystem>();
  platform::Canvas* canvas =
      platform::CreateCanvas(w, "MainCanvas", {ScreenFrame::kDesignWidth, ScreenFrame::kDesignHeight}, 1, 10, f.root);
  f.canvas = canvas;
  GameObject* c = canvas->gameObject();
  f.mainCanvas = c->AddComponent<MainCanvas>();
  // The order of these calls is the drawing order: the curtain at the back, the screens over it,
  // and the lives and coins panels above every screen in that layer.
  BuildCurtain(art, c, f);
  f.screens = kit::Fill(c, "Screens");
  GameObject* panels = kit::Fill(c, "Panels");
  BuildLives(art, panels, f);
  BuildCoins(art, panels, f);
  f.manager = f.root->AddComponent<UIManager>();
  f.manager->lifePanel = platform::MakeHandle(f.lives);
  f.manager->coinsPanel = platform::MakeHandle(f.coins);
  // Last, so that the components wake with their handles already set. With `activate` false the
  // caller can add more parts first and then has to wake the root itself.
  if (activate) f.root->SetActive(true);
  return f;
}

}  // namespace korvix::ui

/*
 * Builds the demo's object tree in one go, then leaves a director component to play it. The screen
 * and the popup are built inactive and handed to the director as handles before the frame's root
 * goes active. The director's task then waits for the store, adjusts lives and coins, and shows
 * the panels, the screen and the popup in turn. Button handlers change the store or hide the popup
 * and never call the director. Objects are held by handle across waits and clicks, so one
 * destroyed meanwhile is skipped.
 */
#include "demos/UiDemo.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "core/StoredSoundSettings.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Signal.h"
#include "platform/ui/Slider.h"
#include "util/AudioManager.h"
#include "util/UiMotion.h"

namespace korvix::ui {

using korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;
using platform::Color;
using platform::GameObject;
using platform::Handle;
using platform::MakeHandle;
using platform::Vec2;

namespace {

std::string L(const char* key) { return LocalizationManager::GetLoca(key); }

// Runs the demo: opens the store, closes the curtain, brings in the panels, the screen and then
// the popup. It also owns the art, which the sprites were made from.
class UiDemoDirector : public platform::ComponentT<UiDemoDirector> {
 public:
  // BuildUiDemo fills these before the root goes active. Each use tests its handle first.
  Handle<DemoScreen> screen, popup;
  Handle<CirclePreloader> busy;
  Handle<platform::Slider> progress;
  // BuildUiDemo's own reference ends when it returns, so this one keeps the art alive as long as
  // the director.
  std::shared_ptr<UiArt> art;

  // The task gets a handle rather than `this`, so after a wait it can tell whether the director
  // still exists.
  void Start() override { StartTask(run(MakeHandle(this)), "UiDemo"); }

  // At game time 0 the bar stands at 0.35; it reaches the end at 2.6 s (0.65 / 0.25) and wraps to
  // 0. It follows game time, so a time scale of 0 freezes it.
  void Update() override {
    // The progress bar fills over four seconds and starts again.
    if (progress) progress->SetValueWithoutNotify(static_cast<float>(std::fmod(app().Time() * 0.25 + 0.35, 1.0)));
  }

  static platform::Task run(Handle<UiDemoDirector> self) {
    platform::Signal<> ready;
    // Init reports through the signal. The lives and coins below are read only after the wait,
    // when the store is ready.
    GlobalGameData::Init(ready.Callback());
    auto readyWait = ready.InTaskPhase();
    co_await readyWait;
    // The director may have been destroyed during the wait, and `self` is used below.
    if (!self) co_return;
    // Some lives spent, so the panel counts down to the next one.
    if (GlobalGameData::LifeCount() >= GlobalGameData::LifeCountMax && GlobalGameData::LifeCountMax > 2)
      GlobalGameData::SetLifeCount(GlobalGameData::LifeCountMax - 2);
    // 1250 coins cover 25 presses of the 50-coin button.
    if (GlobalGameData::CoinsCount() < 200) GlobalGameData::SetCoinsCount(1250);
    if (auto* lives = UIManager::GetLifePanel()) lives->Show();
    if (auto* coins = UIManager::GetCoinsPanel()) coins->Show();
    if (self->screen) self->screen->showScreen(nullptr, BaseScreen::kDefaultFade);
    if (self->busy) self->busy->ShowAnimate();
    co_await platform::Wait(1.5);
    // Both handles are tested again, since either object may have gone during the 1.5 seconds.
    if (self && self->popup) self->popup->showScreen(nullptr, BaseScreen::kDefaultFade);
  }
};

void Backdrop(const UiArt& art, GameObject* canvas) {
  // What the curtain covers: the room of a case, here only a dark backdrop.
  GameObject* b = kit::Fill(canvas, "Backdrop");
  // The canvas already has its layers by now. As first child the backdrop lies beneath them; added
  // last, it would cover them.
  b->SetSiblingIndex(0);
  auto* img = b->AddComponent<platform::Image>();
  img->sprite = art.Get("backdrop");
  img->color = Color::White();
  // It fills the canvas, so it is kept out of pointer hits.
  img->raycastTarget = false;
}

// Returns the screen inactive. Two more results leave by reference for the director: the busy
// indicator in `info` and the slider in `progress`.
DemoScreen* BuildSampleScreen(const UiArt& art, GameObject* layer, UiDemoInfo& info, Handle<platform::Slider>& progress) {
  GameObject* s = kit::Fill(layer, "SampleScreen");
  auto* dim = kit::MakeDimmer(s);
  kit::Window w = kit::MakeWindow(art, s, "Window", {980, 700}, L("key_freecoins_title"));
  auto* screen = s->AddComponent<DemoScreen>();
  screen->backgroundFaderImg = MakeHandle(dim);
  screen->windowRt = MakeHandle(w.root->GetComponent<platform::RectTransform>());

  GameObject* body = w.body;
  // A big coin that spins slowly, with the amount beside it.
  GameObject* coin = kit::Node(body, "Coin", {0.5f, 1}, {-140, -96}, {160, 160});
  kit::AddImage(coin, art.Get("icon_coin"));
  coin->AddComponent<korvix::Rotate>();
  GameObject* amount = kit::Node(body, "Amount", {0.5f, 1}, {90, -96}, {260, 110});
  kit::AddText(amount, "+200", 84, kit::kGold, platform::TextAlign::Left, 4, {0.45f, 0.22f, 0.02f, 1});
  // Anchored to both top corners, so the width of -40 is relative: the body's width less 20 on
  // each side.
  GameObject* descr = kit::Node(body, "Descr", {0, 1}, {1, 1}, {0.5f, 1}, {0, -180}, {-40, 66});
  auto* d = kit::AddText(descr, L("key_freecoins_descr"), 36, kit::kInk);
  d->wrap = true;

  // The things a player collects, in a row.
  const char* icons[] = {"icon_magnifier", "icon_clock", "icon_star", "icon_heart", "icon_bomb"};
  // Slot centres run -280, -140, 0, 140, 280, symmetric about the middle; 104-wide slots leave
  // gaps of 36. The bound must match the number of icons.
  for (int i = 0; i < 5; ++i) {
    GameObject* slot = kit::Node(body, std::string("Item") + std::to_string(i), {0.5f, 0.5f},
                                 {-280.f + 140.f * static_cast<float>(i), -20}, {104, 104});
    kit::AddSliced(slot, art.Get("panel_dark"));
    GameObject* ic = kit::Node(slot, "Icon", {0.5f, 0.5f}, {0, 2}, {78, 78});
    kit::AddImage(ic, art.Get(icons[i]));
  }

  // Loading bar with its caption and the busy indicator beside it.
  GameObject* bar = kit::Node(body, "Progress", {0.5f, 0}, {-50, 160}, {560, 44});
  kit::AddSliced(bar, art.Get("progress_bg"));
  // Ten units smaller than the bar both ways, which leaves a border of 5 all round the fill.
  GameObject* area = kit::Node(bar, "FillArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
  GameObject* fill = kit::Node(area, "Fill", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  kit::AddSliced(fill, art.Get("progress_fill"));
  auto* slider = bar->AddComponent<platform::Slider>();
  slider->fillRect = MakeHandle(fill->GetComponent<platform::RectTransform>());
  // The bar only displays: its value comes from the director's Update, not from dragging.
  slider->interactable = false;
  slider->transition = platform::SelectableTransition::None;
  progress = MakeHandle(slider);
  // Made after the fill area, so the caption is drawn over the fill.
  GameObject* loading = kit::Node(bar, "Caption", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  kit::AddText(loading, L("key_loading"), 26, Color::White(), platform::TextAlign::Center, 2);
  // The bar's right edge is at x = -50 + 280 = 230, so the indicator at 300 sits just past it.
  info.busy = MakeBusyIndicator(art, body, {0.5f, 0}, {300, 160}, 84);

  auto* get = kit::MakeButton(art, body, "GetButton", "green", L("key_freecoins_get_btn"), {0.5f, 0}, {-170, 60},
                              {300, 96}, "icon_coin");
  // The handler changes only the stored count; it updates no label itself.
  get->onClick.Add(get, [] { GlobalGameData::IncreaseCoins(200, "ui_demo"); });
  auto* spend = kit::MakeButton(art, body, "SpendButton", "orange", L("key_liferefill_hints_tab") + " -50", {0.5f, 0},
                                {170, 60}, {300, 96}, "icon_magnifier");
  spend->onClick.Add(spend, [] {
    GlobalGameData::DecreaseCoins(50, "ui_demo");
    AudioManager::OpenAudio(AudioType::BUY_BTN);
  });
  auto* close = kit::MakeRoundButton(art, w.root, "Close", "red", "icon_close", {1, 1}, {-30, -30}, 92);
  screen->backButton = MakeHandle(close);
  s->SetActive(false);
  return screen;
}

// Put together like the sample screen, but marked as a popup, and with two buttons that do the
// same thing: hide it.
DemoScreen* BuildSamplePopup(const UiArt& art, GameObject* layer) {
  GameObject* s = kit::Fill(layer, "SamplePopup");
  auto* dim = kit::MakeDimmer(s);
  kit::Window w = kit::MakeWindow(art, s, "Window", {760, 470}, L("key_exit_title"));
  auto* popup = s->AddComponent<DemoScreen>();
  popup->isPopup = true;
  popup->backgroundFaderImg = MakeHandle(dim);
  popup->windowRt = MakeHandle(w.root->GetComponent<platform::RectTransform>());
  GameObject* descr = kit::Node(w.body, "Descr", {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-40, 130});
  auto* d = kit::AddText(descr, L("key_exit_descr"), 38, kit::kInk);
  d->wrap = true;
  auto* ok = kit::MakeButton(art, w.body, "OkButton", "blue", L("key_ok_btn"), {0.5f, 0}, {-150, 56}, {260, 92});
  auto* cancel = kit::MakeButton(art, w.body, "CloseButton", "red", L("key_close_btn"), {0.5f, 0}, {150, 56}, {260, 92});
  // The handlers capture a handle by value, so a click after the popup is destroyed does nothing.
  Handle<DemoScreen> h = MakeHandle(popup);
  auto hide = [h] {
    if (h) h->hideScreen(nullptr);
  };
  ok->onClick.Add(ok, hide);
  cancel->onClick.Add(cancel, hide);
  popup->backButton = MakeHandle(cancel);
  s->SetActive(false);
  return popup;
}

}  // namespace

UiDemoInfo BuildUiDemo(platform::App& app) {
  UiDemoInfo info;
  // Services may be absent; the art is then made from a literal "{}" instead of the resources, and
  // the building goes on.
  auto* services = platform::Services::Get();
  std::shared_ptr<UiArt> art = services ? std::make_shared<UiArt>(app.renderer(), services->resources())
                                        : std::make_shared<UiArt>(app.renderer(), std::string("{}"), std::string());
  info.frame = BuildScreenFrame(app, *art, false);
  Backdrop(*art, info.frame.canvas->gameObject());

  // Sound, as the game has it.
  BindStoredSoundSettings();
  // The stored settings are bound first, so they are in place when LoadFromData runs.
  GameObject* sound = app.world().CreateObject("AudioManager", info.frame.root);
  sound->AddComponent<AudioManager>()->LoadFromData();

  Handle<platform::Slider> progress;
  info.screen = BuildSampleScreen(*art, info.frame.screens, info, progress);
  // Built after the screen in the same layer, so the popup lies on top of it.
  info.popup = BuildSamplePopup(*art, info.frame.screens);
  // The fields are set before the root is activated, so they are filled when Start launches run().
  auto* director = info.frame.root->AddComponent<UiDemoDirector>();
  director->screen = MakeHandle(info.screen);
  director->popup = MakeHandle(info.popup);
  director->busy = MakeHandle(info.busy);
  director->progress = progress;
  director->art = art;
  info.frame.root->SetActive(true);
  // The curtain starts closed over the scene, as at the start of the game.
  BackCurtainAnimation::ShowNow();
  // Only the building is finished here; opening the store and showing the screens is left to
  // run().
  platform::Log::Info("[UiDemo] ready");
  return info;
}

}  // namespace korvix::ui

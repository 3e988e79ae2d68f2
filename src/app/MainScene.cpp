#include "app/MainScene.h"

#include <fmt/format.h>

#include "app/MainController.h"
#include "content/Localization.h"
#include "content/PushNotify.h"
#include "content/TJ.h"
#include "core/AccessSettings.h"
#include "core/GlobalGameData.h"
#include "core/StoredSoundSettings.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GuideMask.h"
#include "scene/HOGameCam.h"
#include "rules/HOGamePlayController.h"
#include "rules/LevelScreenRig.h"
#include "rules/LifeLoseOnFailManager.h"
#include "rules/RescueAds.h"
#include "scene/SceneComponents.h"
#include "screens/BackCurtainAnimation.h"
#include "screens/ConnectionBanner.h"
#include "screens/FinishScreen.h"
#include "screens/HelpScreen.h"
#include "screens/LifeLoseScreen.h"
#include "screens/LoadingScreens.h"
#include "screens/OptionsScreen.h"
#include "screens/RescueScreens.h"
#include "screens/ScreenFrame.h"
#include "screens/StartPauseScreen.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "shop/AdsManager.h"
#include "shop/NivraUIManager.h"
#include "tutorial/GuideUI.h"
#include "util/AudioManager.h"

namespace korvix {

using platform::Handle;
using platform::MakeHandle;
using ui::StartPauseScreen;

// --- MainSceneLinks -------------------------------------------------------------------------

void MainSceneLinks::RemapReferences(const platform::CloneMap& m) {
  m.Remap(level);
  m.Remap(lifeLose);
  m.Remap(startPause);
  m.Remap(finish);
  m.Remap(preloader);
  m.Remap(guide);
}

void MainSceneLinks::panels(bool show, bool live) {
  auto* coins = ui::UIManager::GetCoinsPanel();
  auto* lives = ui::UIManager::GetLifePanel();
  if (show) {
    if (coins) {
      coins->Show();
      coins->EnableBtns(live);
    }
    if (lives) {
      lives->Show();
      lives->EnableBtns(live);
    }
  } else {
    if (coins) coins->Hide(true);
    if (lives) lives->Hide(true);
  }
}

void MainSceneLinks::CurtainShowNow() { ui::BackCurtainAnimation::ShowNow(); }
void MainSceneLinks::CurtainShow(std::function<void()> complete) { ui::BackCurtainAnimation::Show(std::move(complete)); }
void MainSceneLinks::CurtainHide(std::function<void()> complete) { ui::BackCurtainAnimation::Hide(std::move(complete)); }

void MainSceneLinks::PreloaderShow(float delay, float hideAfterSecs) {
  if (auto* p = preloader.Get()) p->Show(delay, hideAfterSecs);
}
void MainSceneLinks::PreloaderHide() {
  if (auto* p = preloader.Get()) p->Hide(nullptr);
}
void MainSceneLinks::PrestartSetProgress(float value) { ui::GamePrestartScreen::SetProgress(value); }
void MainSceneLinks::PrestartHide(std::function<void()> complete) { ui::GamePrestartScreen::HideIfShown(std::move(complete)); }

void MainSceneLinks::StartScreenShow(std::function<void()> onPress, std::function<void()> onPlay) {
  StartPauseScreen* s = startPause.Get();
  if (!s) {
    platform::Log::Error("[MainScene] no start screen: play starts at once");
    if (onPress) onPress();
    if (onPlay) onPlay();
    return;
  }
  ui::UIManager::HideStageUI();
  panels(true, true);
  Handle<MainSceneLinks> self = MakeHandle(this);
  // A new player's first start screen points at its button.
  mLevelGuideDone = false;
  StopTask("levelGuide");
  if (GlobalGameData::Level() == 1 && GlobalGameData::TutorEnabled()) StartTask(showLevelGuideWhenUp(), "levelGuide");
  s->Show(
      StartPauseScreen::ScreenType::Start, nullptr,
      [onPlay](StartPauseScreen::BtnTypes) {
        if (onPlay) onPlay();
      },
      [self, onPress] {
        if (self) self->panels(false, false);
        if (onPress) onPress();
      });
}

void MainSceneLinks::FinishScreenShow(std::function<void(FinishBtnTypes)> onBtn) {
  platform::Log::Info("FinishScreenShow");
  ui::FinishScreen* f = finish.Get();
  if (!f) {
    platform::Log::Error("[MainScene] no finish screen: the reward stands as credited");
    if (onBtn) onBtn(FinishBtnTypes::NoThanks);
    return;
  }
  ui::UIManager::HideStageUI();
  // The curtain closes behind the finish screen: the won scene gives way to the reward.
  ui::BackCurtainAnimation::Show(nullptr);
  Handle<MainSceneLinks> self = MakeHandle(this);
  f->Show(
      [self] {
        if (self) self->panels(true, true);
      },
      [onBtn](ui::FinishScreen::BtnTypes b) {
        if (onBtn) onBtn(b == ui::FinishScreen::BtnTypes::Double ? FinishBtnTypes::Double : FinishBtnTypes::NoThanks);
      },
      nullptr);
}

platform::Task MainSceneLinks::showLevelGuideWhenUp() {
  // The level panel draws above the screens: it shows while the start screen is up and
  // nothing lies over it (the splash, the options or help screen, the refill screen), and
  // goes for good with the press of the start button.
  bool shown = false;
  while (true) {
    co_await platform::NextFrame();
    if (mLevelGuideDone) break;
    StartPauseScreen* s = startPause.Get();
    tutorial::GuideUI* g = guide.Get();
    if (!s || !g || !s->startContinueBtn || !StartPauseScreen::IsShowing() ||
        StartPauseScreen::CurrentType() != StartPauseScreen::ScreenType::Start || GlobalGameData::Level() != 1)
      break;
    const bool covered = ui::GamePrestartScreen::Instance() || ui::BaseScreen::AnyActive() || !s->ButtonsLive();
    if (!covered && !shown) {
      // The splash fades for a moment after it has let go.
      co_await platform::WaitRealtime(0.5);
      if (mLevelGuideDone || !startPause || !guide || ui::BaseScreen::AnyActive() || !StartPauseScreen::IsShowing() ||
          !startPause->ButtonsLive())
        continue;
      auto* area = startPause->startContinueBtn->gameObject()->GetComponent<platform::RectTransform>();
      guide->SetMaskColor({0, 0, 0, 0.5f});
      guide->ShowGuide(guide->levelPanel.Get(), false, area, nullptr);
      shown = true;
    } else if (covered && shown) {
      if (g->Shown() == g->levelPanel.Get()) g->HideGuide();
      shown = false;
    }
  }
  if (auto* g = guide.Get(); g && shown && g->Shown() == g->levelPanel.Get()) g->HideGuide();
}

void MainSceneLinks::LevelGuidePressed() {
  mLevelGuideDone = true;
  if (auto* g = guide.Get(); g && g->Shown() && g->Shown() == g->levelPanel.Get()) g->HideGuide();
}

bool MainSceneLinks::GuideHoldsBackKey() const {
  tutorial::GuideUI* g = guide.Get();
  if (!g || !g->HoldsTouches()) return false;
  // The level's panels lie below the game's screens: one open over them takes the key.
  return !ui::BaseScreen::AnyActive() && !StartPauseScreen::IsShowing();
}

bool MainSceneLinks::StartOrFinishScreenShowing() const {
  return (StartPauseScreen::IsShowing() && StartPauseScreen::CurrentType() != StartPauseScreen::ScreenType::Pause) ||
         ui::FinishScreen::IsActive();
}

void MainSceneLinks::SetHuTui(bool on) { ui::ScreenShell::SetHuTui(on); }

void MainSceneLinks::UnloadUnUsed(std::function<void()> complete) {
  if (auto* l = level.Get()) l->UnloadUnUsed(std::move(complete));
  else if (complete) complete();
}

void MainSceneLinks::Preload() {
  if (auto* l = level.Get()) l->Preload();
}

void MainSceneLinks::Init(bool needRestore, std::function<void()> complete) {
  if (auto* l = level.Get()) l->Init(needRestore, std::move(complete));
  else if (complete) complete();
}

void MainSceneLinks::StartGame(std::function<void(MainFlowResults)> finishCb) {
  HOGamePlayController* l = level.Get();
  if (!l) {
    platform::Log::Error("[MainScene] no level controller");
    return;
  }
  // Play begins: the panels and buttons of the level come in.
  ui::UIManager::ShowStageUIAnim(nullptr);
  l->StartGame([finishCb](HOGamePlayController::FinishResults r) {
    if (finishCb) finishCb(static_cast<MainFlowResults>(static_cast<int32_t>(r)));
  });
}

bool MainSceneLinks::RestartAdIsReady() { return ads::AdsManager::AdIsReady(ads::PlacementId::game_restart); }

void MainSceneLinks::ShowRestartAd(std::function<void()> done) {
  ads::AdsManager::ShowAd(
      ads::PlacementId::game_restart, [done](ads::AdShowResTypes) {
        if (done) done();
      },
      -1);
}

void MainSceneLinks::StartLifeLose(LifeLoseRequestTypes reqType, std::function<void(LifeLoseResultTypes)> complete) {
  LifeLoseOnFailManager* m = lifeLose.Get();
  auto answer = [complete](LifeLoseOnFailManagerResultTypes r) {
    if (complete)
      complete(r == LifeLoseOnFailManagerResultTypes::RestartLevel ? LifeLoseResultTypes::RestartLevel
                                                                   : LifeLoseResultTypes::BackToStartScreen);
  };
  if (!m) {
    // Without the life-loss flow the failure still costs its life.
    GlobalGameData::DecreaseLifeCount();
    GlobalGameData::SaveImportant();
    answer(GlobalGameData::LifeCount() > 0 ? LifeLoseOnFailManagerResultTypes::RestartLevel
                                           : LifeLoseOnFailManagerResultTypes::BackToStartScreen);
    return;
  }
  m->StartLifeLose(reqType == LifeLoseRequestTypes::Bomb ? LifeLoseOnFailManagerRequestTypes::Bomb
                                                         : LifeLoseOnFailManagerRequestTypes::AddTime,
                   answer);
}

void MainSceneLinks::CheckTimerVisibility() { ui::UIManager::CheckTimerVisibility(); }

void MainSceneLinks::StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) {
  StartPauseScreen* s = startPause.Get();
  if (!s) {
    NoLevelScreens::Instance().StartPauseScreenShow(std::move(onBtnClick));
    return;
  }
  panels(true, true);
  Handle<MainSceneLinks> self = MakeHandle(this);
  s->Show(
      StartPauseScreen::ScreenType::Pause, nullptr,
      [onBtnClick](StartPauseScreen::BtnTypes b) {
        if (onBtnClick) onBtnClick(b == StartPauseScreen::BtnTypes::Restart ? PauseBtn::Restart : PauseBtn::Play);
      },
      [self] {
        if (self) self->panels(false, false);
      });
}

// The offers are the rescue screens of the screen manager (ui::UiLevelOfferScreens forwards
// to it; only its offer operations are used here).
namespace {
ui::UiLevelOfferScreens& Offers() {
  static ui::UiLevelOfferScreens offers;
  return offers;
}
}  // namespace

void MainSceneLinks::AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) {
  Offers().AddTimeScreenShow(std::move(onBtnClick));
}
void MainSceneLinks::AddTimeScreenHide(std::function<void()> hideComplete) {
  Offers().AddTimeScreenHide(std::move(hideComplete));
}
void MainSceneLinks::BombScreenShow(std::function<void(BombBtn)> onBtnClick) {
  Offers().BombScreenShow(std::move(onBtnClick));
}
void MainSceneLinks::BombScreenHide(std::function<void()> hideComplete) {
  Offers().BombScreenHide(std::move(hideComplete));
}
void MainSceneLinks::OfferScreenEnableBtns(bool enable) { Offers().OfferScreenEnableBtns(enable); }
void MainSceneLinks::LifeRefillScreenShowHints(std::function<void()> hidden) {
  ui::UIManager::LifeRefillScreenShow(ui::LifeRefillScreenPanelTypes::Hints, nullptr, std::move(hidden), true);
}

ILevelScreens* MainSceneLinks::LevelScreens() {
  if (offers) return offers.get();
  return this;
}

// --- RootDI ---------------------------------------------------------------------------------

void RootDI::RemapReferences(const platform::CloneMap& m) {
  m.Remap(links);
  m.Remap(mainController);
  m.Remap(gamePlayController);
  m.Remap(lifeLoseManager);
}

void RootDI::Awake() {
  MainSceneLinks* l = links.Get();
  if (auto* mc = mainController.Get()) {
    mc->SetupDI(l);
    mc->SetLevel(l);
    mc->SetScreens(l);
    mc->SetAds(l);
  }
  if (auto* gc = gamePlayController.Get()) {
    gc->SetScreens(l ? l->LevelScreens() : nullptr);
    gc->SetAds(&AdsManagerLevelAds::Instance());
  }
}

void RootDI::Start() { TJ::inst().app_home_show(); }

// --- Assembly -------------------------------------------------------------------------------

MainSceneInfo BuildMainScene(platform::App& app) {
  MainSceneInfo info;
  auto* services = platform::Services::Get();
  auto art = services ? std::make_shared<ui::UiArt>(app.renderer(), services->resources())
                      : std::make_shared<ui::UiArt>(app.renderer(), std::string("{}"), std::string());
  localization::LocalizationManager::Init();
  // The crime-scene bundles are read into the scene's own components.
  RegisterSceneComponents();

  // The level screen: camera, level UI and the controller. Its canvas draws below the main
  // canvas, so the curtain and the screens cover it.
  LevelScreenOptions levelOptions;
  levelOptions.art = [art](const std::string& name) { return art->Has(name) ? art->Get(name) : nullptr; };
  LevelScreenRig rig = BuildLevelScreen(app.world(), levelOptions);
  if (rig.canvas) rig.canvas->sortingOrder = 5;
  // The lessons draw over the level screen (and under the screens).
  info.tutorial = BuildTutorialUI(app.world(), rig, levelOptions.art);

  ui::ScreenFrame frame = BuildScreenFrame(app, *art, false);
  info.root = frame.root;
  frame.manager->gameCamera = MakeHandle(rig.camera);
  frame.manager->canvasGameUI = MakeHandle(rig.canvas);
  frame.manager->timerTextPanel = MakeHandle(rig.timerPanel);
  frame.manager->bombIconPanel = MakeHandle(rig.bombIcon);
  if (rig.pauseBtn) frame.manager->levelPauseBtn = MakeHandle(rig.pauseBtn->gameObject());

  // The player's accessibility options are in effect before the first frame is drawn.
  AccessSettings::LoadAccessSettings();
  BindStoredSoundSettings();
  platform::GameObject* sound = app.world().CreateObject("AudioManager", frame.root);
  sound->AddComponent<AudioManager>()->LoadFromData();

  info.startPause = ui::BuildStartPauseScreen(*art, frame.screens);
  info.preloader = ui::BuildPreloaderScreen(*art, frame.screens);
  info.finish = ui::BuildFinishScreen(*art, frame.screens);
  ui::BuildRescueScreens(*art, frame);
  // The options and help popups open over the start and pause screens.
  frame.manager->optionsScreenUI = MakeHandle(static_cast<ui::BaseScreen*>(ui::BuildOptionsScreen(*art, frame.screens)));
  frame.manager->helpScreenUI = MakeHandle(static_cast<ui::BaseScreen*>(ui::BuildHelpScreen(*art, frame.screens)));
  ui::BuildGamePrestartScreen(*art, frame.screens);
  // The network probe and its banner (the advert buttons lock while the network is missing).
  info.internet = ui::BuildConnectionBanner(*art, frame);
  // Reminders for a player who leaves (cancelled while they play), naming their level.
  platform::GameObject* pushObj = app.world().CreateObject("PushNotifyManager", frame.root);
  info.push = pushObj->AddComponent<push::PushNotifyManager>();
  info.push->levelSource = [] { return GlobalGameData::Level(); };
  frame.manager->startpauseScreenUI = MakeHandle(static_cast<platform::Component*>(info.startPause));
  frame.manager->preloaderScreenUI = MakeHandle(static_cast<ui::BaseScreen*>(info.preloader));
  frame.manager->finishScreenUI = MakeHandle(static_cast<ui::BaseScreen*>(info.finish));

  platform::GameObject* lifeLoseObj = app.world().CreateObject("LifeLoseOnFailManager", frame.root);
  auto* lifeLose = lifeLoseObj->AddComponent<LifeLoseOnFailManager>();
  lifeLose->SetScreens(&ui::UiLifeLoseScreens::Instance());

  auto* links = frame.root->AddComponent<MainSceneLinks>();
  links->level = MakeHandle(rig.controller);
  links->lifeLose = MakeHandle(lifeLose);
  links->startPause = MakeHandle(info.startPause);
  links->finish = MakeHandle(info.finish);
  links->preloader = MakeHandle(info.preloader);
  links->art = art;
  links->offers = std::make_shared<ui::UiLevelOfferScreens>(links);

  platform::GameObject* mcObj = app.world().CreateObject("MainController", frame.root);
  info.controller = mcObj->AddComponent<MainController>();
  auto* di = frame.root->AddComponent<RootDI>();
  di->links = MakeHandle(links);
  di->mainController = MakeHandle(info.controller);
  di->gamePlayController = MakeHandle(rig.controller);
  di->lifeLoseManager = MakeHandle(lifeLose);
  // Wired now as well: the level controller is already awake in its own object.
  di->Awake();
  // The publisher shell above the screens: the back key's exit question (leaving saves), the
  // settings panel and the advert slots. Back on the start screen reaches it; the game's
  // screens and the level take the key first.
  if (!Nivra::UIManager::Hooks.startPauseButton)
    Nivra::UIManager::Hooks.startPauseButton = []() -> std::optional<std::string> {
      auto* s = StartPauseScreen::instance();
      if (!s || !StartPauseScreen::IsShowing() || !s->startContinueBtnTexts()) return std::nullopt;
      return s->startContinueBtnTexts()->text;
    };
  info.shell = Nivra::BuildShell(app.world());
  info.level = rig.controller;
  info.pauseBtn = rig.pauseBtn;
  info.camera = rig.camera;
  info.rig = rig;
  info.links = links;
  // The first level's guide layer, between the level screen and the game's screens.
  tutorial::GuideLayerOptions guideOptions;
  guideOptions.art = levelOptions.art;
  guideOptions.sortingInLevel = 6;
  guideOptions.sortingOverScreens = 20;
  info.guide = tutorial::BuildGuideLayer(app.world(), guideOptions);
  links->guide = MakeHandle(info.guide);
  rig.controller->SetGuide(info.guide);
  // While the guide mask shows, the scene camera takes no gestures and the back key does
  // nothing; the start screen's button hides the level panel.
  HOGameCam::IsGuideShowing = [] { return platform::GuideMask::IsShowing(); };
  Nivra::UIManager::Hooks.anyGuidePanelShown = [l = MakeHandle(links)] { return l && l->GuideHoldsBackKey(); };
  StartPauseScreen::hideGuide = [l = MakeHandle(links)] {
    if (l) l->LevelGuidePressed();
  };
  frame.root->SetActive(true);
  // The splash goes to the very top of the screens layer.
  if (auto* pre = ui::GamePrestartScreen::Instance()) pre->gameObject()->SetSiblingIndex(static_cast<int>(frame.screens->ChildCount()) - 1);
  platform::Log::Info("[MainScene] ready");
  return info;
}

}  // namespace korvix

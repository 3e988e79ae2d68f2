#pragma once
// The scene "main", assembled in code as a scene editor would hold it: the game camera and the
// level screen (items panel, timer, hint and pause buttons, combo) with its level controller,
// the lessons over it, the main UI canvas with the curtain, the coins and lives panels, the start/pause, loading
// and finish screens and the splash, the sound, the life-loss flow, the main controller and
// RootDI, which wires them together before any of them works.
#include <memory>

#include "app/MainFlowPorts.h"
#include "platform/App.h"
#include "platform/Object.h"
#include "rules/LevelHooks.h"
#include "rules/LevelScreenRig.h"
#include "tutorial/TutorialRig.h"

namespace platform {
class Button;
class Camera;
}  // namespace platform

namespace Nivra {
class UIManager;
}

namespace korvix::tutorial {
class GuideUI;
}

namespace korvix {

class HOGamePlayController;
class MainController;
class InternetChecker;
namespace push {
class PushNotifyManager;
}
class LifeLoseOnFailManager;
namespace ui {
class UiArt;
class StartPauseScreen;
class FinishScreen;
class PreloaderScreen;
class GamePrestartScreen;
class UiLevelOfferScreens;
}  // namespace ui

// The screens, the level and the adverts as the main flow and the level controller ask for
// them, over the scene's real pieces.
class MainSceneLinks : public platform::ComponentT<MainSceneLinks>,
                       public IMainFlowScreens,
                       public IMainFlowLevel,
                       public IMainFlowAds,
                       public IMainFlowLifeLose,
                       public ILevelScreens {
 public:
  platform::Handle<HOGamePlayController> level;
  platform::Handle<LifeLoseOnFailManager> lifeLose;
  platform::Handle<ui::StartPauseScreen> startPause;
  platform::Handle<ui::FinishScreen> finish;
  platform::Handle<ui::PreloaderScreen> preloader;
  std::shared_ptr<ui::UiArt> art;  // the sprites of the screens are made from it
  // The level's offers and refill screens; they hand the pause screen back to these links.
  std::shared_ptr<ui::UiLevelOfferScreens> offers;
  // The first level's guide layer (the level panel of the start screen is shown from here).
  platform::Handle<tutorial::GuideUI> guide;
  ILevelScreens* LevelScreens();
  // True while a guide panel that holds the player's touches is on screen and no game screen
  // covers it: the back key then does nothing. The panels that let touches through (the start
  // screen's level panel, the marker's get panel) leave the key as it is.
  bool GuideHoldsBackKey() const;
  // The start screen's button was pressed: its level panel goes for good.
  void LevelGuidePressed();

  // IMainFlowScreens.
  void CurtainShowNow() override;
  void CurtainShow(std::function<void()> complete) override;
  void CurtainHide(std::function<void()> complete) override;
  void PreloaderShow(float delay, float hideAfterSecs) override;
  void PreloaderHide() override;
  void PrestartSetProgress(float value) override;
  void PrestartHide(std::function<void()> complete) override;
  void StartScreenShow(std::function<void()> onPress, std::function<void()> onPlay) override;
  void FinishScreenShow(std::function<void(FinishBtnTypes)> onBtn) override;
  bool StartOrFinishScreenShowing() const override;
  void SetHuTui(bool on) override;

  // IMainFlowLevel.
  void UnloadUnUsed(std::function<void()> complete) override;
  void Preload() override;
  void Init(bool needRestore, std::function<void()> complete) override;
  void StartGame(std::function<void(MainFlowResults)> finish) override;

  // IMainFlowAds.
  bool RestartAdIsReady() override;
  void ShowRestartAd(std::function<void()> done) override;

  // IMainFlowLifeLose.
  void StartLifeLose(LifeLoseRequestTypes reqType, std::function<void(LifeLoseResultTypes)> complete) override;

  // ILevelScreens (the in-level screens).
  void CheckTimerVisibility() override;
  void StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) override;
  void AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) override;
  void AddTimeScreenHide(std::function<void()> hideComplete) override;
  void BombScreenShow(std::function<void(BombBtn)> onBtnClick) override;
  void BombScreenHide(std::function<void()> hideComplete) override;
  void LifeRefillScreenShowHints(std::function<void()> hidden) override;
  void OfferScreenEnableBtns(bool enable) override;

  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void panels(bool show, bool live);
  platform::Task showLevelGuideWhenUp();
  bool mLevelGuideDone = false;
};

// Wires the scene's components to each other when it wakes (before any of them starts), and
// reports the home screen when it starts.
class RootDI : public platform::ComponentT<RootDI> {
 public:
  platform::Handle<MainSceneLinks> links;
  platform::Handle<MainController> mainController;
  platform::Handle<HOGamePlayController> gamePlayController;
  platform::Handle<LifeLoseOnFailManager> lifeLoseManager;

  void Awake() override;
  void Start() override;
  void RemapReferences(const platform::CloneMap& m) override;
};

struct MainSceneInfo {
  platform::GameObject* root = nullptr;
  MainController* controller = nullptr;
  HOGamePlayController* level = nullptr;
  MainSceneLinks* links = nullptr;
  ui::StartPauseScreen* startPause = nullptr;
  ui::FinishScreen* finish = nullptr;
  ui::PreloaderScreen* preloader = nullptr;
  platform::Button* pauseBtn = nullptr;
  Nivra::UIManager* shell = nullptr;  // the publisher shell (exit question, settings)
  InternetChecker* internet = nullptr;  // the network probe and its banner
  push::PushNotifyManager* push = nullptr;  // reminders for a player who leaves
  platform::Camera* camera = nullptr;
  tutorial::GuideUI* guide = nullptr;  // the first level's guide layer
  LevelScreenRig rig;  // the level screen inside it
  TutorialRig tutorial;  // the lessons over the level screen
};

// Builds scene "main" into the app's world and activates it; the main loop starts on the
// first frame. The app must have its Services.
MainSceneInfo BuildMainScene(platform::App& app);

}  // namespace korvix

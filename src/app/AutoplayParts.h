#pragma once
// The autoplay bot's pieces that its two drivers (through the main loop, and on the level
// controller alone) share: the screens and adverts it answers itself, the scene objects it
// plays on as checked handles, and its plan for one level. Internal to app/Autoplay.cpp.
#include <functional>
#include <string>

#include "app/MainController.h"
#include "app/Autoplay.h"
#include "core/ModeTypes.h"
#include "platform/Handle.h"
#include "platform/Log.h"
#include "platform/scene2d/Camera.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/HOGamePlayController.h"
#include "rules/LevelScreenRig.h"
#include "screens/FinishScreen.h"
#include "screens/StartPauseScreen.h"
#include "tutorial/TutorialGameUI.h"

namespace seekwell::autoplay {

using korvix::HOGamePlayController;
using Result = HOGamePlayController::FinishResults;

// The bot's side of the in-level screens: it answers each offer by its plan.
struct BotScreens : korvix::ILevelScreens {
  std::function<void(PauseBtn)> pause;
  std::function<void(AddTimeBtn)> addTime;
  std::function<void(BombBtn)> bomb;
  std::function<void()> refillHidden;
  void CheckTimerVisibility() override {}
  void StartPauseScreenShow(std::function<void(PauseBtn)> cb) override { pause = std::move(cb); }
  void AddTimeScreenShow(std::function<void(AddTimeBtn)> cb) override { addTime = std::move(cb); }
  void AddTimeScreenHide(std::function<void()> done) override {
    addTime = nullptr;
    if (done) done();
  }
  void BombScreenShow(std::function<void(BombBtn)> cb) override { bomb = std::move(cb); }
  void BombScreenHide(std::function<void()> done) override {
    bomb = nullptr;
    if (done) done();
  }
  void LifeRefillScreenShowHints(std::function<void()> hidden) override { refillHidden = std::move(hidden); }
  bool StartOrFinishScreenShowing() const override { return false; }
};

// Rescue adverts the bot "watches" at once.
struct BotAds : korvix::ILevelAds {
  void ShowAd(const std::string& placement, std::function<void(Result)> cb) override {
    platform::Log::Info("[Autoplay] watches the advert " + placement);
    if (cb) cb(Result::Watched);
  }
};

// The scene objects the bot plays on, held as checked handles: every frame reads them afresh,
// and the bot stops (logged) once one of them has gone.
struct BotTargets {
  platform::Handle<HOGamePlayController> controller;
  platform::Handle<platform::Camera> camera;
  platform::Handle<platform::Button> pauseBtn;
  platform::Handle<korvix::BoosterHintBtn> hintBtn;
  // Through the main loop only.
  platform::Handle<korvix::MainController> flow;
  platform::Handle<korvix::ui::StartPauseScreen> startPause;
  platform::Handle<korvix::ui::FinishScreen> finish;
  platform::Handle<korvix::TutorialGameUI> lessons;  // optional: without it no lesson runs

  explicit BotTargets(const korvix::LevelScreenRig& rig = {})
      : controller(platform::MakeHandle(rig.controller)),
        camera(platform::MakeHandle(rig.camera)),
        pauseBtn(platform::MakeHandle(rig.pauseBtn)),
        hintBtn(platform::MakeHandle(rig.hintBtn)) {}
  bool LevelAlive() const { return controller && camera && pauseBtn && hintBtn; }
  bool FlowAlive() const { return LevelAlive() && flow && startPause && finish; }
};

// What the bot sets out to do in one level, fitted to the level, and how far it has got. Both
// drivers play by it and report from it.
struct LevelPlan {
  AutoplayPlan plan = AutoplayPlan::Win;
  AutoplayPlan initialPlan = AutoplayPlan::Win;  // as chosen for the level (a rescue ends as Win)
  korvix::ModeTypes mode = korvix::ModeTypes::standart;
  bool timed = true;
  bool useHints = false;  // a Win plan asks for a hint now and then
  int level = 0;
  std::string scene;
  int coinsBefore = 0;
  double start = 0;
  bool paused = false;     // the pause of a PauseRestart plan has been made
  bool restarted = false;  // and Restart chosen on the pause screen
  bool rescued = false;    // a rescue offer has been taken

  // Takes a rescue offer once under a Rescue plan (then the bot plays to win); declines others.
  bool TakeOffer() {
    const bool take = plan == AutoplayPlan::Rescue && !rescued;
    rescued = rescued || take;
    return take;
  }
  bool WaitsForTheBomb() const {
    return plan == AutoplayPlan::BombOut || (plan == AutoplayPlan::Rescue && mode == korvix::ModeTypes::bomb);
  }
  bool RunsOutTheClock() const { return plan == AutoplayPlan::TimeOut || plan == AutoplayPlan::Rescue; }
};

// The bot's moves in play.
enum class Move { Wait, Pause, Mistake, Hint, Find };

}  // namespace seekwell::autoplay

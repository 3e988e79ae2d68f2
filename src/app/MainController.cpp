#include "app/MainController.h"

#include <fmt/format.h>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "screens/FinishReward.h"

namespace korvix {

const char* ToString(MainFlowResults r) {
  switch (r) {
    case MainFlowResults::FailTime: return "FailTime";
    case MainFlowResults::FailBomb: return "FailBomb";
    case MainFlowResults::RestartByPause: return "RestartByPause";
    case MainFlowResults::RestartByBomb: return "RestartByBomb";
    case MainFlowResults::RestartByTime: return "RestartByTime";
    case MainFlowResults::Success: return "Success";
    case MainFlowResults::Next: return "Next";
  }
  return "unknown";
}

const char* MainController::FlowStateName(FlowState s) {
  switch (s) {
    case FlowState::Created: return "Created";
    case FlowState::Initialising: return "Initialising";
    case FlowState::FakeProgress: return "FakeProgress";
    case FlowState::Unloading: return "Unloading";
    case FlowState::HidingSplash: return "HidingSplash";
    case FlowState::WaitingForPlay: return "WaitingForPlay";
    case FlowState::PreparingLevel: return "PreparingLevel";
    case FlowState::Uncovering: return "Uncovering";
    case FlowState::Playing: return "Playing";
    case FlowState::FinishScreen: return "FinishScreen";
    case FlowState::CoveringForNext: return "CoveringForNext";
    case FlowState::LifeLoss: return "LifeLoss";
    case FlowState::CoveringForRestart: return "CoveringForRestart";
    case FlowState::RestartAdvert: return "RestartAdvert";
  }
  return "unknown";
}

namespace {

MainController* sInstance = nullptr;

constexpr platform::Ticks kMinuteTicks = 60 * platform::kTicksPerSecond;

// Without a life-loss screen: the failure costs a life; with lives left the level is replayed,
// without any the player goes back to the start screen (where Play opens the refill screen).
class PlainLifeLose : public IMainFlowLifeLose {
 public:
  void StartLifeLose(LifeLoseRequestTypes, std::function<void(LifeLoseResultTypes)> complete) override {
    GlobalGameData::DecreaseLifeCount();
    GlobalGameData::SaveImportant();
    if (complete)
      complete(GlobalGameData::LifeCount() > 0 ? LifeLoseResultTypes::RestartLevel : LifeLoseResultTypes::BackToStartScreen);
  }
};
PlainLifeLose sPlainLifeLose;

// Waits until a callback has set the flag (the flag lives in the loop's shared flags). The
// awaiter is named before it is awaited: GCC 12 mishandles temporaries inside co_await.
platform::WaitAwaiter untilSet(const bool* flag) {
  return platform::Until([flag] { return *flag; });
}

// The cross-promotion widget comes up half a second of real time after the start screen.
platform::Task huTuiLater(IMainFlowScreens* screens) {
  co_await platform::WaitRealtime(MainController::kHuTuiDelaySeconds);
  screens->SetHuTui(true);
}

}  // namespace

// The per-pass flags. Callbacks hold them shared, so a late callback after the controller has
// gone writes into memory that still exists and changes nothing.
struct MainController::Flags {
  bool globalGameDataDone = false;
  bool playClicked = false, resourcesUnload = false, gamePrestartHided = false, gameInited = false,
       curtainHided = false, gameDone = false, finishScreenDone = false, curtainShowed = false,
       lifeLoseLogicDone = false, adRestartDone = false;
  MainFlowResults endRes = MainFlowResults::RestartByPause;
  LifeLoseResultTypes lifeLoseRes = LifeLoseResultTypes::RestartLevel;
  void ClearPass() {
    playClicked = resourcesUnload = gamePrestartHided = gameInited = curtainHided = gameDone = finishScreenDone =
        curtainShowed = lifeLoseLogicDone = adRestartDone = false;
  }
};

MainController* MainController::instance() { return sInstance; }

platform::Ticks MainController::Now() const {
  auto* s = platform::Services::Get();
  return s ? s->clock().Now() : platform::kUnixEpochTicks;
}

void MainController::Awake() {
  sInstance = this;
  // The last session starts 40 minutes in the past, so the first count after launch is a new
  // session.
  lastUnfocusTime = Now() - 40 * kMinuteTicks;
  if (auto* app = platform::App::Get(); app && !mHooked) {
    mHooked = true;
    app->OnApplicationFocus.Add(this, [this](bool gained) { onFocus(gained); });
    app->OnApplicationQuit.Add(this, [this] { onQuit(); });
  }
}

void MainController::Start() {
  IncrementSession();
  init();
}

void MainController::OnDestroy() {
  if (auto* app = platform::App::Get(); app && mHooked) {
    app->OnApplicationFocus.Remove(this);
    app->OnApplicationQuit.Remove(this);
  }
  mHooked = false;
  if (sInstance == this) sInstance = nullptr;
}

void MainController::init() {
  if (!gamePlayController || !mScreens) {
    platform::Log::Error("[MainController] the level or the screens are not wired: the main loop does not start");
    return;
  }
  ++mLoopRuns;
  StartTask(mainLoop(), fmt::format("main loop {}", mLoopRuns));
}

void MainController::IncrementSession() {
  const platform::Ticks now = Now();
  const double minutes = static_cast<double>(now - lastUnfocusTime) / static_cast<double>(kMinuteTicks);
  if (minutes < kNewSessionMinutes) return;
  const int32_t count = GlobalGameData::SessionsCount();
  if (auto* s = platform::Services::Get()) {
    s->prefs().SetInt(GlobalGameData::SESSIONS_COUNTER, count + 1);
    s->prefs().Save();
  }
  platform::Log::Info(fmt::format("new Session!!! SessionCounts:{}", count));
  lastUnfocusTime = now;
  mCanShowRateGame = true;
  mWinCntForRateGameShow = 0;
}

void MainController::onFocus(bool gained) {
  if (gained) {
    IncrementSession();
  } else {
    lastUnfocusTime = Now();
  }
}

void MainController::SaveOnFocusLoss() const {
  if (!GlobalGameData::IsInited()) return;
  GlobalGameData::SaveImportant();
  const bool screenUp = mScreens && mScreens->StartOrFinishScreenShowing();
  if (GlobalGameData::CurrentGameState == GlobalGameData::GameStates::InGame && !screenUp && mState == FlowState::Playing)
    GlobalGameData::SaveData();
}

void MainController::onQuit() {
  platform::Log::Info("[MainController] application quit: saving");
  SaveOnFocusLoss();
}

platform::Task MainController::mainLoop() {
  auto f = std::make_shared<Flags>();
  IMainFlowLifeLose* lifeLose = mLifeLoseManager ? mLifeLoseManager : &sPlainLifeLose;

  mState = FlowState::Initialising;
  const bool isInstallSession = GlobalGameData::IsInstallSession();
  mScreens->CurtainShowNow();
  GlobalGameData::Init([f] { f->globalGameDataDone = true; });
  { auto w = untilSet(&f->globalGameDataDone); co_await w; }
  if (isInstallSession) GlobalGameData::CurrentGameState = GlobalGameData::GameStates::Other;
  bool needShowStartScreen = true;

  // The splash bar runs from a half to full over one second.
  mState = FlowState::FakeProgress;
  mScreens->PrestartSetProgress(0.5f);
  {
    auto* app = platform::App::Get();
    const double t0 = app ? app->RealTime() : 0;
    while (true) {
      co_await platform::NextFrame();
      const double elapsed = (app ? app->RealTime() : t0 + kFakeProgressSeconds) - t0;
      if (elapsed >= kFakeProgressSeconds) break;
      mScreens->PrestartSetProgress(static_cast<float>(0.5 + 0.5 * elapsed / kFakeProgressSeconds));
    }
    mScreens->PrestartSetProgress(1.0f);
  }

  while (true) {
    f->ClearPass();
    ++mPasses;
    if (needShowStartScreen) {
      mScreens->PreloaderHide();
      platform::Log::Info("StartPauseScreenShow");
      StartTask(huTuiLater(mScreens), "hutui");
      mScreens->StartScreenShow([f] { f->playClicked = true; });
    } else {
      f->playClicked = true;
    }

    mState = FlowState::Unloading;
    gamePlayController->UnloadUnUsed([f] { f->resourcesUnload = true; });
    { auto w = untilSet(&f->resourcesUnload); co_await w; }

    mState = FlowState::HidingSplash;
    mScreens->PrestartHide([f] { f->gamePrestartHided = true; });
    { auto w = untilSet(&f->gamePrestartHided); co_await w; }

    mState = FlowState::WaitingForPlay;
    { auto w = untilSet(&f->playClicked); co_await w; }

    mState = FlowState::PreparingLevel;
    mScreens->PreloaderShow(1.0f, -1.0f);
    gamePlayController->Init(false, [f] { f->gameInited = true; });
    { auto w = untilSet(&f->gameInited); co_await w; }

    mState = FlowState::Uncovering;
    mScreens->PreloaderHide();
    mScreens->CurtainHide([f] { f->curtainHided = true; });
    { auto w = untilSet(&f->curtainHided); co_await w; }

    mState = FlowState::Playing;
    f->endRes = MainFlowResults::RestartByPause;
    gamePlayController->StartGame([f](MainFlowResults res) {
      if (f->gameDone) return;  // one result per level
      f->endRes = res;
      f->gameDone = true;
    });
    if (auto* s = platform::Services::Get()) {
      s->prefs().SetInt(GlobalGameData::SAVEDATA_GAMEPLAY_SHOWED, 1);
      s->prefs().Save();
    }
    GlobalGameData::UpdateColdStartLevelNumber();
    { auto w = untilSet(&f->gameDone); co_await w; }

    const MainFlowResults endRes = f->endRes;
    mLastResult = endRes;
    platform::Log::Info(fmt::format("[MainController] level {} ended: {}", GlobalGameData::Level(), ToString(endRes)));
    bool restart = false;
    switch (endRes) {
      case MainFlowResults::RestartByPause:
        f->lifeLoseRes = LifeLoseResultTypes::RestartLevel;
        restart = true;
        break;
      case MainFlowResults::RestartByBomb:
      case MainFlowResults::RestartByTime: {
        f->lifeLoseRes = LifeLoseResultTypes::RestartLevel;
        mState = FlowState::LifeLoss;
        const LifeLoseRequestTypes req =
            endRes == MainFlowResults::RestartByBomb ? LifeLoseRequestTypes::Bomb : LifeLoseRequestTypes::AddTime;
        lifeLose->StartLifeLose(req, [f](LifeLoseResultTypes r) {
          if (f->lifeLoseLogicDone) return;
          f->lifeLoseRes = r;
          f->lifeLoseLogicDone = true;
        });
        { auto w = untilSet(&f->lifeLoseLogicDone); co_await w; }
        restart = true;
        break;
      }
      case MainFlowResults::Success: {
        mState = FlowState::FinishScreen;
        mWinCntForRateGameShow += 1;
        // The reward is paid and saved together with the next level before anything is shown.
        ui::FinishReward::CreditOnWin();
        if ((GlobalGameData::Level() == GlobalGameData::RatePopupShowLevel() || mWinCntForRateGameShow > 3) &&
            mCanShowRateGame) {
          mCanShowRateGame = false;
          mWinCntForRateGameShow = 0;
        }
        mScreens->FinishScreenShow([f](FinishBtnTypes) { f->finishScreenDone = true; });
        { auto w = untilSet(&f->finishScreenDone); co_await w; }
        ui::FinishReward::CloseWin();
        GlobalGameData::LevelIncrease();
        needShowStartScreen = true;
        break;
      }
      case MainFlowResults::Next:
        mState = FlowState::CoveringForNext;
        mScreens->CurtainShow([f] { f->curtainShowed = true; });
        { auto w = untilSet(&f->curtainShowed); co_await w; }
        GlobalGameData::LevelIncrease();
        needShowStartScreen = false;
        break;
      case MainFlowResults::FailTime:
      case MainFlowResults::FailBomb:
        break;
    }
    if (!restart) continue;

    mState = FlowState::CoveringForRestart;
    mScreens->CurtainShow([f] { f->curtainShowed = true; });
    { auto w = untilSet(&f->curtainShowed); co_await w; }
    mScreens->PreloaderHide();
    needShowStartScreen = f->lifeLoseRes == LifeLoseResultTypes::BackToStartScreen;
    if (f->lifeLoseRes == LifeLoseResultTypes::RestartLevel && mAds && mAds->RestartAdIsReady()) {
      mState = FlowState::RestartAdvert;
      mAds->ShowRestartAd([f] { f->adRestartDone = true; });
      { auto w = untilSet(&f->adRestartDone); co_await w; }
    }
  }
}

}  // namespace korvix

#include "app/MainController.h"

#include <fmt/format.h>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Signal.h"
#include "content/Localization.h"
#include "screens/FinishReward.h"
#include "shop/NivraUIManager.h"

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
    case MainFlowResults::NotLoaded: return "NotLoaded";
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
    GlobalGameData::SaveLevelOver();
    if (complete)
      complete(GlobalGameData::LifeCount() > 0 ? LifeLoseResultTypes::RestartLevel : LifeLoseResultTypes::BackToStartScreen);
  }
};
PlainLifeLose sPlainLifeLose;

// The cross-promotion widget comes up half a second of real time after the start screen.
platform::Task huTuiLater(platform::Handle<IMainFlowScreens> screens) {
  co_await platform::WaitRealtime(MainController::kHuTuiDelaySeconds);
  if (screens) screens->SetHuTui(true);
}

}  // namespace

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

void MainController::Update() {
  // The player hears once that progress cannot be saved right now (a full disk, a folder that
  // cannot be written, a save locked by another program); the game plays on and keeps trying,
  // and everything reaches the disk at the first save that works.
  // Told over the start screen, not under the splash.
  if (mState < FlowState::WaitingForPlay) return;
  // A browser without persistent storage (private browsing): the game plays, but what is earned
  // lasts only while the tab is open. Said once, over the start screen.
  if (!mToldSavesNotKept && !platform::browser::SavesKept()) {
    mToldSavesNotKept = true;
    platform::Log::Warn("[MainController] this browser keeps no saves; the player is told");
    Nivra::UIManager::ShowMessage(localization::LocalizationManager::GetLoca(kSavesNotKeptKey));
    return;
  }
  if (mToldSavingFails) return;
  auto* services = platform::Services::Get();
  if (!services || !services->prefs().SavingFails()) return;
  mToldSavingFails = true;
  platform::Log::Warn("[MainController] progress cannot be saved right now; the player is told");
  Nivra::UIManager::ShowMessage(localization::LocalizationManager::GetLoca(kSavingFailsKey));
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
    foldJournalBack();
  }
}

void MainController::foldJournalBack() {
  // Saves during play only append to the preferences' journal; folding it back into the file
  // takes milliseconds, so it happens here, when nobody is playing.
  if (auto* s = platform::Services::Get()) s->prefs().Checkpoint();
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
  foldJournalBack();
}

bool MainController::wired() const {
  if (gamePlayController && mScreens) return true;
  platform::Log::Error("[MainController] the level or the screens are gone: the main loop ends");
  return false;
}

IMainFlowLifeLose& MainController::lifeLoseFlow() const {
  if (auto* m = mLifeLoseManager.Get()) return *m;
  return sPlainLifeLose;
}

// Every wait of the loop is on a signal that the awaited piece's callback fires. The loop goes
// on in the task phase of the frame after (InTaskPhase), at the pace the game has always had.
// A callback that comes late, or twice, finds its signal already used and changes nothing.
platform::Task MainController::mainLoop() {
  mState = FlowState::Initialising;
  const bool isInstallSession = GlobalGameData::IsInstallSession();
  mScreens->CurtainShowNow();
  {
    platform::Signal<> storeReady;
    GlobalGameData::Init(storeReady.Callback());
    auto w = storeReady.InTaskPhase();
    co_await w;
  }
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
      if (!wired()) co_return;
      const double elapsed = (app ? app->RealTime() : t0 + kFakeProgressSeconds) - t0;
      if (elapsed >= kFakeProgressSeconds) break;
      mScreens->PrestartSetProgress(static_cast<float>(0.5 + 0.5 * elapsed / kFakeProgressSeconds));
    }
    mScreens->PrestartSetProgress(1.0f);
  }

  while (true) {
    ++mPasses;
    platform::Signal<> playPressed, playClicked;
    if (needShowStartScreen) {
      mScreens->PreloaderHide();
      platform::Log::Info("StartPauseScreenShow");
      StartTask(huTuiLater(mScreens), "hutui");
      mScreens->StartScreenShow(playPressed.Callback(), playClicked.Callback());
      foldJournalBack();
    } else {
      playPressed.Fire();
      playClicked.Fire();
    }

    mState = FlowState::Unloading;
    {
      platform::Signal<> unloaded;
      gamePlayController->UnloadUnUsed(unloaded.Callback());
      auto w = unloaded.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;
    // What the last level left is gone and the level to play is known (the start screen shows
    // it): its scene loads while the menu is up, not after Play and the menu's fade.
    gamePlayController->Preload();

    mState = FlowState::HidingSplash;
    {
      platform::Signal<> splashHidden;
      mScreens->PrestartHide(splashHidden.Callback());
      auto w = splashHidden.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;

    mState = FlowState::WaitingForPlay;
    {
      auto w = playPressed.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;

    // The level is placed behind the curtain while the start screen fades out, so that only
    // the curtain's opening is left once it has gone. What has fired already is not waited
    // for again: each hop would cost a frame beyond the animations.
    mScreens->PreloaderShow(1.0f, -1.0f);
    // A level saved as in progress (an interrupted one: a closed window, a crash) resumes
    // where it stood when every saved piece fits; the controller decides and logs.
    const bool resume = GlobalGameData::LevelToResume();
    if (resume) platform::Log::Info(fmt::format("[MainController] level {} was in progress: resuming it", GlobalGameData::Level()));
    platform::Signal<> inited;
    gamePlayController->Init(resume, inited.Callback());
    if (!playClicked.Fired()) {
      auto w = playClicked.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;
    mState = FlowState::PreparingLevel;
    if (!inited.Fired()) {
      auto w = inited.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;

    mState = FlowState::Uncovering;
    mScreens->PreloaderHide();
    {
      platform::Signal<> uncovered;
      mScreens->CurtainHide(uncovered.Callback());
      auto w = uncovered.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;

    mState = FlowState::Playing;
    platform::Signal<MainFlowResults> ended;  // the first result counts: one per level
    gamePlayController->StartGame(ended.Callback());
    if (auto* s = platform::Services::Get()) {
      s->prefs().SetInt(GlobalGameData::SAVEDATA_GAMEPLAY_SHOWED, 1);
      s->prefs().Save();
    }
    GlobalGameData::UpdateColdStartLevelNumber();
    MainFlowResults endRes = MainFlowResults::RestartByPause;
    {
      auto w = ended.InTaskPhase();
      endRes = co_await w;
    }
    if (!wired()) co_return;

    mLastResult = endRes;
    platform::Log::Info(fmt::format("[MainController] level {} ended: {}", GlobalGameData::Level(), ToString(endRes)));
    bool restart = false;
    LifeLoseResultTypes lifeLoseRes = LifeLoseResultTypes::RestartLevel;
    switch (endRes) {
      case MainFlowResults::RestartByPause:
        restart = true;
        break;
      case MainFlowResults::RestartByBomb:
      case MainFlowResults::RestartByTime: {
        mState = FlowState::LifeLoss;
        const LifeLoseRequestTypes req =
            endRes == MainFlowResults::RestartByBomb ? LifeLoseRequestTypes::Bomb : LifeLoseRequestTypes::AddTime;
        platform::Signal<LifeLoseResultTypes> answered;
        lifeLoseFlow().StartLifeLose(req, answered.Callback());
        auto w = answered.InTaskPhase();
        lifeLoseRes = co_await w;
        if (!wired()) co_return;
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
        platform::Signal<FinishBtnTypes> chosen;
        mScreens->FinishScreenShow(chosen.Callback());
        auto w = chosen.InTaskPhase();
        co_await w;
        if (!wired()) co_return;
        ui::FinishReward::CloseWin();
        GlobalGameData::LevelIncrease();
        needShowStartScreen = true;
        break;
      }
      case MainFlowResults::Next: {
        mState = FlowState::CoveringForNext;
        platform::Signal<> covered;
        mScreens->CurtainShow(covered.Callback());
        auto w = covered.InTaskPhase();
        co_await w;
        if (!wired()) co_return;
        GlobalGameData::LevelIncrease();
        needShowStartScreen = false;
        break;
      }
      case MainFlowResults::NotLoaded:
        // The level could not be played: the player is told and is back on the start screen
        // on the same level. Nothing moves on without them.
        Nivra::UIManager::ShowMessage(localization::LocalizationManager::GetLoca(kLevelNotLoadedKey));
        needShowStartScreen = true;
        break;
      case MainFlowResults::FailTime:
      case MainFlowResults::FailBomb:
        break;
    }
    if (!restart) continue;

    mState = FlowState::CoveringForRestart;
    {
      platform::Signal<> covered;
      mScreens->CurtainShow(covered.Callback());
      auto w = covered.InTaskPhase();
      co_await w;
    }
    if (!wired()) co_return;
    mScreens->PreloaderHide();
    needShowStartScreen = lifeLoseRes == LifeLoseResultTypes::BackToStartScreen;
    if (lifeLoseRes == LifeLoseResultTypes::RestartLevel && mAds && mAds->RestartAdIsReady()) {
      mState = FlowState::RestartAdvert;
      platform::Signal<> adDone;
      mAds->ShowRestartAd(adDone.Callback());
      auto w = adDone.InTaskPhase();
      co_await w;
    }
  }
}

}  // namespace korvix

#pragma once
// Counts sessions and runs the game level after level: brings up the game state store, shows
// the start screen, prepares and plays a level and reacts to the way it ended (won, next,
// restarted, out of time, bomb exploded) with the finish screen, the life-loss flow, an
// advert or a direct restart, then starts over. The loop is one timed task that waits on
// signals fired by the callbacks of the pieces it drives (MainFlowPorts.h); it never ends
// while the scene lives.
//
// A won level's coins are credited and saved with the advance to the next level before the
// finish screen opens (FinishReward). A focus loss and an application quit save the same
// things: the counters always, the level in progress only while one is being played.
#include <cstdint>
#include <memory>
#include <string>

#include "app/MainFlowPorts.h"
#include "platform/Clock.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace korvix {

class MainController : public platform::ComponentT<MainController> {
 public:
  // Where the loop is waiting (for tests, the bot and logs).
  enum class FlowState {
    Created,
    Initialising,
    FakeProgress,
    Unloading,
    HidingSplash,
    WaitingForPlay,
    PreparingLevel,
    Uncovering,
    Playing,
    FinishScreen,
    CoveringForNext,
    LifeLoss,
    CoveringForRestart,
    RestartAdvert,
  };
  static const char* FlowStateName(FlowState s);

  static constexpr double kNewSessionMinutes = 30.0;
  static constexpr double kFakeProgressSeconds = 1.0;
  // The notice shown when a level's scene cannot be loaded.
  static constexpr const char* kLevelNotLoadedKey = "key_level_not_loaded";
  static constexpr double kHuTuiDelaySeconds = 0.5;
  // The notice shown (once a session) while progress cannot be written to disk.
  static constexpr const char* kSavingFailsKey = "key_progress_not_saved";
  static constexpr const char* kSavesNotKeptKey = "key_progress_not_kept_browser";

  // The one controller of the scene (or nullptr).
  static MainController* instance();

  // --- Wiring (RootDI) ---
  // Each piece is kept as a checked handle (it must be an engine object or component, or
  // another platform::Lifetime): one that goes away reads as absent instead of dangling.
  template <class T>
  void SetupDI(T* lifeLoseManager) { mLifeLoseManager = platform::MakeHandle(lifeLoseManager); }
  template <class T>
  void SetLevel(T* level) { gamePlayController = platform::MakeHandle(level); }
  template <class T>
  void SetScreens(T* screens) { mScreens = platform::MakeHandle(screens); }
  template <class T>
  void SetAds(T* ads) { mAds = platform::MakeHandle(ads); }

  void IncrementSession();
  // Starts another run of the main loop (the loop is started once when the controller starts).
  void init();

  // What a focus loss saves; an application quit saves exactly the same.
  void SaveOnFocusLoss() const;

  // --- State ---
  FlowState State() const { return mState; }
  int32_t PassCount() const { return mPasses; }
  MainFlowResults LastResult() const { return mLastResult; }
  int32_t WinCntForRateGameShow() const { return mWinCntForRateGameShow; }
  bool CanShowRateGame() const { return mCanShowRateGame; }
  platform::Ticks LastUnfocusTime() const { return lastUnfocusTime; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  platform::Task mainLoop();
  // True while the level and the screens are there (logged when not).
  bool wired() const;
  // The life-loss flow, or the plain one without a screen.
  IMainFlowLifeLose& lifeLoseFlow() const;
  void onFocus(bool gained);
  void onQuit();
  // Folds the preferences' journal back into the file at a quiet moment (start screen, focus
  // loss, quit): never during play.
  static void foldJournalBack();
  platform::Ticks Now() const;

  platform::Handle<IMainFlowLevel> gamePlayController;
  platform::Handle<IMainFlowLifeLose> mLifeLoseManager;
  platform::Handle<IMainFlowScreens> mScreens;
  platform::Handle<IMainFlowAds> mAds;
  platform::Ticks lastUnfocusTime = 0;
  int32_t mWinCntForRateGameShow = 0;
  bool mCanShowRateGame = true;
  FlowState mState = FlowState::Created;
  int32_t mPasses = 0;
  MainFlowResults mLastResult = MainFlowResults::RestartByPause;
  bool mHooked = false;
  int mLoopRuns = 0;
  bool mToldSavingFails = false;
  bool mToldSavesNotKept = false;
};

}  // namespace korvix

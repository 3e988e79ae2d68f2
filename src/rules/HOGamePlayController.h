#pragma once
// Runs one level from loading its crime-scene bundle to one finish result: places the scene
// and hands it to the scene manager, ticks the level timer once a second of game time
// (holding while GlobalGameData::Pause is set), charges time for wrong taps from the second
// one, scores finds through the combo manager, flies each found item's picture into the
// items panel, gives hints, follows the bomb countdown, offers the rescues after a time-out
// or an explosion, and reports a FinishResults value exactly once per StartGame.
//
// Its work is split by job: HOGamePlayController.cpp (set-up, loading, play and the timer,
// focus saving, unloading), LevelFinds.cpp (finds, flights, wrong taps, the bomb), LevelHints.cpp,
// LevelGuidance.cpp (the first level's camera guidance) and LevelFinish.cpp (pause, the rescue
// offers, the win, the one report).
//
// Soundness rules kept here (each tested):
//  - pause only while playing; a level start and every finish clear GlobalGameData::Pause;
//  - one hint at a time, and a booster is spent only when the hint is shown; a hint stopped
//    on the way (pause, finish, last find) gives back its button lock and its hold;
//  - the bomb does not count down while the refill screen holds the game, and a bomb whose
//    item has been found no longer goes off;
//  - a find always completes the level logic, with or without panel preview or camera;
//  - the result is reported once: whatever arrives later (a late advert answer, a second
//    button press, a flight landing after the level was given up) changes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Holds.h"
#include "platform/Object.h"
#include "platform/Signal.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/scene2d/Camera.h"
#include "core/ModeTypes.h"
#include "rules/LevelHooks.h"

namespace platform {
class Button;
class RectTransform;
}  // namespace platform

namespace korvix {

class HOGameSceneManager;
class HOGameHiddenItem;
class LevelDiff;
class SceneShifter;
class ComboScoreManager;
class BoosterHintBtn;
struct SceneTemplate;
class ScenePreloader;
namespace ui {
class ItemsContainer;
class MissIconsPool;
class SuccessIconsPool;
}  // namespace ui

class HOGamePlayController : public platform::ComponentT<HOGamePlayController>, public ILevelController_Tutorial {
 public:
  enum class FinishResults : int32_t {
    FailTime = 0,
    FailBomb = 1,
    RestartByPause = 2,
    RestartByBomb = 3,
    RestartByTime = 4,
    Success = 5,
    Next = 6,
    NotLoaded = 7,  // the level's scene could not be loaded: nothing was played
  };
  static const char* FinishResultName(FinishResults r);

  // Where a level is in its life (for the screens, the bot and tests).
  enum class LevelState { NoScene, Loading, Ready, Playing, PauseScreen, LastItemFound, Finishing, Reported };
  static const char* LevelStateName(LevelState s);

  static constexpr double kIdleNudgeSeconds = 8.0;
  static constexpr float kHintCamMoveSeconds = 0.3f;
  static constexpr float kSwipePanSeconds = 3.f;
  // The last find's camera zoom-out is waited for at most this long (real seconds) before
  // the level is won anyway: a camera that went away must not hold the win back.
  static constexpr double kZoomOutWaitLimit = 3.0;

  using SceneTemplateCallback = std::function<void(std::shared_ptr<SceneTemplate>)>;
  // Loads the scene template of a bundle path; the default asks SourceLoader.
  using SceneSource = std::function<void(const std::string& path, const std::string& sceneName,
                                         SceneTemplateCallback callback)>;

  // --- References of the main scene ---
  platform::Handle<platform::Camera> hogCamera;
  platform::Handle<platform::RectTransform> canvasUI;
  platform::Handle<platform::GameObject> flyingItemTemplate;
  platform::Handle<ui::MissIconsPool> missIconsPool;
  platform::Handle<ui::SuccessIconsPool> successIconsPool;
  platform::Handle<platform::Button> pauseBtn;
  platform::Handle<BoosterHintBtn> hintBtn;
  platform::Handle<SceneShifter> sceneShifter;
  platform::Handle<platform::GameObject> hintParticles;
  platform::Handle<ComboScoreManager> comboScoreManager;
  platform::Handle<ui::ItemsContainer> itemsContainer;

  // --- Wiring (RootDI) ---
  // The lessons and the guide are kept as checked handles (they are components of the scene):
  // one that goes away reads as absent, also in the guidance's delayed tween callbacks.
  template <class T>
  void SetupDI(T* tutorManager) { mTutorManager = platform::MakeHandle(tutorManager); }
  void SetScreens(ILevelScreens* screens) { mScreens = screens; }
  void SetAds(ILevelAds* ads) { mAds = ads; }
  template <class T>
  void SetGuide(T* guide) { mGuide = platform::MakeHandle(guide); }
  void SetSceneSource(SceneSource source) { mSceneSource = std::move(source); }
  // Ties the pause and hint buttons' clicks to the controller (done when it wakes up; call
  // again after changing the references).
  void WireButtons();

  // --- The level ---
  void Init(bool needRestore, std::function<void()> completeCallback);
  // Starts loading the current level's scene ahead of Init (the start screen shows the level):
  // its pictures decode while the menu is up, and Init takes the result. Does nothing with a
  // scene source of the tests' own.
  void Preload();
  // The loader of the level's scenes (made on first use, beside this controller).
  ScenePreloader* Preloader();
  void StartGame(std::function<void(FinishResults)> finishCallback);
  void UnloadUnUsed(std::function<void()> completeCallback);
  void TutorialSetTutorHintItemName(const std::string& itemname) override { mTutorHintItemName = itemname; }
  bool TutorialLevelInPlay() const override {
    return mState == LevelState::Playing || mState == LevelState::PauseScreen;
  }
  HOGameSceneManager* HogManager() const;

  // The handlers, public so that the screens layer and tests can drive them as buttons do.
  void onPauseClick(bool show = true);
  void onHintClick();

  // --- State ---
  LevelState State() const { return mState; }
  ModeTypes CurrentMode() const { return mCurrentMode; }
  int32_t MissClickCnt() const { return mMissClickCnt; }
  bool LastItemFound() const { return mLastItemFound; }
  bool HintRunning() const;
  int32_t HintsShown() const { return mHintsShown; }
  size_t FlightsRunning() const;
  const std::string& TutorHintItemName() const { return mTutorHintItemName; }
  bool LoadFailed() const { return mLoadFailed; }
  // Whether the level in play resumes one that was interrupted (Init was asked to restore it
  // and every saved piece fitted).
  bool Resumed() const { return mNeedRestore; }
  platform::GameObject* SceneRoot() const { return mSceneRoot.Get(); }

  void Awake() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  struct Find;
  struct HintGuard;
  // Each level (each Init) gets a serial; callbacks from screens and adverts carry the
  // serial they were made for and are dropped when it no longer matches.
  using Serial = uint64_t;

  static constexpr const char* kInitTask = "init";
  static constexpr const char* kStartTask = "startGameCoroutine";
  static constexpr const char* kTimerTask = "timerProcess";
  static constexpr const char* kIdleTask = "playerStupidCheck";
  static constexpr const char* kHintTask = "HintProcess";
  static constexpr const char* kUnloadTask = "unloadUnused";
  static constexpr const char* kWinTask = "winAfterZoomOut";

  platform::Task initTask(bool needRestore, std::function<void()> completeCallback, Serial serial);
  platform::Task startGameCoroutine(Serial serial);
  platform::Task timerProcess();
  platform::Task playerStupidCheck();
  platform::Task HintProcess(Serial serial);
  platform::Task unloadUnused(std::function<void()> completeCallback);
  platform::Task winAfterZoomOut();
  bool dropScene();
  bool resumeAllowed(const LevelDiff& levelDiff) const;
  // Why the saved score and combo cannot belong to a level with `found` finds ("" when they
  // can; the combo to put back is kept for the start of play).
  std::string savedPlayMisfit(int32_t savedStars, int found);
  HOGameSceneManager* placeScene(const SceneTemplate& tmpl, const LevelDiff& levelDiff, bool restore);
  // The level in progress as it stands (the scene's items, stars, time, bomb), in one commit:
  // at its start, at every find, wrong tap and hint, every tick of the timer, when time or the bomb
  // runs out (the player resumes at the rescue offer) and when play goes on after a rescue.
  void saveLevelInProgress();
  void releaseTemplate();
  void unloadNow();

  // The end of play (LevelFinish.cpp): one task per flow.
  enum class OfferBtn { Advert, Close };
  struct RescueOffer;
  static const RescueOffer kAddTimeOffer, kNoBombOffer;
  void startFinishFlow(platform::Task flow, FinishResults fallback);
  platform::Task rescueOffer(const RescueOffer* offer);
  platform::Task winFlow();
  platform::Task pauseScreenFlow();
  void showOffer(const RescueOffer* offer, platform::Signal<OfferBtn> pressed);
  void hideOffer(const RescueOffer* offer, platform::Signal<> hidden);
  void grantRescue(const RescueOffer* offer);

  void firstLevelGuidance();
  void guidanceLookPanel();
  void guidanceGetPanel();
  void stopGuidance();
  void onItemFinded(std::vector<HOGameHiddenItem*> items);
  void onMistake();
  void onBombStarted(HOGameHiddenItem* item);
  void onBombProgress(HOGameHiddenItem* item, float progressValue);
  void onBombExploded(std::vector<HOGameHiddenItem*> items);
  void onFocus(bool gained);
  void finishGame(FinishResults res);
  void continueGame();
  void report(FinishResults res);
  void lastItemStop();
  void stopLevelTasks();
  // Every state change goes through here: it keeps the level's hold on the scene input.
  void setState(LevelState s);
  // A level boundary: holds on the level timer that outlived their flow are let go (logged).
  void letGoOfLevelTimerHolds(const char* why);
  void startPlayTasks();
  float getGameScaleKoeff() const;
  void flyFoundItem(const std::shared_ptr<Find>& find, size_t i);
  void completeFind(const std::shared_ptr<Find>& find);
  void flushPendingFinds();
  void vibrate(int ms) const;
  ILevelScreens& screens() const { return mScreens ? *mScreens : NoLevelScreens::Instance(); }
  ILevelAds& ads() const { return mAds ? *mAds : NoLevelAds::Instance(); }

  platform::Handle<HOGameSceneManager> hogManager;
  platform::Handle<platform::GameObject> mSceneRoot;
  std::shared_ptr<SceneTemplate> mTemplate;  // kept while its copy lives (textures)
  bool mLastItemFound = false;
  double mLastFindTime = 0;  // real seconds of the app
  std::string mTutorHintItemName;
  std::function<void(FinishResults)> mFinishCallback;
  ModeTypes mCurrentMode = ModeTypes::standart;
  int32_t mMissClickCnt = 0;
  bool mNeedRestore = false;
  int32_t mResumeMultiplier = 1;
  double mResumeWindow = 0;
  bool mLoadFailed = false;
  LevelState mState = LevelState::NoScene;
  platform::Hold mNotInPlayHold;  // on the scene input, while the level is not in play
  Serial mSerial = 0;
  int32_t mHintsShown = 0;
  std::vector<std::shared_ptr<Find>> mFinds;  // finds whose flights are running
  std::vector<platform::Sequence> mFindSeqsList;
  std::vector<platform::Tween> mGuideTweens;
  platform::Handle<ITutorialManager> mTutorManager;
  ILevelScreens* mScreens = nullptr;
  ILevelAds* mAds = nullptr;
  platform::Handle<IFirstLevelGuide> mGuide;
  SceneSource mSceneSource;
  platform::Handle<ScenePreloader> mPreloader;
  bool mFocusHooked = false;
};

}  // namespace korvix

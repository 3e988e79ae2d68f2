#include "rules/HOGamePlayController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "content/ScenePreloader.h"
#include "content/SceneTemplate.h"
#include "content/SourceLoader.h"
#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Services.h"
#include "platform/Signal.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/ComboScoreManager.h"
#include "scene/FeedbackIcons.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/ItemsContainer.h"
#include "scene/SceneFeedback.h"
#include "platform/Text.h"

namespace korvix {

using platform::Log;
using platform::Vec2;
using platform::Vec3;
using GGD = GlobalGameData;

namespace {

using platform::Lower;
}  // namespace

const char* HOGamePlayController::FinishResultName(FinishResults r) {
  switch (r) {
    case FinishResults::FailTime: return "FailTime";
    case FinishResults::FailBomb: return "FailBomb";
    case FinishResults::RestartByPause: return "RestartByPause";
    case FinishResults::RestartByBomb: return "RestartByBomb";
    case FinishResults::RestartByTime: return "RestartByTime";
    case FinishResults::Success: return "Success";
    case FinishResults::Next: return "Next";
    case FinishResults::NotLoaded: return "NotLoaded";
  }
  return "";
}

const char* HOGamePlayController::LevelStateName(LevelState s) {
  switch (s) {
    case LevelState::NoScene: return "NoScene";
    case LevelState::Loading: return "Loading";
    case LevelState::Ready: return "Ready";
    case LevelState::Playing: return "Playing";
    case LevelState::PauseScreen: return "PauseScreen";
    case LevelState::LastItemFound: return "LastItemFound";
    case LevelState::Finishing: return "Finishing";
    case LevelState::Reported: return "Reported";
  }
  return "";
}

// --- Set-up ------------------------------------------------------------------------------------

void HOGamePlayController::Awake() {
  setState(mState);  // no level in play yet: the scene takes no input
  WireButtons();
  if (hintParticles) hintParticles->SetActive(false);
  if (!mFocusHooked) {
    app().OnApplicationFocus.Add(this, [this](bool gained) { onFocus(gained); });
    app().OnSaveRequest.Add(this, [this] { onFocus(false); });
    mFocusHooked = true;
  }
}

void HOGamePlayController::WireButtons() {
  if (pauseBtn) pauseBtn->onClick.Add(this, [this] { onPauseClick(true); });
  if (hintBtn) hintBtn->OnClick().Add(this, [this] { onHintClick(); });
}

void HOGamePlayController::OnDestroy() {
  // Tasks end first, while every member is still alive (a hint gives back its hold).
  StopAllTasks();
  for (auto& s : mFindSeqsList) s.Kill();
  mFindSeqsList.clear();
  for (auto& t : mGuideTweens) t.Kill();
  mGuideTweens.clear();
  if (auto* a = platform::App::Get()) {
    a->OnApplicationFocus.Remove(this);
    a->OnSaveRequest.Remove(this);
  }
  if (pauseBtn) pauseBtn->onClick.Remove(this);
  if (hintBtn) hintBtn->OnClick().Remove(this);
}

void HOGamePlayController::RemapReferences(const platform::CloneMap& m) {
  m.Remap(hogCamera);
  m.Remap(canvasUI);
  m.Remap(flyingItemTemplate);
  m.Remap(missIconsPool);
  m.Remap(successIconsPool);
  m.Remap(pauseBtn);
  m.Remap(hintBtn);
  m.Remap(sceneShifter);
  m.Remap(hintParticles);
  m.Remap(comboScoreManager);
  m.Remap(itemsContainer);
}

HOGameSceneManager* HOGamePlayController::HogManager() const { return hogManager.Get(); }

bool HOGamePlayController::HintRunning() const { return IsTaskRunning(kHintTask); }

size_t HOGamePlayController::FlightsRunning() const {
  return static_cast<size_t>(
      std::count_if(mFindSeqsList.begin(), mFindSeqsList.end(), [](const platform::Sequence& s) { return s.IsActive(); }));
}

void HOGamePlayController::stopLevelTasks() { StopAllTasks(); }

void HOGamePlayController::setState(LevelState s) {
  mState = s;
  // The scene takes taps only while the level is in play; in every other state the level
  // holds its input, named after the state.
  if (s == LevelState::Playing) {
    mNotInPlayHold.Release();
  } else {
    platform::Hold next = HOGameSceneManager::canInput.Take(std::string("level ") + LevelStateName(s));
    mNotInPlayHold = std::move(next);
  }
}

void HOGamePlayController::letGoOfLevelTimerHolds(const char* why) { GGD::Pause.Clear(why); }

// --- Level initialisation -------------------------------------------------------------------------

void HOGamePlayController::Init(bool needRestore, std::function<void()> completeCallback) {
  if (hintParticles) hintParticles->SetActive(false);
  StopAllTasks();
  ++mSerial;
  setState(LevelState::Loading);
  // The completion is shared with the task so that it still runs when the task cannot start.
  auto complete = std::make_shared<std::function<void()>>(std::move(completeCallback));
  platform::TaskHandle h = StartTask(initTask(needRestore, [complete] { if (*complete) (*complete)(); }, mSerial), kInitTask);
  if (!h.Started()) {
    // An inactive controller loads nothing: the level counts as not loaded, and the main flow
    // goes on (StartGame reports that it cannot be played) instead of waiting for ever.
    Log::Error("[HOGamePlayController] inactive: the level is not loaded");
    mLoadFailed = true;
    setState(LevelState::NoScene);
    if (*complete) (*complete)();
  }
}

namespace {
// "crimescenes/<scene>", lower-cased.
std::string BundlePath(const std::string& sceneName) {
  std::string path = GGD::SCENEPATH_NAME_FORMAT;
  path.replace(path.find("{0}"), 3, sceneName);
  return Lower(path);
}
}  // namespace

ScenePreloader* HOGamePlayController::Preloader() {
  if (!mPreloader && gameObject()) {
    auto* p = gameObject()->GetComponent<ScenePreloader>();
    if (!p) p = gameObject()->AddComponent<ScenePreloader>();
    mPreloader = platform::MakeHandle(p);
  }
  return mPreloader.Get();
}

void HOGamePlayController::Preload() {
  if (mSceneSource) return;
  auto levelDiff = GGD::LevelDifficulty();
  if (!levelDiff) return;  // Init reports it
  const std::string sceneName = levelDiff->GetSceneName();
  if (ScenePreloader* pre = Preloader())
    pre->Preload(BundlePath(sceneName), sceneName, levelDiff->GetMode() == ModeTypes::silhouette);
}

namespace {
platform::Prefs& Prefs() { return platform::Services::Get()->prefs(); }

// The most stars a level can have after `found` finds: every find at the highest multiplier
// it could reach (5, 10, 15, ...). A saved score above it was not played.
int64_t MostStarsAfter(int found) {
  const int64_t f = std::max(0, found);
  return static_cast<int64_t>(ComboScoreManager::kPointsPerStep) * f * (f + 1) / 2;
}
}  // namespace

std::string HOGamePlayController::savedPlayMisfit(int32_t savedStars, int found) {
  if (savedStars > MostStarsAfter(found))
    return fmt::format("the saved score ({} stars) cannot follow {} finds", savedStars, found);
  // The combo: absent in a level saved before any find, x1 then.
  mResumeMultiplier = 1;
  mResumeWindow = 0;
  if (!platform::Services::Get()) return "";
  auto& p = Prefs();
  using Kind = platform::Prefs::Kind;
  const Kind mk = p.KindOf(ComboScoreManager::KEY_MULTIPLIER), wk = p.KindOf(ComboScoreManager::KEY_WINDOW);
  if ((mk != Kind::None && mk != Kind::Int) || (wk != Kind::None && wk != Kind::Float))
    return "the saved combo is not a number";
  const int32_t m = p.GetInt(ComboScoreManager::KEY_MULTIPLIER, 1);
  const float w = p.GetFloat(ComboScoreManager::KEY_WINDOW, 0);
  // Each find raises the multiplier one step, so it is never above the finds plus one.
  if (m < 1 || m > found + 1 || !std::isfinite(w) || w < 0 || w > ComboIndicator::kWindowSeconds + 0.01f)
    return fmt::format("the saved combo (x{}, {} s) cannot follow {} finds", m, w, found);
  mResumeMultiplier = m;
  mResumeWindow = w;
  return "";
}

bool HOGamePlayController::resumeAllowed(const LevelDiff& levelDiff) const {
  // The first level's guidance is a walk through the level from its start: a first level
  // left during it starts afresh, guidance included.
  if (GGD::TutorEnabled() && !levelDiff.tutorItem.empty()) {
    Log::Info("[HOGamePlayController] the level in progress has the first level's guidance: it starts afresh");
    return false;
  }
  if (!GGD::IsInfiniteTimeMode()) {
    // Time left is never more than the level gives or a rescue adds to a timer run out.
    const int32_t most = std::max({GGD::LevelTime(), GGD::RewardTimeStandartMode, GGD::RewardTimeBombMode});
    if (GGD::Timer() < 0 || GGD::Timer() > most) {
      Log::Warn(fmt::format("[HOGamePlayController] the saved time left ({} s) does not fit level {} (at most {} s): "
                            "the level starts afresh",
                            GGD::Timer(), GGD::Level(), most));
      return false;
    }
  }
  return true;
}

HOGameSceneManager* HOGamePlayController::placeScene(const SceneTemplate& tmpl, const LevelDiff& levelDiff,
                                                     bool restore) {
  platform::GameObject* copy = gameObject()->world()->Instantiate(*tmpl.root, gameObject());
  copy->SetLocalPosition({0, 0, 0});
  copy->SetLocalRotation(0);
  copy->SetLocalScale({1, 1});
  auto* mgr = copy->GetComponent<HOGameSceneManager>();
  if (!mgr) {
    gameObject()->world()->DestroyImmediate(copy);
    return nullptr;
  }
  // A level that starts afresh is no level in progress until its first save: the state key
  // goes out with the scene's start list in one commit.
  if (!restore) GGD::WriteNoLevelInProgress();
  mSceneRoot = platform::MakeHandle(copy);
  hogManager = platform::MakeHandle(mgr);
  mCurrentMode = levelDiff.GetMode();
  mgr->InitForGame(ModeName(mCurrentMode), levelDiff.GetDiff(), levelDiff.GetLayout(), GGD::BombSecs(),
                   levelDiff.bombindx, restore, hogCamera.Get(),
                   GGD::TutorEnabled() ? levelDiff.tutorItem : std::string());
  return mgr;
}

platform::Task HOGamePlayController::initTask(bool needRestore, std::function<void()> completeCallback, Serial serial) {
  // What the store read back for an interrupted level, before the fresh level's reset.
  const int32_t savedStars = GGD::StarsScore();
  // A fresh level: nothing held, nothing counted.
  mLastItemFound = false;
  mNeedRestore = false;
  mMissClickCnt = 0;
  mTutorHintItemName.clear();
  mLoadFailed = false;
  mHintsShown = 0;
  mFinds.clear();
  letGoOfLevelTimerHolds("a new level");
  if (comboScoreManager) comboScoreManager->ResetAll();
  if (successIconsPool) successIconsPool->ResetAll();
  GGD::StarsScoreReset();
  screens().CheckTimerVisibility();
  // Every lock of the last level is forgotten (a hint that was stopped has given its own
  // back already; this also covers a button locked from outside).
  if (hintBtn) hintBtn->ResetLock();

  // Which bundle the level's record names.
  auto levelDiff = GGD::LevelDifficulty();
  if (!levelDiff) {
    Log::Error("[FAIL LOADING CRIMESCENE] no level record for level " + std::to_string(GGD::Level()));
    mLoadFailed = true;
    setState(LevelState::NoScene);
    if (completeCallback) completeCallback();
    co_return;
  }
  bool resume = needRestore && resumeAllowed(*levelDiff);
  if (needRestore && !resume) GGD::CurrentGameState = GGD::GameStates::Other;

  // Load it (or take what was preloaded for it). The record of an interrupted level carries
  // the scene it was played on; should that scene not load, the level starts afresh on the
  // scene its table names.
  std::shared_ptr<SceneTemplate> tmpl;
  HOGameSceneManager* mgr = nullptr;
  std::string path;
  for (int attempt = 0; attempt < 2 && !mgr; ++attempt) {
    Log::Info("levelDiff:" + std::to_string(levelDiff->lvl));
    const std::string sceneName = levelDiff->GetSceneName();
    Log::Info("bundleName:" + sceneName);
    path = BundlePath(sceneName);
    Log::Info("[TRYING LOADING CRIMESCENE]" + path);
    platform::Signal<std::shared_ptr<SceneTemplate>> loaded;
    if (mSceneSource) {
      mSceneSource(path, sceneName, loaded.Callback());
    } else if (ScenePreloader* pre = Preloader()) {
      pre->Load(path, sceneName, levelDiff->GetMode() == ModeTypes::silhouette, loaded.Callback());
    } else {
      SourceLoader loader(this);
      loader.LoadAssetBundle(path, sceneName, true, loaded.Callback());
    }
    auto loadWait = loaded.Wait();
    tmpl = co_await loadWait;
    if (serial != mSerial) co_return;
    // Place a copy of it under this controller.
    if (tmpl && tmpl->root) {
      mgr = placeScene(*tmpl, *levelDiff, resume);
      if (!mgr) Log::Error("[FAIL LOADING CRIMESCENE]" + path + " (the scene has no scene manager)");
    }
    if (mgr || !resume) break;
    Log::Warn("[HOGamePlayController] the scene of the level in progress (" + sceneName +
              ") cannot be loaded: the level starts afresh");
    resume = false;
    GGD::CurrentGameState = GGD::GameStates::Other;
    auto fresh = LevelSettings::GetLevel(GGD::Level());
    if (!fresh || fresh->GetSceneName() == sceneName) break;
    GGD::SetLevelDifficulty(fresh);
    levelDiff = fresh;
  }
  if (!mgr) {
    // The level flow goes on: the completion runs and StartGame reports at once that this
    // level cannot be played (see StartGame), instead of leaving the game on a dead wait.
    Log::Error("[FAIL LOADING CRIMESCENE]" + path);
    mLoadFailed = true;
    setState(LevelState::NoScene);
    if (completeCallback) completeCallback();
    co_return;
  }
  Log::Info("[COMPLETE LOADING CRIMESCENE]" + path);
  mTemplate = tmpl;

  // An interrupted level resumes only when the scene took back every saved piece and the
  // score and combo are ones its finds can have made; anything else starts it afresh (logged
  // once).
  if (resume && !mgr->Restored()) resume = false;
  std::string misfit;
  if (resume) misfit = savedPlayMisfit(savedStars, mgr->FoundCount());
  if (!misfit.empty()) {
    Log::Warn("[HOGamePlayController] " + misfit + ": the level starts afresh");
    resume = false;
    gameObject()->world()->DestroyImmediate(mSceneRoot.Get());
    mSceneRoot.Reset();
    hogManager.Reset();
    mgr = placeScene(*tmpl, *levelDiff, false);
  }
  if (needRestore && !resume) {
    GGD::CurrentGameState = GGD::GameStates::Other;
    GGD::WriteNoLevelInProgress();
    GGD::SaveImportant();
  }
  mNeedRestore = resume;
  if (resume) {
    GGD::SetStarsScore(savedStars);
    Log::Info(fmt::format("[HOGamePlayController] level {} resumed: {} of {} found, {} s left, {} stars", GGD::Level(),
                          mgr->FoundCount(), mgr->ActiveItemsAtStart().size(), GGD::Timer(), savedStars));
  }
  if (sceneShifter) sceneShifter->InitSceneSizesAndPos(mgr->SceneResolution(), mSceneRoot.Get(), hogCamera.Get());
  co_await platform::NextFrame();
  if (!hogManager || serial != mSerial) co_return;

  // Panel, handlers, timer.
  if (levelDiff->GetTutorSwipe() && !mNeedRestore) hogManager->SetCamLeftPos();
  if (itemsContainer)
    itemsContainer->SetImages(hogManager->ActiveItemsAtStartArray(), mCurrentMode == ModeTypes::silhouette);
  auto* m = hogManager.Get();
  m->OnItemFindedEvent.Add(this, [this](std::vector<HOGameHiddenItem*> items) { onItemFinded(std::move(items)); });
  m->OnItemCloseWordStartEvent.Add(this, [this](HOGameHiddenItem* it) { onBombStarted(it); });
  m->OnItemCloseWordProgressEvent.Add(this, [this](HOGameHiddenItem* it, float p) { onBombProgress(it, p); });
  m->OnItemCloseWordCompleteEvent.Add(this, [this](std::vector<HOGameHiddenItem*> items) { onBombExploded(std::move(items)); });
  m->OnMistakeClickEvent.Add(this, [this] { onMistake(); });
  if (!mNeedRestore) GGD::SetTimer(GGD::LevelTime());
  co_await platform::NextFrame();
  if (!hogManager || serial != mSerial) co_return;

  // Ready; level 1 plays its camera guidance meanwhile. The guidance is a lesson like the
  // others: with the tutorial switched off the level has no tutorial item and no guidance.
  setState(LevelState::Ready);
  if (!HOGameSceneManager::TutorialItem) {
    if (completeCallback) completeCallback();
    co_return;
  }
  co_await platform::Wait(0.5);
  firstLevelGuidance();
  if (completeCallback) completeCallback();
}

// --- Play -------------------------------------------------------------------------------------------

void HOGamePlayController::StartGame(std::function<void(FinishResults)> finishCallback) {
  mFindSeqsList.clear();
  StopAllTasks();
  mFinishCallback = std::move(finishCallback);
  if (!hogManager) {
    // Nothing to play (the bundle did not load): the main loop tells the player and goes back
    // to the start screen; the level and everything earned stay as they are.
    Log::Error("[HOGamePlayController] no scene to play for level " + std::to_string(GGD::Level()));
    setState(LevelState::Finishing);
    report(FinishResults::NotLoaded);
    return;
  }
  StartTask(startGameCoroutine(mSerial), kStartTask);
}

void HOGamePlayController::startPlayTasks() {
  StartTask(timerProcess(), kTimerTask);
  StartTask(playerStupidCheck(), kIdleTask);
}

platform::Task HOGamePlayController::startGameCoroutine(Serial serial) {
  mLastFindTime = app().RealTime();
  setState(LevelState::Playing);
  letGoOfLevelTimerHolds("play starts");
  hogManager->StartGame(mNeedRestore);
  GGD::CurrentGameState = GGD::GameStates::InGame;
  if (mNeedRestore && !hogManager->ExistsItemsToSearch()) {
    // Interrupted between its last find and the win's credit: the level is won now, once
    // (the credit and the next level are saved in one commit).
    Log::Info("[HOGamePlayController] the resumed level has nothing left to find: it is won");
    lastItemStop();
    if (!StartTask(winAfterZoomOut(), kWinTask).Started()) finishGame(FinishResults::Success);
    co_return;
  }
  if (mNeedRestore) {
    // The view and the combo as they were.
    hogManager->RestoreCamera();
    if (comboScoreManager) comboScoreManager->Restore(mResumeMultiplier, static_cast<float>(mResumeWindow));
  }
  if (mNeedRestore && !GGD::IsInfiniteTimeMode() && GGD::Timer() <= 0) {
    // Its time had run out: it resumes at the rescue offer.
    Log::Info("[HOGamePlayController] the resumed level had run out of time: the rescue offer");
    finishGame(FinishResults::FailTime);
    co_return;
  }
  saveLevelInProgress();
  startPlayTasks();
  if (comboScoreManager) comboScoreManager->StartGame();
  if (mTutorManager) mTutorManager->StartTutor();
  auto levelDiff = GGD::LevelDifficulty();
  if (levelDiff && levelDiff->GetTutorSwipe() && hogManager && !mNeedRestore) {
    co_await platform::NextFrame();
    if (!hogManager || serial != mSerial) co_return;
    platform::Signal<> panned;
    const Vec3 target{hogManager->SceneResolution().x * 0.5f, 0, 0};
    hogManager->ZoomOutAndMoveCam(target, kSwipePanSeconds, panned.Callback());
    auto panWait = panned.Wait();
    co_await panWait;
  }
}

platform::Task HOGamePlayController::timerProcess() {
  while (true) {
    co_await platform::Wait(1.0);
    // A tick that falls due while the game is held is counted as soon as the hold ends.
    while (GGD::Pause) co_await platform::NextFrame();
    if (GGD::IsInfiniteTimeMode()) {
      saveLevelInProgress();  // the bomb's seconds and the camera move on all the same
      continue;
    }
    GGD::SetTimer(GGD::Timer() - 1);
    if (GGD::Timer() == 0) {
      finishGame(FinishResults::FailTime);
      co_return;
    }
    saveLevelInProgress();
  }
}

void HOGamePlayController::saveLevelInProgress() {
  if (!hogManager || mState == LevelState::Reported) return;
  // Found items still flying are out of the search list first: what is saved is what was
  // scored. The scene's keys are written first and go out with the store's in its commit.
  flushPendingFinds();
  hogManager->WriteProgress();
  if (platform::Services::Get()) {
    auto& p = Prefs();
    p.SetInt(ComboScoreManager::KEY_MULTIPLIER, comboScoreManager ? comboScoreManager->Multiplier() : 1);
    p.SetFloat(ComboScoreManager::KEY_WINDOW, comboScoreManager ? comboScoreManager->WindowLeft() : 0.f);
  }
  GGD::SaveLevelInProgress();
}

platform::Task HOGamePlayController::playerStupidCheck() {
  while (!mLastItemFound) {
    const double now = app().RealTime();
    if (now - mLastFindTime >= kIdleNudgeSeconds) {
      if (hintBtn) hintBtn->IdleAnim();
      mLastFindTime = now;
    }
    co_await platform::Wait(1.0);
  }
}

// --- Focus -------------------------------------------------------------------------------------------------------

void HOGamePlayController::onFocus(bool gained) {
  if (gained) return;
  GGD::SaveImportant();
  if (screens().StartOrFinishScreenShowing()) return;
  if (GGD::CurrentGameState != GGD::GameStates::InGame) return;
  saveLevelInProgress();
}

// --- Unloading ------------------------------------------------------------------------------------------------------

void HOGamePlayController::UnloadUnUsed(std::function<void()> completeCallback) {
  StopAllTasks();
  auto complete = std::make_shared<std::function<void()>>(std::move(completeCallback));
  platform::TaskHandle h = StartTask(unloadUnused([complete] { if (*complete) (*complete)(); }), kUnloadTask);
  if (!h.Started()) {
    // An inactive controller still lets go of its level, at once, and says it is done.
    Log::Warn("[HOGamePlayController] inactive: the level is unloaded at once");
    unloadNow();
    if (*complete) (*complete)();
  }
}

// Drops the scene copy (destroyed at the end of the frame); true when there was one.
bool HOGamePlayController::dropScene() {
  ++mSerial;  // whatever the old level still had in flight is dropped
  stopGuidance();
  mFinds.clear();
  auto* root = mSceneRoot.Get();
  if (!root) return false;
  if (auto* m = hogManager.Get()) {
    m->OnItemFindedEvent.Remove(this);
    m->OnItemCloseWordStartEvent.Remove(this);
    m->OnItemCloseWordProgressEvent.Remove(this);
    m->OnItemCloseWordCompleteEvent.Remove(this);
    m->OnMistakeClickEvent.Remove(this);
  }
  root->world()->Destroy(root);
  hogManager.Reset();
  mSceneRoot.Reset();
  return true;
}

void HOGamePlayController::releaseTemplate() {
  // The panel's pictures and the hint marker point into the scene's textures: they are let go
  // before the textures are released, so that nothing draws with a texture that is gone.
  if (itemsContainer) itemsContainer->ForgetPictures();
  if (hintParticles) hintParticles->SetActive(false);
  if (!mTemplate) return;
  if (auto* a = platform::App::Get()) mTemplate->ReleaseTextures(a->renderer());
  mTemplate.reset();
}

void HOGamePlayController::unloadNow() {
  dropScene();
  releaseTemplate();
  setState(LevelState::NoScene);
}

platform::Task HOGamePlayController::unloadUnused(std::function<void()> completeCallback) {
  if (dropScene()) co_await platform::NextFrame();
  releaseTemplate();
  co_await platform::NextFrame();
  setState(LevelState::NoScene);
  if (completeCallback) completeCallback();
}

}  // namespace korvix

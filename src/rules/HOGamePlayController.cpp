#include "rules/HOGamePlayController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "content/SceneTemplate.h"
#include "content/SourceLoader.h"
#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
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

namespace korvix {

using platform::Log;
using platform::Vec2;
using platform::Vec3;
using GGD = GlobalGameData;

namespace {
constexpr const char* kInitTask = "init";
constexpr const char* kStartTask = "startGameCoroutine";
constexpr const char* kTimerTask = "timerProcess";
constexpr const char* kIdleTask = "playerStupidCheck";
constexpr const char* kHintTask = "HintProcess";
constexpr const char* kUnloadTask = "unloadUnused";
constexpr const char* kWinTask = "winAfterZoomOut";

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

// One find: its items (by handle, they may be removed early on a focus loss) and whether it
// emptied the search list.
struct HOGamePlayController::Find {
  std::vector<platform::Handle<HOGameHiddenItem>> items;
  bool isFinalItem = false;
  bool removed = false;
  Serial serial = 0;
};

// Gives back the hint's lock on the button however the hint ends (its holds on the level
// are tokens in the hint's own frame and end with it).
struct HOGamePlayController::HintGuard {
  platform::Handle<HOGamePlayController> self;
  bool locked = false;
  ~HintGuard() {
    auto* c = self.Get();
    if (locked && c && c->hintBtn) c->hintBtn->EnableBtn(true);
  }
};

const char* HOGamePlayController::FinishResultName(FinishResults r) {
  switch (r) {
    case FinishResults::FailTime: return "FailTime";
    case FinishResults::FailBomb: return "FailBomb";
    case FinishResults::RestartByPause: return "RestartByPause";
    case FinishResults::RestartByBomb: return "RestartByBomb";
    case FinishResults::RestartByTime: return "RestartByTime";
    case FinishResults::Success: return "Success";
    case FinishResults::Next: return "Next";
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
  if (auto* a = platform::App::Get()) a->OnApplicationFocus.Remove(this);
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

platform::Task HOGamePlayController::initTask(bool needRestore, std::function<void()> completeCallback, Serial serial) {
  // A fresh level: nothing held, nothing counted.
  mLastItemFound = false;
  mNeedRestore = needRestore;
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
  Log::Info("levelDiff:" + std::to_string(levelDiff->lvl));
  const std::string sceneName = levelDiff->GetSceneName();
  Log::Info("bundleName:" + sceneName);
  const int32_t bombIndx = levelDiff->bombindx;
  std::string path = GGD::SCENEPATH_NAME_FORMAT;
  path.replace(path.find("{0}"), 3, sceneName);
  path = Lower(path);
  Log::Info("[TRYING LOADING CRIMESCENE]" + path);

  // Load it.
  platform::Signal<std::shared_ptr<SceneTemplate>> loaded;
  if (mSceneSource) {
    mSceneSource(path, sceneName, loaded.Callback());
  } else {
    SourceLoader loader(this);
    loader.LoadAssetBundle(path, sceneName, true, loaded.Callback());
  }
  auto loadWait = loaded.Wait();
  std::shared_ptr<SceneTemplate> tmpl = co_await loadWait;

  // Place a copy of it under this controller.
  platform::GameObject* copy = nullptr;
  HOGameSceneManager* mgr = nullptr;
  if (tmpl && tmpl->root) {
    copy = gameObject()->world()->Instantiate(*tmpl->root, gameObject());
    copy->SetLocalPosition({0, 0, 0});
    copy->transform.localRotation = 0;
    copy->SetLocalScale({1, 1});
    mgr = copy->GetComponent<HOGameSceneManager>();
    if (!mgr) {
      Log::Error("[FAIL LOADING CRIMESCENE]" + path + " (the scene has no scene manager)");
      gameObject()->world()->DestroyImmediate(copy);
      copy = nullptr;
    }
  }
  if (!copy) {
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
  mSceneRoot = platform::MakeHandle(copy);
  hogManager = platform::MakeHandle(mgr);
  mCurrentMode = levelDiff->GetMode();
  mgr->InitForGame(ModeName(mCurrentMode), levelDiff->GetDiff(), levelDiff->GetLayout(), GGD::BombSecs(), bombIndx,
                   mNeedRestore, hogCamera.Get(), levelDiff->tutorItem);
  if (sceneShifter) sceneShifter->InitSceneSizesAndPos(mgr->SceneResolution(), copy, hogCamera.Get());
  co_await platform::NextFrame();
  if (!hogManager || serial != mSerial) co_return;

  // Panel, handlers, timer.
  if (levelDiff->GetTutorSwipe()) hogManager->SetCamLeftPos();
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

  // Ready; level 1 plays its camera guidance meanwhile.
  setState(LevelState::Ready);
  if (!HOGameSceneManager::TutorialItem) {
    if (completeCallback) completeCallback();
    co_return;
  }
  co_await platform::Wait(0.5);
  firstLevelGuidance();
  if (completeCallback) completeCallback();
}

// --- First-level camera guidance ------------------------------------------------------------------

void HOGamePlayController::firstLevelGuidance() {
  for (auto& t : mGuideTweens) t.Kill();
  mGuideTweens.clear();
  auto cam = hogCamera;
  if (!cam) return;
  auto& tw = app().tweens();
  auto* guide = mGuide;
  auto self = platform::MakeHandle(this);
  if (guide) {
    guide->SetMaskColor({0, 0, 0, 0});
    guide->ShowGuide(IFirstLevelGuide::Panel::Scale, true, nullptr);
  }
  // Zoom a little in and back out, then pan a little right and back, then ask the player to
  // look for the item. The tweens run on their own (no easing, as the camera moves by hand).
  // The nudges go through the camera controller, scaled to its zoom 1 and clamped to the
  // picture, so that they never show what lies outside it at any window shape.
  auto zoom = tw.Int(768, 700, 1.f,
                     [](int v) {
                       if (auto* c = HOGameCam::Instance.Get())
                         c->ShowView(c->cameraDefSize * static_cast<float>(v) / 768.f,
                                     {c->cameraCenterX, c->cameraCenterY, 0});
                     })
                  .SetEase(platform::Ease::Linear)
                  .SetLoops(2, platform::LoopType::Yoyo)
                  .SetLink(cam.Get());
  zoom.OnComplete([self, cam, guide] {
    if (!self) return;
    auto& tw2 = self->app().tweens();
    auto pause = tw2.DelayedCall(1.f, [self, cam, guide] {
      if (!self || !cam) return;
      if (guide) {
        guide->HideGuide();
        guide->ShowGuide(IFirstLevelGuide::Panel::Move, true, nullptr);
      }
      auto& tw3 = self->app().tweens();
      // A pan to the right and back; the view closes in a little on the way, as at zoom 1 a
      // picture that fills the width leaves no room to pan sideways.
      auto move = tw3.Int(1024, 1124, 1.f,
                          [](int v) {
                            auto* c = HOGameCam::Instance.Get();
                            if (!c) return;
                            const float t = static_cast<float>(v - 1024) / 100.f;
                            c->ShowView(c->cameraDefSize * (1.f - t * 68.f / 768.f),
                                        {c->cameraCenterX + static_cast<float>(v - 1024), c->cameraCenterY, 0});
                          })
                      .SetEase(platform::Ease::Linear)
                      .SetLoops(2, platform::LoopType::Yoyo)
                      .SetLink(cam.Get());
      move.OnComplete([self, guide] {
        if (!self) return;
        auto look = self->app().tweens().DelayedCall(1.f, [self, guide] {
          if (!self || !guide) return;
          guide->HideGuide();
          guide->SetMaskColor({0, 0, 0, 0.5f});
          guide->ShowGuide(IFirstLevelGuide::Panel::Look, true, [self, guide] {
            if (!self || !HOGameSceneManager::TutorialItem) return;
            guide->ShowGuide(IFirstLevelGuide::Panel::Get, false, nullptr);
            guide->ShowTutorHand();
          });
        }, true);
        self->mGuideTweens.push_back(look);
      });
      self->mGuideTweens.push_back(move);
    }, true);
    self->mGuideTweens.push_back(pause);
  });
  mGuideTweens.push_back(zoom);
}

// --- Play -------------------------------------------------------------------------------------------

void HOGamePlayController::StartGame(std::function<void(FinishResults)> finishCallback) {
  mFindSeqsList.clear();
  StopAllTasks();
  mFinishCallback = std::move(finishCallback);
  if (!hogManager) {
    // Nothing to play (the bundle did not load): move on rather than wait for ever. The
    // player keeps everything; the next level is offered.
    Log::Error("[HOGamePlayController] no scene to play for level " + std::to_string(GGD::Level()) + "; going on");
    setState(LevelState::Finishing);
    report(FinishResults::Next);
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
  startPlayTasks();
  if (comboScoreManager) comboScoreManager->StartGame();
  if (mTutorManager) mTutorManager->StartTutor();
  auto levelDiff = GGD::LevelDifficulty();
  if (levelDiff && levelDiff->GetTutorSwipe() && hogManager) {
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
    if (GGD::IsInfiniteTimeMode()) continue;
    GGD::SetTimer(GGD::Timer() - 1);
    if (GGD::Timer() == 0) {
      finishGame(FinishResults::FailTime);
      co_return;
    }
  }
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

// --- Finds -------------------------------------------------------------------------------------------

float HOGamePlayController::getGameScaleKoeff() const {
  const float ortho = hogManager ? hogManager->CameraOrtoSize() : 0.f;
  if (!canvasUI || ortho <= 0) return 1.f;
  return canvasUI->Height() / (2.f * ortho);
}

void HOGamePlayController::vibrate(int ms) const { SceneFeedback::Vibrate(ms); }

void HOGamePlayController::onItemFinded(std::vector<HOGameHiddenItem*> items) {
  if (items.empty() || !hogManager) return;
  if (mState != LevelState::Playing && mState != LevelState::Ready) {
    // Only the first level's tutorial item can be found outside play (before StartGame);
    // anything else arriving after the level was decided is not counted.
    if (!(HOGameSceneManager::TutorialItem && mState != LevelState::Finishing && mState != LevelState::Reported)) {
      Log::Warn("[HOGamePlayController] a find outside play is not counted");
      return;
    }
  }
  // Score it.
  mLastFindTime = app().RealTime();
  const int32_t points = comboScoreManager ? comboScoreManager->CorrectMatch() : ComboScoreManager::kPointsPerStep;
  if (successIconsPool) successIconsPool->ShowSuccessIcon(points);
  GGD::StarsScoreIncrease(points);
  // The first level's tutorial item, once found, needs its pointing hand no more.
  if (GGD::Level() == 1 && HOGameSceneManager::TutorialItem) {
    for (auto* it : items)
      if (HOGameSceneManager::TutorialItem.Get() == it) {
        if (mGuide) mGuide->HideTutorHand();
        HOGameSceneManager::TutorialItem.Reset();
        break;
      }
  }
  // The last one stops the level at once (timer, hints, input), before its flight.
  auto find = std::make_shared<Find>();
  find->serial = mSerial;
  for (auto* it : items) find->items.push_back(platform::MakeHandle(it));
  if (!hogManager->ExistsItemsToSearch()) {
    Log::Info("Найдены все предметы");
    Log::Info("!ExistsItemsToSearch");
    find->isFinalItem = true;
    Log::Info("isFinalItem");
    lastItemStop();
  }
  // A short buzz for the find.
  vibrate(GGD::VibroItemFoundMS());
  // The flight into the panel, when there is a panel slot and a camera to fly from;
  // without them the find completes at once.
  ui::ItemPreviewImage* preview = itemsContainer ? itemsContainer->GetItemPreview(items[0]->itemName) : nullptr;
  if (!HOGameSceneManager::HogCamera || !preview) {
    for (auto* it : items) {
      it->seq.Kill();
      it->gameObject()->SetActive(false);
    }
    if (preview) preview->ClosePreview();
    completeFind(find);
    return;
  }
  mFinds.push_back(find);
  for (size_t i = 0; i < items.size(); ++i) flyFoundItem(find, i);
}

void HOGamePlayController::lastItemStop() {
  StopAllTasks();
  mLastItemFound = true;
  setState(LevelState::LastItemFound);
  letGoOfLevelTimerHolds("the last item is found");
  if (comboScoreManager) comboScoreManager->StopGame();
}

void HOGamePlayController::flyFoundItem(const std::shared_ptr<Find>& find, size_t i) {
  auto* item = find->items[i].Get();
  if (!item) return;
  const float k = getGameScaleKoeff();
  platform::GameObject* copy = nullptr;
  auto* panel = itemsContainer->gameObject();
  if (flyingItemTemplate) {
    copy = gameObject()->world()->Instantiate(*flyingItemTemplate.Get(), panel);
  } else {
    copy = platform::CreateUIObject(*gameObject()->world(), panel, "flyingItem");
    copy->AddComponent<platform::Image>();
  }
  copy->SetActive(true);
  if (auto* img = copy->GetComponent<platform::Image>()) {
    auto sprite = item->GetSprite();
    img->sprite = sprite;
    img->raycastTarget = false;
    if (auto* rt = copy->GetComponent<platform::RectTransform>(); rt && sprite)
      rt->SetSizeDelta({sprite->rect.w, sprite->rect.h});
  }
  // Over the item on screen: the middle of its picture through the scene camera, then into
  // the panel canvas's coordinates.
  const Vec3 screen = HOGameSceneManager::HogCamera->WorldToScreenPoint(item->CenteredWorldPos());
  Vec2 world{screen.x, screen.y};
  if (auto* rt = copy->GetComponent<platform::RectTransform>())
    if (auto* canvas = rt->GetCanvas()) world = canvas->ScreenToWorld({screen.x, screen.y});
  copy->SetPosition({world.x, world.y, 0});
  copy->SetLocalScale({k, k});
  item->seq.Kill();
  item->gameObject()->SetActive(false);
  if (i == 0)
    if (auto* preview = itemsContainer->GetItemPreview(item->itemName)) preview->ClosePreview();

  auto& tw = app().tweens();
  platform::Sequence seq = tw.CreateSequence();
  seq.Append(tw.Scale(copy, 2.f * k, 0.25f).SetEase(platform::Ease::OutQuad))
      .Append(tw.Scale(copy, 0.f, 0.25f).SetEase(platform::Ease::OutQuart));
  auto self = platform::MakeHandle(this);
  auto copyH = platform::MakeHandle(copy);
  const bool completes = find->items.size() == 1 || i == 1;
  seq.OnComplete([self, find, copyH, completes] {
    if (completes && self) self->completeFind(find);
    if (copyH && copyH->world()) copyH->world()->Destroy(copyH.Get());
  });
  mFindSeqsList.push_back(seq);
}

void HOGamePlayController::completeFind(const std::shared_ptr<Find>& find) {
  std::erase(mFinds, find);
  std::erase_if(mFindSeqsList, [](const platform::Sequence& s) { return !s.IsActive(); });
  if (find->serial != mSerial) return;  // a flight of a level that is gone
  if (!find->removed && hogManager) {
    std::vector<HOGameHiddenItem*> live;
    for (auto& h : find->items)
      if (auto* it = h.Get()) {
        it->gameObject()->SetActive(false);
        live.push_back(it);
      }
    hogManager->RemoveFindedItems(live);
    find->removed = true;
  }
  if (!find->isFinalItem || mState != LevelState::LastItemFound) return;
  if (!StartTask(winAfterZoomOut(), kWinTask).Started()) finishGame(FinishResults::Success);
}

platform::Task HOGamePlayController::winAfterZoomOut() {
  // The win waits for the camera's zoom-out, but not for ever.
  if (hogManager) {
    platform::Signal<> zoomedOut;
    hogManager->ZoomOutCam(zoomedOut.Callback());
    auto wait = zoomedOut.WithinRealtime(kZoomOutWaitLimit);
    const bool inTime = co_await wait;
    if (!inTime) Log::Warn("[HOGamePlayController] the camera did not finish its zoom-out; the level is won anyway");
  }
  if (mState == LevelState::LastItemFound) finishGame(FinishResults::Success);
}

void HOGamePlayController::flushPendingFinds() {
  // Found items still flying are taken out of the scene's search list now, so that what is
  // saved matches what was scored (their points are already in the stars).
  if (!hogManager) return;
  for (auto& f : mFinds) {
    if (f->removed || f->serial != mSerial) continue;
    std::vector<HOGameHiddenItem*> live;
    for (auto& h : f->items)
      if (auto* it = h.Get()) live.push_back(it);
    hogManager->RemoveFindedItems(live);
    f->removed = true;
  }
}

// --- Mistakes ---------------------------------------------------------------------------------------

void HOGamePlayController::onMistake() {
  if (mState != LevelState::Playing) return;
  const bool showPenalty = mMissClickCnt > 0 && !GGD::IsInfiniteTimeMode();
  if (missIconsPool) missIconsPool->ShowMissIcon(showPenalty);
  if (comboScoreManager) comboScoreManager->FailedMatch();
  vibrate(GGD::VibroMistakeMS());
  mMissClickCnt += 1;
  if (showPenalty) {
    GGD::SetTimer(GGD::Timer() - GGD::MissClickTimePenalty);
    if (GGD::Timer() <= 0) finishGame(FinishResults::FailTime);
  }
}

// --- Hints ----------------------------------------------------------------------------------------------

void HOGamePlayController::onHintClick() {
  if (mLastItemFound || GGD::CurrentGameState == GGD::GameStates::Other) return;
  if (mState != LevelState::Playing || !hogManager) return;
  if (HintRunning()) return;  // one hint at a time: a double tap gives one hint
  StartTask(HintProcess(mSerial), kHintTask);
}

platform::Task HOGamePlayController::HintProcess(Serial serial) {
  HintGuard guard;
  guard.self = platform::MakeHandle(this);
  if (hintBtn) {
    hintBtn->EnableBtn(false);
    guard.locked = true;
  }
  if (GGD::BoosterHintCount() <= 0) {
    // No booster: the refill screen on its hints panel holds the level (timer, combo and
    // bomb) until it has gone. No hint follows; boosters bought there are used next time.
    platform::Hold timerHold = GGD::Pause.Take("hint refill screen");
    platform::Hold inputHold = HOGameSceneManager::canInput.Take("hint refill screen");
    platform::Signal<> hidden;
    screens().LifeRefillScreenShowHints(hidden.Callback());
    auto hiddenWait = hidden.Wait();
    co_await hiddenWait;
    co_return;  // the holds and the guard's lock end with this frame
  }
  HOGameHiddenItem* target = nullptr;
  if (!mTutorHintItemName.empty()) target = hogManager->FindItemContainName(mTutorHintItemName);
  if (!target) {
    target = hogManager->FindRandomItem();
    if (target) {
      platform::Signal<> moved;
      const Vec3 pos = target->LocalPos();
      auto targetH = platform::MakeHandle(target);
      hogManager->ZoomOutAndMoveCam(pos, kHintCamMoveSeconds, moved.Callback());
      auto movedWait = moved.Wait();
      co_await movedWait;
      target = targetH.Get();
      if (!hogManager || serial != mSerial) co_return;
      if (target && target->IsFounded) target = nullptr;  // found by the player meanwhile
    }
  }
  if (target) {
    // The hint is shown now: only now is the booster spent.
    GGD::DecreaseBoosterHint();
    TJ::inst().AddTips();
    ++mHintsShown;
    hogManager->FindAndShakeAnimItemContainName(target->itemName);
    if (hintParticles) {
      hintParticles->SetActive(false);
      hintParticles->SetPosition(target->CenteredWorldPos());
      hintParticles->SetActive(true);
    }
    SceneFeedback::PlaySound("GAME_TIPS");
  }
}

// --- Bomb -------------------------------------------------------------------------------------------------

void HOGamePlayController::onBombStarted(HOGameHiddenItem* item) {
  Log::Info("bomb started");
  if (!item || !itemsContainer) return;
  if (auto* p = itemsContainer->GetItemPreview(item->itemName)) p->UpdateBombProgress(0);
}

void HOGamePlayController::onBombProgress(HOGameHiddenItem* item, float progressValue) {
  if (!item || item->IsFounded || !itemsContainer) return;
  if (auto* p = itemsContainer->GetItemPreview(item->itemName)) p->UpdateBombProgress(progressValue);
}

void HOGamePlayController::onBombExploded(std::vector<HOGameHiddenItem*> items) {
  HOGameHiddenItem* bomb = items.empty() ? nullptr : items[0];
  if (bomb && bomb->IsFounded) {
    // Its item was found while it flew into the panel: a found bomb is defused.
    Log::Info("bomb defused by its find");
    return;
  }
  if (mState != LevelState::Playing) return;
  Log::Info("bomb exploded");
  if (bomb && itemsContainer)
    if (auto* p = itemsContainer->GetItemPreview(bomb->itemName)) p->ResetBomb();
  finishGame(FinishResults::FailBomb);
}

// --- Focus -------------------------------------------------------------------------------------------------------

void HOGamePlayController::onFocus(bool gained) {
  if (gained) return;
  GGD::SaveImportant();
  if (screens().StartOrFinishScreenShowing()) return;
  if (GGD::CurrentGameState != GGD::GameStates::InGame) return;
  // A level whose last item has been found is won already; it is not saved as in progress.
  if (mState == LevelState::LastItemFound) return;
  flushPendingFinds();
  GGD::SaveData();
  if (hogManager) hogManager->SaveData();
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
  for (auto& t : mGuideTweens) t.Kill();
  mGuideTweens.clear();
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

// A find, a wrong tap and the bomb: scoring, the found item's flight into the panel, the last
// find's stop and win, the miss penalty, and the bomb countdown's progress and explosion.
#include "rules/HOGamePlayController.h"

#include <fmt/format.h>

#include <algorithm>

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

// One find: its items (by handle, they may be removed early on a focus loss) and whether it
// emptied the search list.
struct HOGamePlayController::Find {
  std::vector<platform::Handle<HOGameHiddenItem>> items;
  bool isFinalItem = false;
  bool removed = false;
  Serial serial = 0;
};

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
  // Saved as it is made: a find is never lost, and a last find saved before the win was
  // credited is won on the next start.
  saveLevelInProgress();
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
    if (GGD::Timer() <= 0) {
      finishGame(FinishResults::FailTime);
      return;
    }
  }
  saveLevelInProgress();  // the penalty and the combo's fall are kept too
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

}  // namespace korvix

// The hint booster: one hint at a time, the refill screen when none is left (which holds the
// level while it is open), the camera move to the hinted item and its shake.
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
#include "rules/HintMarker.h"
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
    // While the first level's guide points at its item, a hint shows that item: the camera
    // takes no gestures until it is found, so a hint elsewhere would leave the marker out of
    // sight for good.
    HOGameHiddenItem* tutorial = HOGameSceneManager::TutorialItem.Get();
    target = tutorial && !tutorial->IsFounded ? tutorial : hogManager->FindRandomItem();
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
    saveLevelInProgress();  // a spent booster never comes back with a restart
    TJ::inst().AddTips();
    ++mHintsShown;
    hogManager->FindAndShakeAnimItemContainName(target->itemName);
    if (hintParticles) {
      hintParticles->SetActive(false);
      hintParticles->SetPosition(target->CenteredWorldPos());
      hintParticles->SetActive(true);
      // The marker follows the item while it shakes and goes when it is found.
      if (auto* marker = hintParticles->GetComponent<HintMarker>()) marker->Follow(target);
    }
    SceneFeedback::PlaySound("GAME_TIPS");
  }
}

}  // namespace korvix

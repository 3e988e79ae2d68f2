// The bomb countdown of a "bomb" level: one task at a time, ticking in real time while input is on.
#include "scene/HOGameSceneManager.h"

#include <algorithm>
#include <cmath>

#include "platform/App.h"
#include "platform/Log.h"

namespace korvix {

// --- The bomb countdown ----------------------------------------------------------------------

void HOGameSceneManager::startCloseWordItem() {
  stopCloseWordItem();
  closeWordSec = closeSecTotalDur = mClosingWordsTimerSec;
  StartTask(closeWordProcess(), kCountdownTaskName);
}

void HOGameSceneManager::continueCloseWordItem() {
  stopCloseWordItem();
  closeSecTotalDur = mClosingWordsTimerSec;
  StartTask(closeWordProcess(), kCountdownTaskName);
}

void HOGameSceneManager::resetCloseWordItem() {
  stopCloseWordItem();
  closeWordSec = closeSecTotalDur = mClosingWordsTimerSec;
}

void HOGameSceneManager::stopCloseWordItem() { StopTask(kCountdownTaskName); }

platform::Task HOGameSceneManager::closeWordProcess() {
  if (!needFindModItem) co_return;
  OnItemCloseWordStartEvent.Invoke(needFindModItem.Get());
  while (true) {
    if (!canInput) {
      auto inputBack = platform::Until([] { return HOGameSceneManager::CanInput(); });
      co_await inputBack;
    }
    // A tick ends on a frame boundary, so it can last longer than 0.05 s at a low frame rate:
    // take off the real time that passed, so the bomb keeps to real seconds at any frame rate.
    const double tickStart = app().RealTime();
    auto tick = platform::WaitRealtime(kBombTickSeconds);
    co_await tick;
    // A tick during which the game was held (a lesson, the pause screen) does not count.
    if (!canInput) continue;
    const double elapsed = app().RealTime() - tickStart;
    closeWordSec -= std::isfinite(elapsed) && elapsed > kBombTickSeconds ? elapsed : kBombTickSeconds;
    // A bomb that was found (even while it still flies to the panel) is defused.
    HOGameHiddenItem* bomb = needFindModItem.Get();
    if (!bomb || bomb->IsFounded) co_return;
    double p = closeSecTotalDur > 0 ? (closeSecTotalDur - closeWordSec) / (closeSecTotalDur / 100.0) : 100.0;
    p = std::clamp(std::isfinite(p) ? p : 100.0, 0.0, 100.0);
    OnItemCloseWordProgressEvent.Invoke(bomb, static_cast<float>(p));
    // Twenty subtractions of 0.05 leave a rounding crumb: it must not cost a whole extra tick.
    if (closeWordSec <= 1e-9) {
      bomb = needFindModItem.Get();
      if (bomb) std::erase_if(hintItems, [bomb](const ItemH& h) { return h.Get() == bomb; });
      std::vector<HOGameHiddenItem*> arr;
      if (bomb) arr.push_back(bomb);
      OnItemCloseWordCompleteEvent.Invoke(arr);
      needFindModItem.Reset();
      co_return;
    }
  }
}

}  // namespace korvix

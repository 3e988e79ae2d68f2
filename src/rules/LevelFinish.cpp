// The end of play and what follows it: the pause screen, the rescue offers after a time-out or
// an explosion, the win's panel animation, and the one report of the level's result. Each flow
// is one task owned by the controller, so anything that stops the controller's tasks (a new
// level, an unload) ends it with nothing further run, and an answer arriving after that
// changes nothing.
#include "rules/HOGamePlayController.h"

#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "rules/ComboScoreManager.h"
#include "scene/HOGameSceneManager.h"
#include "scene/ItemsContainer.h"

namespace korvix {

using platform::Log;
using GGD = GlobalGameData;

namespace {
constexpr const char* kFinishTask = "finishFlow";
constexpr const char* kPauseTask = "pauseScreen";
}  // namespace

// What tells the two rescues apart; the offer flow is the same for both.
struct HOGamePlayController::RescueOffer {
  const char* name;
  const char* placement;    // of the rewarded advert
  FinishResults declined;   // reported when the player gives up
  bool hidesItselfOnClose;  // the bomb screen hides itself before it reports its close
};

const HOGamePlayController::RescueOffer HOGamePlayController::kAddTimeOffer{
    "add-time offer", "add_time", FinishResults::RestartByTime, false};
const HOGamePlayController::RescueOffer HOGamePlayController::kNoBombOffer{
    "no-bomb offer", "no_bomb", FinishResults::RestartByBomb, true};

void HOGamePlayController::report(FinishResults res) {
  if (mState == LevelState::Reported) return;
  setState(LevelState::Reported);
  letGoOfLevelTimerHolds("the level is over");
  // Whatever is left of the first level's guidance ends with the level (a restart from the
  // pause screen while the marker still points at the item): the next level starts clean.
  stopGuidance();
  Log::Info(std::string("[HOGamePlayController] level result: ") + FinishResultName(res));
  auto cb = mFinishCallback;
  if (cb) cb(res);
}

void HOGamePlayController::finishGame(FinishResults res) {
  if (mState == LevelState::Reported || mState == LevelState::Finishing) {
    Log::Warn(std::string("[HOGamePlayController] the level is already ending; ignored ") + FinishResultName(res));
    return;
  }
  // Run out of time or blown up: the level is still the player's until they give it up, so
  // it is saved as it stands and a restart brings them back to the rescue offer.
  if (res == FinishResults::FailTime || res == FinishResults::FailBomb) saveLevelInProgress();
  setState(LevelState::Finishing);
  StopAllTasks();
  letGoOfLevelTimerHolds("the level is ending");
  GGD::CurrentGameState = GGD::GameStates::Other;
  if (comboScoreManager) comboScoreManager->PauseGame();

  switch (res) {
    // Should a flow not start (an inactive controller), the level still reports: a win as a
    // win, a failure as a free restart rather than a lost life.
    case FinishResults::FailTime: startFinishFlow(rescueOffer(&kAddTimeOffer), FinishResults::RestartByPause); break;
    case FinishResults::FailBomb: startFinishFlow(rescueOffer(&kNoBombOffer), FinishResults::RestartByPause); break;
    case FinishResults::RestartByPause:
    case FinishResults::Next:
    case FinishResults::NotLoaded: report(res); break;
    case FinishResults::Success: startFinishFlow(winFlow(), FinishResults::Success); break;
    case FinishResults::RestartByBomb:
    case FinishResults::RestartByTime: break;  // reported by the offer flows themselves
  }
}

void HOGamePlayController::startFinishFlow(platform::Task flow, FinishResults fallback) {
  platform::TaskHandle h = StartTask(std::move(flow), kFinishTask);
  if (!h.Started()) {
    Log::Error(std::string("[HOGamePlayController] the finish flow could not start; reported as ") +
               FinishResultName(fallback));
    report(fallback);
  }
}

void HOGamePlayController::showOffer(const RescueOffer* offer, platform::Signal<OfferBtn> pressed) {
  auto press = pressed.Callback();
  if (offer == &kAddTimeOffer) {
    screens().AddTimeScreenShow([press](ILevelScreens::AddTimeBtn b) {
      press(b == ILevelScreens::AddTimeBtn::AdsBtn ? OfferBtn::Advert : OfferBtn::Close);
    });
  } else {
    screens().BombScreenShow([press](ILevelScreens::BombBtn b) {
      press(b == ILevelScreens::BombBtn::AdBtn ? OfferBtn::Advert : OfferBtn::Close);
    });
  }
}

void HOGamePlayController::hideOffer(const RescueOffer* offer, platform::Signal<> hidden) {
  if (offer == &kAddTimeOffer) screens().AddTimeScreenHide(hidden.Callback());
  else screens().BombScreenHide(hidden.Callback());
}

void HOGamePlayController::grantRescue(const RescueOffer* offer) {
  const bool bombLevel = mCurrentMode == ModeTypes::bomb;
  if (offer == &kAddTimeOffer) {
    GGD::SetTimer(GGD::Timer() + (bombLevel ? GGD::RewardTimeBombMode : GGD::RewardTimeStandartMode));
    GGD::IncreaseBoosterHint(bombLevel ? GGD::RewardHintBombMode : GGD::RewardHintStandartMode);
  } else {
    GGD::IncreaseBoosterHint(GGD::RewardHintBombMode);
  }
  // The granted hints and time are kept even if the game stops now.
  saveLevelInProgress();
}

platform::Task HOGamePlayController::rescueOffer(const RescueOffer* offer) {
  platform::Signal<OfferBtn> pressed;
  showOffer(offer, pressed);
  bool givenUp = false;
  while (!givenUp) {
    auto pressWait = pressed.Wait();
    const OfferBtn btn = co_await pressWait;
    pressed.Rearm();
    if (btn == OfferBtn::Close) break;

    // One advert at a time: the buttons are locked while it runs. A close that still gets
    // through gives up; another advert press asks for nothing.
    screens().OfferScreenEnableBtns(false);
    platform::Signal<ILevelAds::Result> answered;
    ads().ShowAd(offer->placement, answered.Callback());
    while (!answered.Fired()) {
      auto either = platform::WaitAny(answered, pressed);
      const int first = co_await either;
      if (first != 1) break;
      const OfferBtn during = pressed.Value().value_or(OfferBtn::Advert);
      pressed.Rearm();
      if (during == OfferBtn::Close) {
        givenUp = true;
        break;
      }
    }
    if (givenUp) break;
    if (!ILevelAds::IsSuccess(answered.Value().value_or(ILevelAds::Result::NotReady))) {
      screens().OfferScreenEnableBtns(true);  // the offer stays: try again or close
      continue;
    }

    // Rescued: the reward, then play resumes behind the hidden screen with a hint at once.
    Log::Info(std::string("[HOGamePlayController] ") + offer->name + " taken");
    grantRescue(offer);
    platform::Signal<> hidden;
    hideOffer(offer, hidden);
    auto hideWait = hidden.Wait();
    co_await hideWait;
    if (offer == &kNoBombOffer) {
      if (hogManager) hogManager->DeactivateClosedWordsMode();
      if (itemsContainer) itemsContainer->ResetBombs();
    }
    continueGame();  // ends this flow's task too; what follows still runs
    onHintClick();
    co_return;
  }

  // Given up: the add-time screen is hidden here, the bomb screen has hidden itself.
  if (!offer->hidesItselfOnClose) {
    platform::Signal<> hidden;
    hideOffer(offer, hidden);
    auto hideWait = hidden.Wait();
    co_await hideWait;
  }
  report(offer->declined);
}

platform::Task HOGamePlayController::winFlow() {
  if (itemsContainer) {
    platform::Signal<> shown;
    itemsContainer->ShowFinishAnim(shown.Callback());
    auto wait = shown.Wait();
    co_await wait;
  }
  report(FinishResults::Success);
}

void HOGamePlayController::continueGame() {
  if (!hogManager) return;
  setState(LevelState::Playing);
  GGD::CurrentGameState = GGD::GameStates::InGame;
  hogManager->ContinueGame();
  StopAllTasks();
  startPlayTasks();
  if (comboScoreManager) comboScoreManager->Continue();
  saveLevelInProgress();
}

void HOGamePlayController::onPauseClick(bool show) {
  // Only a level in play can be paused: during loading, the last find's animation or an
  // offer screen the button does nothing (it would otherwise stop the level's own work).
  if (mState != LevelState::Playing) return;
  setState(LevelState::PauseScreen);
  StopAllTasks();
  if (!show) return;
  StartTask(pauseScreenFlow(), kPauseTask);
}

platform::Task HOGamePlayController::pauseScreenFlow() {
  platform::Signal<ILevelScreens::PauseBtn> chosen;
  screens().StartPauseScreenShow(chosen.Callback());
  auto wait = chosen.Wait();
  const ILevelScreens::PauseBtn btn = co_await wait;
  Log::Info("StartPauseScreenShow");
  if (mState != LevelState::PauseScreen) co_return;
  if (btn == ILevelScreens::PauseBtn::Play) continueGame();
  else finishGame(FinishResults::RestartByPause);
}

}  // namespace korvix

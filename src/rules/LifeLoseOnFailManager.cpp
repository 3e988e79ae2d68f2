#include "rules/LifeLoseOnFailManager.h"

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Signal.h"

namespace korvix {

using platform::Log;
using GGD = GlobalGameData;

const char* ToString(LifeLoseOnFailManagerResultTypes r) {
  switch (r) {
    case LifeLoseOnFailManagerResultTypes::RestartLevel: return "RestartLevel";
    case LifeLoseOnFailManagerResultTypes::BackToStartScreen: return "BackToStartScreen";
  }
  return "unknown";
}

// One run: whom to answer, once.
struct LifeLoseOnFailManager::Run {
  std::function<void(ResultTypes)> complete;
  bool reported = false;
};

namespace {

// Takes the life that the lost level costs and saves it at once, with the level no longer in
// progress: until then a restart brings the player back to its rescue offer, after it the
// level is never resumed to cost its life twice.
void TakeLife() {
  GGD::DecreaseLifeCount();
  GGD::SaveLevelOver();
  Log::Info("[LifeLoseOnFailManager] a life lost; lives left: " + std::to_string(GGD::LifeCount()));
}

}  // namespace

void LifeLoseOnFailManager::StartLifeLose(RequestTypes reqType, std::function<void(ResultTypes)> complete) {
  Log::Info(std::string("[LifeLoseOnFailManager] StartLifeLose ") + (reqType == RequestTypes::Bomb ? "Bomb" : "AddTime"));
  if (mRun && !IsTaskRunning(kTaskName)) mRun.reset();  // its task died with a disable
  if (mRun) {
    // One lost level is being handled already; a second request costs no second life and
    // goes back to the start screen rather than waiting on a dialog that is not its own.
    Log::Warn("[LifeLoseOnFailManager] a life-loss dialog is already open; the second request goes to the start screen");
    if (complete) complete(ResultTypes::BackToStartScreen);
    return;
  }
  mRefillOpenings = 0;
  auto plain = [](const char* why, const std::function<void(ResultTypes)>& answer) {
    // The life is taken and the player replays while any life is left.
    TakeLife();
    const ResultTypes r = GGD::LifeCount() > 0 ? ResultTypes::RestartLevel : ResultTypes::BackToStartScreen;
    Log::Info(std::string("[LifeLoseOnFailManager] ") + why + "; result " + ToString(r));
    if (answer) answer(r);
  };
  if (!mScreens) {
    plain("no screens", complete);  // a bot or a test without a screen layer
    return;
  }
  auto run = std::make_shared<Run>();
  run->complete = std::move(complete);
  mRun = run;
  if (!StartTask(lifeLoseTask(run), kTaskName).Started()) {
    // An inactive manager cannot show its dialog; the main flow is answered all the same.
    mRun.reset();
    plain("inactive", run->complete);
  }
}

void LifeLoseOnFailManager::finish(const std::shared_ptr<Run>& run, ResultTypes result) {
  if (run->reported) return;
  run->reported = true;
  if (mRun == run) mRun.reset();
  Log::Info(std::string("[LifeLoseOnFailManager] result ") + ToString(result));
  auto cb = std::move(run->complete);
  if (cb) cb(result);
}

platform::Task LifeLoseOnFailManager::lifeLoseTask(std::shared_ptr<Run> run) {
  // The screen appears; the failure costs its life once the screen is fully shown.
  platform::Signal<> shown;
  platform::Signal<LifeLoseScreenBtnTypes> pressed;
  mScreens->LifeLoseScreenShow(shown.Callback(), pressed.Callback());
  {
    auto wait = shown.WithinRealtime(kScreenWaitLimit);
    const bool inTime = co_await wait;
    if (!inTime) Log::Warn("[LifeLoseOnFailManager] the life-lose screen did not report shown; going on");
  }
  TakeLife();

  // The player chooses; without lives Replay leads to the refill screen first.
  ResultTypes result = ResultTypes::BackToStartScreen;
  while (true) {
    auto pressWait = pressed.Wait();
    const LifeLoseScreenBtnTypes btn = co_await pressWait;
    pressed.Rearm();
    if (btn == LifeLoseScreenBtnTypes::Close) {
      result = ResultTypes::BackToStartScreen;
      break;
    }
    if (GGD::LifeCount() > 0) {
      result = ResultTypes::RestartLevel;
      break;
    }
    ++mRefillOpenings;
    platform::Signal<> refillHidden;
    mScreens->LifeRefillScreenShowLifes(refillHidden.Callback());
    auto refillWait = refillHidden.Wait();
    co_await refillWait;
    // Presses made on the life-lose screen while the refill screen covered it do not count.
    pressed.Rearm();
  }

  platform::Signal<> hidden;
  mScreens->LifeLoseScreenHide(hidden.Callback());
  {
    auto wait = hidden.WithinRealtime(kScreenWaitLimit);
    const bool inTime = co_await wait;
    if (!inTime) Log::Warn("[LifeLoseOnFailManager] the life-lose screen did not report hidden; going on");
  }
  finish(run, result);
}

void LifeLoseOnFailManager::OnDestroy() { mRun.reset(); }

}  // namespace korvix

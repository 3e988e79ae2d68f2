#include "rules/LifeLoseOnFailManager.h"

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"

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

// The flags of one run. Screen callbacks hold the run they were made for, so an answer that
// arrives after its run has ended only touches that dead run.
struct LifeLoseOnFailManager::Run {
  std::function<void(ResultTypes)> complete;
  bool screenShowed = false;
  bool btnClicked = false;
  LifeLoseScreenBtnTypes lastBtn = LifeLoseScreenBtnTypes::Replay;
  bool refillHided = false;
  bool loseScreenHided = false;
  bool reported = false;
};

namespace {

// Takes the life that the lost level costs and saves it at once.
void TakeLife() {
  GGD::DecreaseLifeCount();
  GGD::SaveImportant();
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
  if (!mScreens) {
    // No screen layer (a bot or a test without screens): the life is taken and the player
    // replays while any life is left.
    TakeLife();
    const ResultTypes r = GGD::LifeCount() > 0 ? ResultTypes::RestartLevel : ResultTypes::BackToStartScreen;
    Log::Info(std::string("[LifeLoseOnFailManager] no screens; result ") + ToString(r));
    if (complete) complete(r);
    return;
  }
  auto run = std::make_shared<Run>();
  run->complete = std::move(complete);
  mRun = run;
  StartTask(lifeLoseTask(run), kTaskName);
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
  ResultTypes result = ResultTypes::BackToStartScreen;
  run->lastBtn = LifeLoseScreenBtnTypes::Replay;

  // The screen appears; the failure costs its life once the screen is fully shown.
  mScreens->LifeLoseScreenShow([run] { run->screenShowed = true; },
                               [run](LifeLoseScreenBtnTypes btn) {
                                 run->lastBtn = btn;
                                 run->btnClicked = true;
                               });
  {
    const double deadline = app().RealTime() + kScreenWaitLimit;
    while (!run->screenShowed && app().RealTime() < deadline) co_await platform::NextFrame();
    if (!run->screenShowed) Log::Warn("[LifeLoseOnFailManager] the life-lose screen did not report shown; going on");
  }
  TakeLife();

  // The player chooses; without lives Replay leads to the refill screen first.
  while (true) {
    while (!run->btnClicked) co_await platform::NextFrame();
    run->btnClicked = false;
    if (run->lastBtn == LifeLoseScreenBtnTypes::Close) {
      result = ResultTypes::BackToStartScreen;
      break;
    }
    if (GGD::LifeCount() > 0) {
      result = ResultTypes::RestartLevel;
      break;
    }
    ++mRefillOpenings;
    run->refillHided = false;
    mScreens->LifeRefillScreenShowLifes([run] { run->refillHided = true; });
    while (!run->refillHided) co_await platform::NextFrame();
    // Presses made on the life-lose screen while the refill screen covered it do not count.
    run->btnClicked = false;
  }

  mScreens->LifeLoseScreenHide([run] { run->loseScreenHided = true; });
  {
    const double deadline = app().RealTime() + kScreenWaitLimit;
    while (!run->loseScreenHided && app().RealTime() < deadline) co_await platform::NextFrame();
    if (!run->loseScreenHided) Log::Warn("[LifeLoseOnFailManager] the life-lose screen did not report hidden; going on");
  }
  finish(run, result);
}

void LifeLoseOnFailManager::OnDestroy() { mRun.reset(); }

}  // namespace korvix

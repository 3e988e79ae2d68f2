#pragma once
// What happens when a level is lost for good: the player declined the add-time or the no-bomb
// offer. The manager shows the life-lose screen, takes one life as soon as that screen is fully
// shown (and saves it at once, so quitting on the screen cannot give it back), lets the player
// choose between replaying and going back to the start screen, sends a player without lives to
// the life refill screen first, and reports the choice once the life-lose screen has hidden.
//
// Soundness rules kept here (each tested):
//  - one life per lost level, whatever the player presses and however often;
//  - the waits on the screens' animations are bounded (kScreenWaitLimit real seconds): a screen
//    that never reports "shown" or "hidden" cannot leave the main flow waiting for ever;
//  - every run reports exactly once; answers that belong to an older run are ignored;
//  - without a screen layer the flow still takes the life and answers at once.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Object.h"
#include "platform/Task.h"

namespace korvix {

enum class LifeLoseOnFailManagerRequestTypes : int32_t { AddTime = 0, Bomb = 1 };
enum class LifeLoseOnFailManagerResultTypes : int32_t { RestartLevel = 0, BackToStartScreen = 1 };
enum class LifeLoseScreenBtnTypes : int32_t { Close = 0, Replay = 1 };

const char* ToString(LifeLoseOnFailManagerResultTypes r);

class ILifeLoseOnFailManager {
 public:
  virtual ~ILifeLoseOnFailManager() = default;
  // Runs the life-loss dialog; complete receives the player's choice once, after the life-lose
  // screen has hidden.
  virtual void StartLifeLose(LifeLoseOnFailManagerRequestTypes reqType,
                             std::function<void(LifeLoseOnFailManagerResultTypes)> complete) = 0;
};

// The screens the flow shows (the screen layer implements it over its screen manager).
class ILifeLoseScreens {
 public:
  virtual ~ILifeLoseScreens() = default;
  // Shows the life-lose screen; onShowDone once it is fully shown, onBtnClick on every press.
  virtual void LifeLoseScreenShow(std::function<void()> onShowDone,
                                  std::function<void(LifeLoseScreenBtnTypes)> onBtnClick) = 0;
  virtual void LifeLoseScreenHide(std::function<void()> complete) = 0;
  // The life refill screen on its lives panel (not opened by the hint button); hidden once it
  // has gone (lives may have been bought or watched for meanwhile).
  virtual void LifeRefillScreenShowLifes(std::function<void()> hidden) = 0;
};

class LifeLoseOnFailManager : public platform::ComponentT<LifeLoseOnFailManager>, public ILifeLoseOnFailManager {
 public:
  using RequestTypes = LifeLoseOnFailManagerRequestTypes;
  using ResultTypes = LifeLoseOnFailManagerResultTypes;
  static constexpr const char* kTaskName = "lifeLose";
  // Real seconds the flow waits for a screen's show or hide animation to report.
  static constexpr double kScreenWaitLimit = 5.0;

  void SetScreens(ILifeLoseScreens* screens) { mScreens = screens; }

  void StartLifeLose(RequestTypes reqType, std::function<void(ResultTypes)> complete) override;

  bool Running() const { return mRun != nullptr; }
  // How often the refill screen was opened in the current or last run (for tests and logs).
  int RefillOpenings() const { return mRefillOpenings; }

  void OnDestroy() override;

 private:
  struct Run;
  platform::Task lifeLoseTask(std::shared_ptr<Run> run);
  void finish(const std::shared_ptr<Run>& run, ResultTypes result);

  ILifeLoseScreens* mScreens = nullptr;
  std::shared_ptr<Run> mRun;
  int mRefillOpenings = 0;
};

}  // namespace korvix

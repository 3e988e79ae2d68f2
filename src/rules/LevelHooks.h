#pragma once
// What the level controller needs from the layers above it, as small interfaces that
// RootDI (or a test, or the autoplay bot) wires once:
//  - ITutorialManager / ILevelController_Tutorial: the lessons (the tutorial layer implements
//    the first, the controller the second);
//  - IFirstLevelGuide: the guide panels and the marker of the first level's camera guidance;
//  - ILevelScreens: the in-level screens (pause, add time, bomb, hints refill) and the few
//    screen states the controller asks about;
//  - ILevelAds: rewarded adverts for the rescues.
// Each has a plain default so that a level plays without the layer: no lessons, no guide
// panels, screens that answer as a player who declines at once, adverts that are never ready.
#include <functional>
#include <string>

#include "platform/Math.h"

namespace korvix {

class ITutorialManager {
 public:
  virtual ~ITutorialManager() = default;
  virtual void StartTutor() = 0;
};

class ILevelController_Tutorial {
 public:
  virtual ~ILevelController_Tutorial() = default;
  virtual void TutorialSetTutorHintItemName(const std::string& itemname) = 0;
  // True while the level is in play (the pause screen over it included): a lesson that finds
  // its level gone from play ends at once.
  virtual bool TutorialLevelInPlay() const = 0;
};

class IFirstLevelGuide {
 public:
  // Level: the start screen's button of the first level.
  enum class Panel { Level, Scale, Move, Look, Get };
  virtual ~IFirstLevelGuide() = default;
  virtual void SetMaskColor(platform::Color c) = 0;
  // Shows a guide panel; onHide runs when the panel closes (the look panel closes on the
  // player's first touch). `state` false lets taps reach the scene.
  virtual void ShowGuide(Panel panel, bool state, std::function<void()> onHide) = 0;
  virtual void HideGuide() = 0;
  virtual void ShowTutorHand() = 0;
  // Hides the marker and the guide.
  virtual void HideTutorHand() = 0;
};

class ILevelScreens {
 public:
  enum class PauseBtn { Play, Restart };
  enum class AddTimeBtn { AdsBtn = 0, CloseBtn = 1 };
  enum class BombBtn { AdBtn = 0, CloseBtn = 1 };
  virtual ~ILevelScreens() = default;
  // Shows the timer panel only when the level has a time limit.
  virtual void CheckTimerVisibility() = 0;
  // The start/pause screen as the pause screen; onBtnClick with the player's choice.
  virtual void StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) = 0;
  // The add-time offer: reports its buttons; the caller hides it.
  virtual void AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) = 0;
  virtual void AddTimeScreenHide(std::function<void()> hideComplete) = 0;
  // The no-bomb offer: reports AdBtn, and CloseBtn only after it has hidden itself.
  virtual void BombScreenShow(std::function<void(BombBtn)> onBtnClick) = 0;
  virtual void BombScreenHide(std::function<void()> hideComplete) = 0;
  // The life refill screen on its hints panel, opened by the hint button; hidden runs when
  // it has gone (boosters may have been bought meanwhile).
  virtual void LifeRefillScreenShowHints(std::function<void()> hidden) = 0;
  // Locks (false) or unlocks (true) the buttons of the open add-time or bomb offer while its
  // rewarded advert runs, so that a second press cannot ask for a second advert.
  virtual void OfferScreenEnableBtns(bool enable) {}
  // True while the start screen or the finish screen is up (a focus loss then saves only the
  // important counters).
  virtual bool StartOrFinishScreenShowing() const = 0;
};

// Screens of a level played without a screen layer: the player declines every offer at
// once, resumes from pause at once and the refill screen closes at once. Each use is logged.
class NoLevelScreens : public ILevelScreens {
 public:
  void CheckTimerVisibility() override {}
  void StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) override;
  void AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) override;
  void AddTimeScreenHide(std::function<void()> hideComplete) override;
  void BombScreenShow(std::function<void(BombBtn)> onBtnClick) override;
  void BombScreenHide(std::function<void()> hideComplete) override;
  void LifeRefillScreenShowHints(std::function<void()> hidden) override;
  bool StartOrFinishScreenShowing() const override { return false; }
  static NoLevelScreens& Instance();
};

class ILevelAds {
 public:
  // Watched and Clicked count as success.
  enum class Result { Watched, Clicked, Canceled, NotReady };
  virtual ~ILevelAds() = default;
  // A rewarded advert at the placement ("add_time", "no_bomb"); callback once with the result.
  virtual void ShowAd(const std::string& placement, std::function<void(Result)> callback) = 0;
  static bool IsSuccess(Result r) { return r == Result::Watched || r == Result::Clicked; }
};

// Until the ads manager is wired in, no advert is ever ready.
class NoLevelAds : public ILevelAds {
 public:
  void ShowAd(const std::string& placement, std::function<void(Result)> callback) override;
  static NoLevelAds& Instance();
};

}  // namespace korvix

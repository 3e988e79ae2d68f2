#pragma once
// What the screen manager asks of the screens that the coins and lives panels open. The life
// refill screen and the free-coins screen implement these; the manager finds them through its
// layout references.
#include <cstdint>
#include <functional>

#include "screens/BaseScreen.h"

namespace korvix::ui {

enum class LifeRefillScreenPanelTypes : int32_t { None = 0, Lifes = 1, Hints = 2 };
enum class LifeRefillScreenStates : int32_t { Close = 0, AddLifesSuccess = 1 };

class ILifeRefillScreen {
 public:
  virtual ~ILifeRefillScreen() = default;
  virtual void Show(LifeRefillScreenPanelTypes showType, std::function<void(LifeRefillScreenStates)> onStateCallback,
                    std::function<void()> startHideCallback, std::function<void()> hideCallback, bool showByHint) = 0;
};

class IFreeCoinsScreen {
 public:
  virtual ~IFreeCoinsScreen() = default;
  virtual void Show(std::function<void()> onStartHide) = 0;
};

}  // namespace korvix::ui

namespace korvix::ui {

// The start/pause screen (before a level, on pause, after a win).
class IStartPauseScreen {
 public:
  enum class ScreenType : int32_t { Start = 0, Pause = 1, Finish = 2 };
  enum class BtnTypes : int32_t { Play = 0, Restart = 1 };
  virtual ~IStartPauseScreen() = default;
  virtual void Show(ScreenType type, std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClick,
                    std::function<void()> onHideStartCallback) = 0;
  virtual void HideWithRestartBtn() = 0;
};

// The finish screen of a won level.
class IFinishScreen {
 public:
  enum class BtnTypes : int32_t { Double = 0, NoThanks = 1 };
  virtual ~IFinishScreen() = default;
  virtual void Show(std::function<void()> onShowCallback, std::function<void(BtnTypes)> onBtnClicked,
                    std::function<void()> onStartHideCallback) = 0;
};

// The offers when the bomb went off and when the time ran out.
class IBombScreen {
 public:
  enum class BtnTypes : int32_t { AdBtn = 0, CloseBtn = 1 };
  virtual ~IBombScreen() = default;
  virtual void Show(std::function<void(BtnTypes)> onBtnClick) = 0;
  virtual void Hide(std::function<void()> complete) = 0;
};

class IAddTimeScreen {
 public:
  enum class BtnTypes : int32_t { AdsBtn = 0, CloseBtn = 1 };
  virtual ~IAddTimeScreen() = default;
  virtual void Show(std::function<void(BtnTypes)> onBtnClickCallback) = 0;
  virtual void Hide(std::function<void()> complete) = 0;
};

enum class LifeLoseScreenBtnTypes : int32_t { Close = 0, Replay = 1 };

class ILifeLoseScreen {
 public:
  virtual ~ILifeLoseScreen() = default;
  virtual void Show(std::function<void()> onShowDone, std::function<void(LifeLoseScreenBtnTypes)> onBtnClick) = 0;
  virtual void Hide(std::function<void()> complete) = 0;
};

// The overlay with the progress bar over the very first scene.
class IGamePrestartScreen {
 public:
  virtual ~IGamePrestartScreen() = default;
  virtual void Hide(std::function<void()> complete) = 0;
  virtual void SetProgressValue(float val) = 0;
};

}  // namespace korvix::ui

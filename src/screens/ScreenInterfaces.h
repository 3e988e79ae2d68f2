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

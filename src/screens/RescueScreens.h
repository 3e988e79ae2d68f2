#pragma once
// The failure-and-rescue screens in the game's screen frame: the add-time and bomb offers, the
// life-lose screen, the life refill shop and the free coins offer, laid out with the UI kit and
// registered with the screen manager; and the adapters through which the level controller and
// the life-loss flow reach them.
#include "rules/LevelHooks.h"
#include "screens/AddTimeScreen.h"
#include "screens/BombScreen.h"
#include "screens/FreeCoinsScreen.h"
#include "screens/LifeLoseScreen.h"
#include "screens/LifeRefillScreen.h"
#include "screens/ScreenFrame.h"
#include "screens/UiKit.h"

namespace korvix::ui {

struct RescueScreens {
  AddTimeScreen* addTime = nullptr;
  BombScreen* bomb = nullptr;
  LifeLoseScreen* lifeLose = nullptr;
  LifeRefillScreen* lifeRefill = nullptr;
  FreeCoinsScreen* freeCoins = nullptr;
};

// Lays the five screens out under frame.screens (in this order, so the refill screen lies
// above the life-lose screen and the free coins offer above both), hands them to the screen
// manager and lets the shop open the free coins offer when coins run short.
RescueScreens BuildRescueScreens(const UiArt& art, ScreenFrame& frame);

// The level controller's screens: the offers and the hints refill through the screen
// manager; the pause screen and the start/finish question go to `inner` (the main flow's),
// or to the plain defaults while there is none.
class UiLevelOfferScreens : public korvix::ILevelScreens {
 public:
  explicit UiLevelOfferScreens(korvix::ILevelScreens* inner = nullptr) : mInner(inner) {}
  void SetInner(korvix::ILevelScreens* inner) { mInner = inner; }

  void CheckTimerVisibility() override;
  void StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) override;
  void AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) override;
  void AddTimeScreenHide(std::function<void()> hideComplete) override;
  void BombScreenShow(std::function<void(BombBtn)> onBtnClick) override;
  void BombScreenHide(std::function<void()> hideComplete) override;
  void LifeRefillScreenShowHints(std::function<void()> hidden) override;
  void OfferScreenEnableBtns(bool enable) override;
  bool StartOrFinishScreenShowing() const override;

 private:
  korvix::ILevelScreens& inner() const { return mInner ? *mInner : korvix::NoLevelScreens::Instance(); }
  korvix::ILevelScreens* mInner = nullptr;
};

}  // namespace korvix::ui

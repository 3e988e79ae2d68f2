#pragma once
// Coins for a rewarded advert, as often as the player likes until the screen is closed. It
// opens from the coins panel and when a purchase lacks coins.
//
// The coins of a watched advert are credited and saved the moment the advert answers; the
// coins that then fly to the coins panel are only a picture of it, so a quit or a crash during
// the flight loses nothing. The buttons are locked while the advert and the flight run (the
// flight's wait is bounded) and a second answer of one advert is ignored.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "screens/BaseScreen.h"
#include "screens/ScreenInterfaces.h"
#include "shop/AdsManager.h"

namespace korvix::ui {

class FreeCoinsScreen : public platform::ComponentT<FreeCoinsScreen, BaseScreen>, public IFreeCoinsScreen {
 public:
  static constexpr const char* kAdName = "gold_mfzs";
  static constexpr int kFlyingCoins = 6;
  static constexpr float kFlightSeconds = 0.7f;
  static constexpr double kFlightWaitLimit = 3.0;  // real seconds

  platform::Handle<platform::Text> countText;
  platform::Handle<platform::Button> getbtn, closebtn;
  platform::Handle<platform::GameObject> coinIcon;  // the coin that flies; inactive while idle

  void Show(std::function<void()> onStartHide) override;
  void Hide();
  void EnableBtns(bool enable);
  bool Busy() const { return IsTaskRunning("freeCoins"); }

  void OnGetBtn();

  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  platform::Task freeCoinsTask();
  void flyCoins(std::function<void()> arrived);
  std::function<void()> mOnHideCallback;
  ads::AdRequest mAdRequest;
  std::vector<platform::Handle<platform::GameObject>> mFlying;
};

}  // namespace korvix::ui

#pragma once
// The two in-level offers that open when a level is about to be lost:
//  - AddTimeScreen, when the level timer has run out: extra time (and hints) for a rewarded
//    advert, or give up;
//  - BombScreen, when the bomb has gone off: defuse it (and hints) for an advert, or give up.
// Both only report which button was pressed; the level controller asks for the advert, grants
// the reward and hides them. The advert button (and the description that explains it) shows
// only when the publisher has the advert ready at the moment the screen opens.
//
// While the advert runs the controller locks both buttons (EnableBtns(false)) and unlocks them
// if the advert did not pay out, so one press can never ask for two adverts and the player
// cannot give up under an advert that is about to answer. After the give-up has been reported
// the screen reports nothing more.
#include <cstdint>
#include <functional>

#include "screens/BaseScreen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace korvix::ui {

enum class AddTimeScreenBtnTypes : int32_t { AdsBtn = 0, CloseBtn = 1 };

class AddTimeScreen : public platform::ComponentT<AddTimeScreen, BaseScreen> {
 public:
  using BtnTypes = AddTimeScreenBtnTypes;
  // The publisher's advert behind both offers.
  static constexpr const char* kAdName = "fast_mfzs";

  platform::Handle<platform::Button> AdsBtn, closeBtn;
  platform::Handle<platform::Text> adsBtnText, helpDescrText;

  // Where the close button sits beside the advert button and alone (set by the layout; the
  // close button stays where it is when both are equal).
  platform::Vec2 closePosWithAd{0, 0}, closePosAlone{0, 0};

  void Show(std::function<void(BtnTypes)> onBtnClickCallback);
  void Hide(std::function<void()> complete);
  void EnableBtns(bool enable);

  // The seconds and hints the offer names for the current level (bomb levels use their own).
  static int32_t OfferedTime();
  static int32_t OfferedHints();

  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  bool OpensWithNativeAd() const override { return true; }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  void onAdsBtn();
  void onCloseBtn();
  std::function<void(BtnTypes)> mBtnClickCallback;
};

}  // namespace korvix::ui

#pragma once
// The base of the two in-level offers that open when a level is about to be lost:
//  - AddTimeScreen, when the level timer has run out: extra time (and hints) for a rewarded
//    advert, or give up;
//  - BombScreen, when the bomb has gone off: defuse it (and hints) for an advert, or give up.
// Both only report which button was pressed; the level controller asks for the advert, grants
// the reward and hides them. The advert button (and the description that explains it) shows
// only when the publisher has the advert ready at the moment the screen opens, and the close
// button then moves aside for it.
//
// While the advert runs the controller locks both buttons (EnableBtns(false)) and unlocks them
// if the advert did not pay out, so one press can never ask for two adverts and the player
// cannot give up under an advert that is about to answer. The advert press keeps the
// callback (a failed advert can be tried again); after the give-up has been reported the
// screen reports nothing more. What differs is said by each offer: its sound and texts, and
// whether it hides itself before it reports the give-up.
#include <functional>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/BaseScreen.h"

namespace korvix::ui {

class OfferScreen : public BaseScreen {
 public:
  // The publisher's advert behind both offers.
  static constexpr const char* kAdName = "fast_mfzs";

  platform::Handle<platform::Button> adBtn, closeBtn;
  platform::Handle<platform::Text> helpDescrText;  // its parent shows with the advert button

  // Where the close button sits beside the advert button and alone (set by the layout; the
  // close button stays where it is when both are equal).
  platform::Vec2 closePosWithAd{0, 0}, closePosAlone{0, 0};

  void Hide(std::function<void()> complete);
  void EnableBtns(bool enable);

  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  bool OpensWithNativeAd() const override { return true; }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  // Opens the offer; onBtn(true) for the advert button, onBtn(false) for the give-up.
  void showOffer(std::function<void(bool advert)> onBtn);
  // The offer's own sound and texts, as it opens; `ready` says whether the advert is offered.
  virtual void onOpen(bool ready) = 0;
  // True when the screen hides itself before it reports the give-up.
  virtual bool hidesItselfOnClose() const = 0;

  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  void onAdBtn();
  void onCloseBtn();
  std::function<void(bool)> mOnBtn;
};

}  // namespace korvix::ui

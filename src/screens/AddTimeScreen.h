#pragma once
// The add-time offer, when the level timer has run out: extra time (and hints) for a rewarded
// advert, or give up (see OfferScreen.h for what the two offers share). It reports the
// give-up at once; its caller hides it.
#include <cstdint>
#include <functional>

#include "screens/OfferScreen.h"

namespace korvix::ui {

enum class AddTimeScreenBtnTypes : int32_t { AdsBtn = 0, CloseBtn = 1 };

class AddTimeScreen : public platform::ComponentT<AddTimeScreen, OfferScreen> {
 public:
  using BtnTypes = AddTimeScreenBtnTypes;

  platform::Handle<platform::Text> adsBtnText;  // the advert button's caption

  void Show(std::function<void(BtnTypes)> onBtnClickCallback);

  // The seconds and hints the offer names for the current level (bomb levels use their own).
  static int32_t OfferedTime();
  static int32_t OfferedHints();

  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void onOpen(bool ready) override;
  bool hidesItselfOnClose() const override { return false; }
};

}  // namespace korvix::ui

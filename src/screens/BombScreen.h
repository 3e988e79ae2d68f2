#pragma once
// The no-bomb offer of a bomb level whose bomb has gone off (see OfferScreen.h for what the
// two offers share). Unlike the add-time offer, the bomb screen hides itself when the player
// gives up and reports the give-up only once it has hidden.
#include <cstdint>
#include <functional>

#include "screens/OfferScreen.h"

namespace korvix::ui {

enum class BombScreenBtnTypes : int32_t { AdBtn = 0, CloseBtn = 1 };

class BombScreen : public platform::ComponentT<BombScreen, OfferScreen> {
 public:
  using BtnTypes = BombScreenBtnTypes;

  void Show(std::function<void(BtnTypes)> onBtnClick);

 protected:
  void onOpen(bool ready) override;
  bool hidesItselfOnClose() const override { return true; }
};

}  // namespace korvix::ui

#pragma once
// The no-bomb offer of a bomb level whose bomb has gone off (see AddTimeScreen.h for what the
// two offers share). Unlike the add-time offer, the bomb screen hides itself when the player
// gives up and reports the give-up only once it has hidden.
#include <cstdint>
#include <functional>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/BaseScreen.h"

namespace korvix::ui {

enum class BombScreenBtnTypes : int32_t { AdBtn = 0, CloseBtn = 1 };

class BombScreen : public platform::ComponentT<BombScreen, BaseScreen> {
 public:
  using BtnTypes = BombScreenBtnTypes;
  static constexpr const char* kAdName = "fast_mfzs";

  platform::Handle<platform::Button> adBtn, closeBtn;
  platform::Handle<platform::Text> helpDescrText;

  // Where the close button sits beside the advert button and alone (set by the layout; the
  // close button stays where it is when both are equal).
  platform::Vec2 closePosWithAd{0, 0}, closePosAlone{0, 0};

  void Show(std::function<void(BtnTypes)> onBtnClick);
  void Hide(std::function<void()> complete);
  void EnableBtns(bool enable);

  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  bool OpensWithNativeAd() const override { return true; }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  void onAdBtn();
  void onCloseBtn();
  std::function<void(BtnTypes)> mOnBtnClickCallback;
};

}  // namespace korvix::ui

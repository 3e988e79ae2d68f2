#pragma once
// Tells the player that the level was lost (a life went with it) and offers to replay or to
// go back. It reports every press to its opener, the life-loss flow, which decides what
// follows and hides it. A press locks both buttons until the flow unlocks them (after the
// refill screen has closed), so a double press is one choice.
#include <cstdint>
#include <functional>

#include "platform/ui/Text.h"
#include "rules/LifeLoseOnFailManager.h"
#include "screens/BaseScreen.h"

namespace korvix::ui {

class LifeLoseScreen : public platform::ComponentT<LifeLoseScreen, BaseScreen> {
 public:
  using BtnTypes = korvix::LifeLoseScreenBtnTypes;
  // The publisher's interstitial opened on either choice.
  static constexpr const char* kFailAdName = "level_fail";

  platform::Handle<platform::Text> levelText;
  // Optional: the line under the heart; it tells a player without lives what Replay leads to.
  platform::Handle<platform::Text> descrText;
  platform::Handle<platform::Button> closeBtn, replayBtn;

  void Show(std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClickCallback);
  void Hide(std::function<void()> complete);
  void EnableBtns(bool enable);

  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  bool OpensWithNativeAd() const override { return true; }
  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  void onBtn(BtnTypes b);
  void refreshDescr(int32_t lives);
  std::function<void(BtnTypes)> mOnBtnClickCallback;
  bool mFailReported = false;  // the lost level's fail event went out (once per showing)
};

// The life-loss flow's screens over the screen manager.
class UiLifeLoseScreens : public korvix::ILifeLoseScreens {
 public:
  using BtnTypes = korvix::LifeLoseScreenBtnTypes;
  void LifeLoseScreenShow(std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClick) override;
  void LifeLoseScreenHide(std::function<void()> complete) override;
  void LifeRefillScreenShowLifes(std::function<void()> hidden) override;
  static UiLifeLoseScreens& Instance();
};

}  // namespace korvix::ui

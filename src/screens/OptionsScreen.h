#pragma once
// The options popup of the start and pause screens: the sound, music and vibration switches,
// the privacy policy and user agreement links, on the "oppo" store channel a button to more of
// the publisher's games and on the "vivo" channel a contact note, and OK.
//
// Opening the screen only loads the switches from the store; a switch the player flips is
// written and saved at once and heard at once (the sound manager unmutes or mutes its sources
// before the click has finished).
//
// A second page in the same window holds the accessibility options: the size of the tap
// targets (off and two sizes), high-contrast silhouettes, feedback symbols, reduced motion and
// large text. Its button sits under the switches; its back button returns to the first page,
// and every opening of the screen starts on the first page. Each option is saved and in effect
// at once, in a level too when the options are opened from the pause screen.
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/scene2d/Sprite.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "screens/BaseScreen.h"
#include "screens/ToggleBtn.h"

namespace korvix::ui {

class UiArt;

class OptionsScreen : public platform::ComponentT<OptionsScreen, BaseScreen> {
 public:
  static constexpr const char* MORE_GAMES_CHANNEL = "oppo";
  static constexpr const char* CONTACT_CHANNEL = "vivo";
  static constexpr float kChannelLineHeight = 90;  // the more-games button's or contact note's room

  // Layout references.
  platform::Handle<ToggleBtn> soundsToggle, musicToggle, vibroToggle;
  platform::Handle<platform::Button> restorePurchasesBtn, okBtn, policyPrivacyBtn, userAgreement;
  platform::Handle<platform::GameObject> restorePurchasesPanelGO, RemoveAdPanelGO;
  platform::Handle<platform::Button> GengDuoJingCai;  // more games
  platform::Handle<platform::GameObject> Email;       // contact note

  // The accessibility page and its controls.
  platform::Handle<platform::GameObject> mainPage, accessPage;
  platform::Handle<platform::Button> accessBtn, accessBackBtn;
  std::vector<platform::Handle<platform::Button>> tapTargetBtns;  // one per step, off first
  platform::Handle<ToggleBtn> contrastToggle, symbolsToggle, motionToggle, largeTextToggle;
  platform::Handle<platform::Text> titleText;
  platform::SpritePtr stepOnSprite, stepOffSprite;  // the chosen tap-target step and the others

  bool AccessPageShown() const { return accessPage && accessPage->ActiveSelf(); }
  void ShowAccessPage(bool show);

  // Loads the switches from the store and opens the screen; `complete` (optional) runs once it
  // stands open.
  void Show(std::function<void()> complete = nullptr);
  void DoShow(std::function<void()> complete) override;

  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  void subscribe(bool on);
  void refreshTapTargets();
  static void onSoundsToggle(bool value);
  static void onMusicToggle(bool value);
  static void onVibroToggle(bool value);
};

// Lays the screen out (inactive) under `layer` and returns it.
OptionsScreen* BuildOptionsScreen(const UiArt& art, platform::GameObject* layer);

}  // namespace korvix::ui

#pragma once
// The base of the game's modal screens (finish, add time, bomb, free coins, options, help,
// rate, restore purchases, preloader, life lose, life refill, consent).
//
// A screen is inactive until shown. showScreen() fades its dimmer in and pops its window open;
// hideScreen() does the reverse and deactivates it. Popup screens form a stack
// (s_ActivePopups): a popup that opens hides the one below it first, and when it closes the one
// below opens again. Screens that are not popups are kept on their own stack (OpenScreens), so
// the back key can find the top-most open screen. While a show or hide animation runs, the
// screen's buttons do not react (its CanvasGroup is made non-interactable), so nothing can be
// pressed twice during a transition.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace korvix::ui {

enum class ScreenTypes : int32_t { StartScreen = 0, Other = 1 };

class IBaseScreen {
 public:
  using ScreenHandler = std::function<void(IBaseScreen*)>;
  virtual ~IBaseScreen() = default;
  virtual void AddOnShowStartEvent(const void* key, ScreenHandler fn) = 0;
  virtual void RemoveOnShowStartEvent(const void* key) = 0;
  virtual void AddOnShowDoneEvent(const void* key, ScreenHandler fn) = 0;
  virtual void RemoveOnShowDoneEvent(const void* key) = 0;
  virtual void AddOnHideEvent(const void* key, ScreenHandler fn) = 0;
  virtual void RemoveOnHideEvent(const void* key) = 0;
  virtual void DoHide(std::function<void()> complete) = 0;
  virtual void DoShow(std::function<void()> complete) = 0;
};

// Something that takes the back key while it is the top-most open screen.
class IBackKeyHandler {
 public:
  virtual ~IBackKeyHandler() = default;
  // True when the key was used (it is then consumed).
  virtual bool OnBackKey() = 0;
  // True while the handler is busy (an animation): the key is consumed and nothing happens.
  virtual bool BackKeyBlocked() const { return false; }
};

// The publisher shell's panels and the pause screen's caption, as the screens ask for them.
// Installed answers come first; otherwise the publisher shell (Nivra::UIManager) is asked when
// it exists, and without it the switches do nothing and the pause screen counts as not showing
// "继续".
struct ScreenShell {
  static std::function<void(bool)> setHuTui;            // cross-promotion panel on/off
  static std::function<void(bool)> setYans;             // native-ad panel on/off
  static std::function<bool()> pauseShowsContinue;      // a start/pause screen shows "继续"
  static void SetHuTui(bool on);
  static void SetYans(bool on);
  static bool PauseScreenShowsContinue();
  static void Reset();
};

class BaseScreen : public platform::Component, public IBaseScreen, public IBackKeyHandler {
 public:
  static constexpr float kDefaultFade = 0.68f;
  static constexpr float kShowFadeSeconds = 0.5f, kShowScaleSeconds = 0.4f;
  static constexpr float kHideFadeSeconds = 0.4f, kHideScaleSeconds = 0.3f;
  static constexpr float kHuTuiDelay = 0.5f;

  // Layout references.
  platform::Handle<platform::Image> backgroundFaderImg;  // optional dimmer
  platform::Handle<platform::RectTransform> windowRt;    // optional window
  bool isPopup = false;
  // Optional: the button the back key presses (usually the close button).
  platform::Handle<platform::Button> backButton;

  platform::Event<IBaseScreen*> OnShowStartEvent, OnShowDoneEvent, OnHideEvent;

  // The open popups, oldest first (the last one is on top).
  static std::vector<platform::Handle<BaseScreen>> s_ActivePopups;
  static ScreenTypes CurrentScreenType();
  static void SetCurrentScreenType(ScreenTypes t);
  // Open screens that are not popups, oldest first; they register through PushOpenScreen.
  static std::vector<platform::Handle<platform::Component>>& OpenScreens();
  static void PushOpenScreen(platform::Component* screen);
  static void RemoveOpenScreen(const platform::Component* screen);
  // True while any BaseScreen is active.
  static bool AnyActive();
  // Forgets both stacks and the screen type (a fresh run).
  static void ResetForTests();

  // IBaseScreen.
  void AddOnShowStartEvent(const void* key, ScreenHandler fn) override { OnShowStartEvent.Add(key, std::move(fn)); }
  void RemoveOnShowStartEvent(const void* key) override { OnShowStartEvent.Remove(key); }
  void AddOnShowDoneEvent(const void* key, ScreenHandler fn) override { OnShowDoneEvent.Add(key, std::move(fn)); }
  void RemoveOnShowDoneEvent(const void* key) override { OnShowDoneEvent.Remove(key); }
  void AddOnHideEvent(const void* key, ScreenHandler fn) override { OnHideEvent.Add(key, std::move(fn)); }
  void RemoveOnHideEvent(const void* key) override { OnHideEvent.Remove(key); }
  void DoHide(std::function<void()> complete) override { hideScreen(std::move(complete)); }
  void DoShow(std::function<void()> complete) override { showScreen(std::move(complete), kDefaultFade); }

  // Shows the screen; customFadeValue is the dimmer's final alpha.
  void showScreen(std::function<void()> completeCallback, float customFadeValue);
  void hideScreen(std::function<void()> completeCallback);
  void HideLastActive(std::function<void()> complete);
  void ShowLastActive(std::function<void()> complete);
  // The delayed hand-back to the publisher shell after a screen has hidden.
  void SetHuTuiPanel();

  // Every screen says which kind it is (no framework operation calls it).
  virtual void setScreenType() = 0;
  // The finish, add time, bomb and life lose screens open their window at 0.8 and switch the
  // native-ad panel on.
  virtual bool OpensWithNativeAd() const { return false; }

  bool IsTransitioning() const { return mShowSeq.IsActive(); }
  bool IsShown() const { return gameObject() && gameObject()->ActiveInHierarchy(); }

  // Back key: presses backButton when it can be pressed.
  bool OnBackKey() override;
  bool BackKeyBlocked() const override { return IsTransitioning(); }

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  // Hooks for derived screens: creation (wire buttons here), first frame, destruction.
  virtual void OnCreate() {}
  virtual void OnFirstFrame() {}
  virtual void OnDestroyHook() {}
  platform::CanvasGroup* group() const { return mGroup.Get(); }

 private:
  void setInputBlocked(bool blocked);
  void showSteps(std::function<void()> completeCallback, float customFadeValue, float targetScale);
  platform::Sequence mShowSeq;
  platform::Handle<platform::CanvasGroup> mGroup;
};

}  // namespace korvix::ui

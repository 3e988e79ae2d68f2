#pragma once
// The full-screen menu shown before each level (Start), when the player pauses a level (Pause)
// and, as a third form, after a won level (Finish). Its main button starts or continues play;
// it also opens the options and help screens when the layout has them, and on the pause form
// offers a restart of the level. It checks that the player has a life before play starts, and
// it is where the interstitials around level start and resume are asked for.
//
// Buttons are dead while the screen appears and disappears, and the caller's callback is
// called at most once per Show, so a fast double press cannot start a level twice.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix::ui {

class UiArt;

class StartPauseScreen : public platform::ComponentT<StartPauseScreen> {
 public:
  enum class ScreenType : int32_t { Start = 0, Pause = 1, Finish = 2 };
  enum class BtnTypes : int32_t { Play = 0, Restart = 1 };
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr const char* CONTINUE_CAPTION = "继续";

  // Layout references.
  platform::Handle<platform::Button> startContinueBtn, optionsBtn, helpBtn, noAdsBtn, restartBtn;
  platform::Handle<platform::Text> startContinueBtnText, descrText, titleText;
  platform::Handle<platform::GameObject> confettiGO;
  platform::Handle<platform::CanvasGroup> cg;

  // The first level's guide pointing at the level panel, installed by the guide layer: shown
  // when the screen is created on level 1, hidden by a press of the main button.
  static std::function<void()> showLevelGuide, hideGuide;

  static StartPauseScreen* instance();
  static bool IsShowing();
  static ScreenType CurrentType();
  const platform::Text* startContinueBtnTexts() const { return startContinueBtnText.Get(); }

  // Shows the screen: the curtain closes first, then the screen fades in.
  void Show(ScreenType type, std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClick,
            std::function<void()> onHideStartCallback);
  // Hides without opening the curtain and reports Restart.
  void HideWithRestartBtn();
  void ActivateNoAdsBtn() {}
  bool ButtonsLive() const;
  bool Animating() const { return mSeq.IsActive() || IsTaskRunning(kShowTask) || mHiding; }

  // The button handlers, as the buttons call them.
  void onStartContinueClick();
  void onOptionsClick();
  void onHelpClick();

  void Awake() override;
  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  static constexpr const char* kShowTask = "StartPauseShow";
  static platform::Task showTask(platform::Handle<StartPauseScreen> self);
  void hide(bool hideCurtain, BtnTypes report);
  void setButtonsInteractable(bool on);
  void fillTexts();
  void report(BtnTypes b);

  ScreenType mCurType = ScreenType::Start;
  std::function<void(BtnTypes)> mOnBtnClickAction;
  std::function<void()> mOnHideStartCallback, mOnShowComplete;
  platform::Sequence mSeq;
  bool mAdShowed = false;
  bool mHiding = false;
};

// Builds the screen (inactive) under `layer`, the layer of the main canvas that holds screens.
StartPauseScreen* BuildStartPauseScreen(const UiArt& art, platform::GameObject* layer);

}  // namespace korvix::ui

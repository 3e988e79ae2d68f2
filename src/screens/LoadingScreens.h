#pragma once
// The two loading screens.
//
// GamePrestartScreen: the splash over the very first frames, with the game's title and a
// progress bar, shown until the main flow has its first start screen ready; then it fades out
// and goes. Once it has started to hide, the main flow's progress calls change nothing.
//
// PreloaderScreen: the loading screen while a level is prepared. Its busy indicator appears
// only after a delay, so a quick load shows no spinner at all; it can hide itself after a time.
#include <functional>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "screens/BaseScreen.h"
#include "screens/CirclePreloader.h"

namespace korvix::ui {

class UiArt;

class GamePrestartScreen : public platform::ComponentT<GamePrestartScreen> {
 public:
  static constexpr float kHideSeconds = 0.5f;
  platform::Color BackColor = platform::Color::White();
  platform::Handle<platform::CanvasGroup> cg;
  platform::Handle<platform::Image> backImg;
  platform::Handle<platform::Slider> progressSlider;

  // The overlay while it exists and has not started to hide (else nullptr).
  static GamePrestartScreen* Instance();
  static GamePrestartScreen* m_instance() { return Instance(); }
  // What the main flow calls: no-ops once the overlay is hiding or gone.
  static void SetProgress(float value);
  static void HideIfShown(std::function<void()> complete);

  void Show();
  void Hide(std::function<void()> complete);
  void SetProgressValue(float val);
  float Progress() const { return progressSlider ? progressSlider->value() : 0.f; }

  void Awake() override;
  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(cg);
    m.Remap(backImg);
    m.Remap(progressSlider);
  }

 private:
  platform::Sequence mSeq;
};

class PreloaderScreen : public platform::ComponentT<PreloaderScreen, BaseScreen> {
 public:
  static constexpr const char* kTask = "PreloaderScreen";
  float indicatorShowShowDelay = 1;
  platform::Handle<CirclePreloader> preloader;

  void Show(float delay, float hideAfterSecs);
  void Hide(std::function<void()> complete);
  bool IndicatorShown() const { return preloader && preloader->gameObject()->ActiveSelf(); }

  void setScreenType() override { BaseScreen::SetCurrentScreenType(ScreenTypes::Other); }
  void RemapReferences(const platform::CloneMap& m) override {
    BaseScreen::RemapReferences(m);
    m.Remap(preloader);
  }

 private:
  static platform::Task run(platform::Handle<PreloaderScreen> self, float delay, float hideAfterSecs);
  float mHideAfterSec = -1;
  int mHideSerial = 0;
};

GamePrestartScreen* BuildGamePrestartScreen(const UiArt& art, platform::GameObject* layer);
PreloaderScreen* BuildPreloaderScreen(const UiArt& art, platform::GameObject* layer);

}  // namespace korvix::ui

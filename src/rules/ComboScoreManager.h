#pragma once
// Combo scoring. Finds made in quick succession raise a multiplier; every find scores
// 5 x the multiplier in force before it, then the multiplier goes up one step with a fresh
// 5 s window. Without a find the window drains (only while the game is not held) and the
// multiplier falls back one step per window, down to x1. A wrong tap drops it to x1 at once.
//
//  - ComboScoreManager: the rule keeper the level controller calls on finds and wrong taps.
//  - ComboIndicator: holds the multiplier and its window and draws them (a bar and "x{0}").
//  - StarsScoreText: the star score label, following the store's stars event.
// The manager reaches the indicator only through IComboIndicator, set once at start-up.
#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "platform/Tween.h"

namespace platform {
class Image;
class Text;
class CanvasGroup;
}  // namespace platform

namespace korvix {

class IComboIndicator {
 public:
  virtual ~IComboIndicator() = default;
  virtual void Increase() = 0;
  virtual void Pause() = 0;
  virtual void Continue() = 0;
  virtual void StartAnim() = 0;
  virtual void Stop() = 0;
  virtual void ResetProgress() = 0;
  virtual int32_t GetCurrentMultiplier() = 0;
  // Seconds left in the window of the running combo (0 without one).
  virtual float GetWindowLeft() = 0;
  // Puts back a combo that was running when the level was interrupted.
  virtual void Restore(int32_t multiplier, float windowLeft) = 0;
};

class ComboScoreManager : public platform::ComponentT<ComboScoreManager> {
 public:
  static constexpr int32_t kPointsPerStep = 5;

  // The indicator is a component of the scene; it is kept as a checked handle.
  template <class T>
  void SetupDI(T* comboIndicator) { mComboIndicator = platform::MakeHandle(comboIndicator); }
  IComboIndicator* Indicator() const { return mComboIndicator.Get(); }

  void StartGame();
  void Continue();
  void PauseGame();
  void StopGame();
  // Points of a find: 5 x the multiplier before the find; the multiplier then goes up.
  int32_t CorrectMatch();
  void FailedMatch();
  void ResetAll();

  // The combo of an interrupted level: saved with it, put back when it resumes. A window is
  // never longer than a fresh one and a multiplier never above what the finds made can build.
  static constexpr const char* KEY_MULTIPLIER = "korvix_seekwell_combo_multiplier";  // int
  static constexpr const char* KEY_WINDOW = "korvix_seekwell_combo_window";          // float, seconds left
  int32_t Multiplier() const;
  float WindowLeft() const;
  void Restore(int32_t multiplier, float windowLeft);

 private:
  // Not owned; the indicator lives in the same scene as the manager. Without one (a level
  // assembled without the combo display, or once it has gone) every find scores 5.
  platform::Handle<IComboIndicator> mComboIndicator;
};

class ComboIndicator : public platform::ComponentT<ComboIndicator>, public IComboIndicator {
 public:
  static constexpr float kWindowSeconds = 5.f;

  platform::Handle<platform::Image> progressImg;
  platform::Handle<platform::Text> multiplierText;
  platform::Color activeStateColor{1.f, 0.78f, 0.2f, 1};
  platform::Color notActiveStateColor{0.8f, 0.8f, 0.8f, 1};

  // IComboIndicator.
  void Increase() override;
  void Pause() override;
  void Continue() override;
  void StartAnim() override;
  void Stop() override;
  void ResetProgress() override;
  int32_t GetCurrentMultiplier() override;
  float GetWindowLeft() override { return mCurMultiplier > 1 ? mCurTime : 0.f; }
  void Restore(int32_t multiplier, float windowLeft) override;

  // State, for the level screen and tests.
  bool CanAnim() const { return mCanAnim; }
  float CurTime() const { return mCurTime; }
  bool PulseRunning() const { return mSeq.IsActive(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(progressImg);
    m.Remap(multiplierText);
  }

 private:
  void checkVisibility();
  void refresh();

  platform::Handle<platform::CanvasGroup> mCG;
  bool mCanAnim = false;
  float mCurTime = 0;
  int32_t mCurMultiplier = 1;
  platform::Sequence mSeq;
};

class StarsScoreText : public platform::ComponentT<StarsScoreText> {
 public:
  static platform::Handle<StarsScoreText> instance;
  static constexpr const char* formatStr = "{0}";

  platform::Handle<platform::Text> starsText;
  platform::Handle<platform::GameObject> icon;

  int32_t CurVal() const { return mCurVal; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(starsText);
    m.Remap(icon);
  }

 private:
  void onScoreChanged(int32_t value);
  int32_t mCurVal = 0;
  platform::Sequence seq;
};

}  // namespace korvix

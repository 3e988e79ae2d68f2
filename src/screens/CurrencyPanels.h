#pragma once
// The two small panels at the top edge that show the player's coins and lives. Each slides in
// and out on request and counts how many screens currently want it shown: a panel shown by two
// screens stays until both have let it go; a forced hide clears every request. Both follow the
// game state store's change events while they are active.
//  - CoinsPanel: the coin count; spending plays a "-N" label. Tapping it opens the free-coins
//    offer.
//  - LifePanel: the life count ("+N" / "-N" after the first value) and the countdown to the next
//    life, or the "full" text. Tapping it opens the life refill screen.
//  - LevelText: the current level number.
#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "screens/IncrementAnim.h"

namespace korvix::ui {

class CounterPanel : public platform::Component {
 public:
  enum class State : int32_t { Showed = 0, Hided = 1 };
  static constexpr float kShowSeconds = 0.4f, kHideSeconds = 0.3f;

  platform::Vec2 hidePos{0, 0};
  platform::Vec2 showPos{0, 0};
  platform::Handle<IncrementAnim> incrementAnim;

  void Show();
  void Hide(bool forceHide);
  State ShowState() const { return mShowState; }
  int32_t ShowRequests() const { return mShowReqs; }
  bool IsSliding() const { return mSeq.IsActive(); }

 protected:
  // When created: rectangle, hidden position and state; the panel switches itself off.
  void initPanel();
  // Called when the panel starts to show (true) or to hide (false).
  virtual void onShowStateChanged(bool) {}
  void stopSlide() { mSeq.Kill(); }
  platform::Handle<platform::RectTransform> mRt;

 private:
  void slideTo(platform::Vec2 pos, float seconds, bool deactivateAfter);
  int32_t mShowReqs = 0;
  State mShowState = State::Hided;
  platform::Sequence mSeq;
};

class CoinsPanel : public platform::ComponentT<CoinsPanel, CounterPanel> {
 public:
  platform::Handle<platform::Button> btn;
  platform::Handle<platform::Text> countText;
  platform::Handle<platform::GameObject> CoinsIconGO;  // flying coins aim at it

  platform::GameObject* IconGO() const { return CoinsIconGO.Get(); }
  void EnableBtns(bool enable);
  int32_t CurValue() const { return mCurValue; }
  // The number the panel shows (it can lag behind the purse while coins are on their way).
  int32_t ShownValue() const { return mShown; }
  // Shows `shown` (the purse before coins that are still to fly in) until the count-up; the
  // purse itself is unchanged and keeps being followed underneath.
  void HoldShown(int32_t shown);
  // Counts the shown number up to the purse over `seconds`, then follows the purse again.
  void CountUpToStore(float seconds);
  // Shows the purse at once and follows it again.
  void ReleaseHold();
  bool Holding() const { return mHeld; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void onCoinsChanged(int32_t newVal);
  void onClick();
  void show(int32_t value);
  int32_t mCurValue = 0;
  int32_t mShown = 0;
  bool mHeld = false;
  platform::Tween mCount;
};

class LifePanel : public platform::ComponentT<LifePanel, CounterPanel> {
 public:
  static constexpr const char* FULL_KEY = "key_life_full";

  platform::Handle<platform::Text> lifeCounterText, timerText;
  platform::Handle<platform::Button> backBtn, plusBtn;

  bool InteractionEnabled() const { return plusBtn && plusBtn->interactable; }
  void EnableBtns(bool enable);
  int32_t LastValue() const { return lastVal; }
  // "mm:ss" of the minutes and seconds of a span (whole hours are not shown); a negative or
  // broken span shows 00:00.
  static std::string FormatCountdown(double secs);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  // The lives panel sits where the level screen has its pause button: that button steps aside
  // while the panel shows over the level (the time-out and bomb offers).
  void onShowStateChanged(bool shown) override;

 private:
  void onLifeCountChanged(int32_t newVal);
  void onNextLifeSecsChanged(double newSecs);
  void onClick();
  void unsubscribe();
  int32_t lastVal = -1;
};

class LevelText : public platform::ComponentT<LevelText> {
 public:
  static constexpr const char* LEVEL_KEY = "key_ingame_level_panel";
  platform::Handle<platform::Text> text;

  void Awake() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(text); }

 private:
  void onLevelChanged(int32_t level);
};

}  // namespace korvix::ui

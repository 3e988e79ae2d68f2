#pragma once
// The hint booster button of the level screen. It shows how many boosters the player owns
// (a counter badge while there is at least one, an advert badge when there are none), can
// be locked while a hint is being given, and pulses to nudge an idle player. The level
// controller listens to its click (OnClick); the hint lesson does too.
//
// The lock is a balanced counter: every EnableBtn(false) is matched by one EnableBtn(true),
// and the counter never drops below 0, so an extra release cannot leave the button unlocked
// while a later hint holds it. ResetLock() forgets every lock (a new level).
#include <cstdint>

#include "content/InternetChecker.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/Tween.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace korvix {

class BoosterBaseBtn : public platform::Component, public INetworkBoosterBtn {
 public:
  platform::Handle<platform::Button> btn;
  platform::Handle<platform::Text> countText;
  platform::Handle<platform::GameObject> counterPanel;
  platform::Handle<platform::GameObject> adsPanel;

  // The button's click, offered to listeners (the controller, the hint lesson).
  platform::Event<>& OnClick();

  // true releases one lock, false adds one; interactable exactly while nothing holds it.
  void EnableBtn(bool enable) override;
  void ResetLock();
  int32_t LockCounter() const { return lockCounter; }
  bool IsInteractable() const;

  virtual void OnCreate() {}
  void Awake() override { OnCreate(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(btn);
    m.Remap(countText);
    m.Remap(counterPanel);
    m.Remap(adsPanel);
  }

 protected:
  void onCountChanged(int32_t newCount);
  void applyLock();

 private:
  int32_t lockCounter = 0;
  platform::Event<> mNoButton;  // OnClick of a button-less booster (never raised)
};

class BoosterHintBtn : public platform::ComponentT<BoosterHintBtn, BoosterBaseBtn> {
 public:
  static constexpr float kPulseScale = 1.1f;
  static constexpr float kPulseHalf = 0.15f;

  void IdleAnim();
  bool PulseRunning() const { return seq.IsActive(); }

  void OnCreate() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void stopPulse();
  platform::GameObject* mTr = nullptr;  // own object, set when created
  platform::Sequence seq;
};

}  // namespace korvix

/*
 * Keeps a booster button's lock and badges in step with the game data, and runs the hint button's
 * pulse. Locks go through a counter that applyLock turns into the button's interactable flag,
 * while count changes arrive by event once Start has subscribed.
 */
#include "rules/BoosterHintBtn.h"

#include <fmt/format.h>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix {

// The fallback event lets callers subscribe without checking whether a button was assigned.
platform::Event<>& BoosterBaseBtn::OnClick() { return btn ? btn->onClick : mNoButton; }

void BoosterBaseBtn::EnableBtn(bool enable) {
  if (enable) {
    if (lockCounter > 0) --lockCounter;
  } else {
    ++lockCounter;
  }
  applyLock();
}

void BoosterBaseBtn::ResetLock() {
  lockCounter = 0;
  applyLock();
}

void BoosterBaseBtn::applyLock() {
  if (btn) btn->interactable = lockCounter < 1;
}

// With a button its own answer counts, which may depend on more than this lock.
bool BoosterBaseBtn::IsInteractable() const { return btn ? btn->IsInteractable() : lockCounter < 1; }

void BoosterBaseBtn::onCountChanged(int32_t newCount) {
  if (newCount < 0) newCount = 0;  // "not yet read" shows as none
  if (countText) countText->SetText(fmt::format("{}", newCount));
  if (adsPanel) adsPanel->SetActive(newCount == 0);
  if (counterPanel) counterPanel->SetActive(newCount > 0);
}

void BoosterHintBtn::OnCreate() { mTr = gameObject(); }

// The event reports only later changes, so the current count is shown by hand.
void BoosterHintBtn::Start() {
  GlobalGameData::OnBoosterHintCountChangedEvent.Add(this, [this](int32_t n) { onCountChanged(n); });
  onCountChanged(GlobalGameData::BoosterHintCount());
}

void BoosterHintBtn::OnEnable() { stopPulse(); }
void BoosterHintBtn::OnDisable() { stopPulse(); }

void BoosterHintBtn::OnDestroy() {
  seq.Kill();
  GlobalGameData::OnBoosterHintCountChangedEvent.Remove(this);
}

// A pulse killed halfway would leave the object enlarged, hence the scale is put back.
void BoosterHintBtn::stopPulse() {
  seq.Kill();
  if (mTr) mTr->SetLocalScale({1, 1});
}

// Two beats of 0.3 s each; calling it again restarts the pulse from the current scale.
void BoosterHintBtn::IdleAnim() {
  seq.Kill();
  if (!mTr || !mTr->ActiveInHierarchy()) return;
  auto& tw = app().tweens();
  seq = tw.CreateSequence();
  seq.Append(tw.Scale(mTr, kPulseScale, kPulseHalf).SetEase(platform::Ease::OutSine))
      .Append(tw.Scale(mTr, 1.f, kPulseHalf).SetEase(platform::Ease::InSine))
      .Append(tw.Scale(mTr, kPulseScale, kPulseHalf).SetEase(platform::Ease::OutSine))
      .Append(tw.Scale(mTr, 1.f, kPulseHalf).SetEase(platform::Ease::InSine));
}

}  // namespace korvix

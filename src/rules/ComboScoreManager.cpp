/*
 * Scores finds by a multiplier that decays over time, and writes the star total to its label. The
 * manager holds no combo state: it forwards each call to the indicator and falls back to x1 when
 * there is none. The indicator changes its multiplier and window together, then calls refresh to
 * redraw; Update drains the window only between StartAnim or Continue and the next Pause or Stop.
 * The star label works apart from this, driven by the score event.
 */
#include "rules/ComboScoreManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rules/TextGlow.h"

namespace korvix {

// --- ComboScoreManager -----------------------------------------------------------------------

void ComboScoreManager::StartGame() {
  if (mComboIndicator) mComboIndicator->StartAnim();
}
void ComboScoreManager::Continue() {
  if (mComboIndicator) mComboIndicator->Continue();
}
void ComboScoreManager::PauseGame() {
  if (mComboIndicator) mComboIndicator->Pause();
}
void ComboScoreManager::StopGame() {
  if (mComboIndicator) mComboIndicator->Stop();
}
// The multiplier is read before Increase raises it, so three quick finds from x1 give 5, 10 and 15
// points.
int32_t ComboScoreManager::CorrectMatch() {
  if (!mComboIndicator) return kPointsPerStep;
  const int32_t m = mComboIndicator->GetCurrentMultiplier();
  mComboIndicator->Increase();
  return kPointsPerStep * m;
}
void ComboScoreManager::FailedMatch() {
  if (mComboIndicator) mComboIndicator->ResetProgress();
}
void ComboScoreManager::ResetAll() {
  if (mComboIndicator) mComboIndicator->ResetProgress();
}
int32_t ComboScoreManager::Multiplier() const {
  return mComboIndicator ? mComboIndicator->GetCurrentMultiplier() : 1;
}
float ComboScoreManager::WindowLeft() const { return mComboIndicator ? mComboIndicator->GetWindowLeft() : 0.f; }
void ComboScoreManager::Restore(int32_t multiplier, float windowLeft) {
  if (mComboIndicator) mComboIndicator->Restore(multiplier, windowLeft);
}

// --- ComboIndicator ---------------------------------------------------------------------------

void ComboIndicator::Awake() {
  // The group is added when the object has none, so that checkVisibility can hide the whole
  // indicator through one alpha.
  auto* cg = gameObject()->GetComponent<platform::CanvasGroup>();
  if (!cg) cg = gameObject()->AddComponent<platform::CanvasGroup>();
  mCG = platform::MakeHandle(cg);
  checkVisibility();
}

void ComboIndicator::checkVisibility() {
  // With the combo display switched off in the configuration the indicator stays invisible;
  // the multiplier and the points work all the same.
  if (!GlobalGameData::ComboScaleShow() && mCG) mCG->alpha = 0;
}

// The multiplier and window change even while paused; only the label's pulse depends on mCanAnim.
void ComboIndicator::Increase() {
  checkVisibility();
  mCurTime = kWindowSeconds;
  mCurMultiplier += 1;
  refresh();
  if (!mCanAnim) return;
  // The previous pulse must end first, or two sequences would drive the label's scale at once.
  mSeq.Kill();
  auto* label = multiplierText ? multiplierText->gameObject() : nullptr;
  if (!label) return;
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.Scale(label, 1.2f, 0.15f).SetEase(platform::Ease::InSine))
      .Append(tw.Scale(label, 1.f, 0.35f).SetEase(platform::Ease::OutSine))
      .Insert(0, TextGlow::Anim(tw, multiplierText.Get(), 0.5f))
      .SetLink(this);
}

// Clearing mCanAnim freezes the window in Update but keeps the multiplier and the time left, so
// Continue resumes the same combo.
void ComboIndicator::Pause() {
  checkVisibility();
  mCanAnim = false;
}
void ComboIndicator::Stop() {
  checkVisibility();
  mCanAnim = false;
}
void ComboIndicator::Continue() {
  checkVisibility();
  mCanAnim = true;
}
void ComboIndicator::StartAnim() {
  checkVisibility();
  mCanAnim = true;
}

void ComboIndicator::ResetProgress() {
  checkVisibility();
  mCurTime = 0;
  mCurMultiplier = 1;
  refresh();
}

void ComboIndicator::Restore(int32_t multiplier, float windowLeft) {
  checkVisibility();
  // Written as a negated comparison so that a NaN window also ends in x1. A multiplier below 2 is
  // no combo and needs no window.
  if (multiplier < 2 || !(windowLeft > 0)) {
    mCurMultiplier = 1;
    mCurTime = 0;
  } else {
    mCurMultiplier = multiplier;
    // A stored window of 7 s is cut to 5 s, which also keeps the bar's fill at 1 or less.
    mCurTime = std::min(windowLeft, kWindowSeconds);
  }
  refresh();
}

int32_t ComboIndicator::GetCurrentMultiplier() {
  checkVisibility();
  return mCurMultiplier;
}

// At most one step is lost per frame, and time beyond the window is dropped: x3 with 0.1 s left
// and a 0.2 s frame becomes x2 with a full 5 s. From x2 it falls to x1 with the window at 0.
void ComboIndicator::Update() {
  if (GlobalGameData::Pause || !mCanAnim || mCurMultiplier < 2) return;
  mCurTime -= static_cast<float>(app().DeltaTime());
  if (mCurTime <= 0) {
    mCurTime = 0;
    mCurMultiplier -= 1;
    if (mCurMultiplier > 1) mCurTime = kWindowSeconds;
    else mCurMultiplier = 1;
  }
  refresh();
}

void ComboIndicator::refresh() {
  checkVisibility();
  // The bar and the multiplier show only while a combo runs: "x1" is no combo at all.
  const bool running = mCurMultiplier > 1;
  if (progressImg) {
    // 2.5 s left fills half the bar.
    progressImg->fillAmount = mCurTime / kWindowSeconds;
    progressImg->gameObject()->SetActive(running);
  }
  if (multiplierText) {
    multiplierText->SetText(fmt::format("x{}", mCurMultiplier));
    multiplierText->color = mCurMultiplier == 1 ? notActiveStateColor : activeStateColor;
    multiplierText->gameObject()->SetActive(running);
  }
}

// --- StarsScoreText ---------------------------------------------------------------------------

platform::Handle<StarsScoreText> StarsScoreText::instance;

// Subscribes before reading the current score; if starsText is still unset, onScoreChanged just
// stores the value and Start writes it.
void StarsScoreText::Awake() {
  instance = platform::MakeHandle(this);
  GlobalGameData::OnStarsScoreChangedEvent.Add(this, [this](int32_t v) { onScoreChanged(v); });
  onScoreChanged(GlobalGameData::StarsScore());
}

// The text is handed in after the component wakes up: the first value is written once it
// starts, so that the label never shows nothing.
void StarsScoreText::Start() {
  mCurVal = GlobalGameData::StarsScore();
  if (starsText) starsText->SetText(fmt::format("{}", mCurVal));
}

void StarsScoreText::OnDestroy() {
  seq.Kill();
  GlobalGameData::OnStarsScoreChangedEvent.Remove(this);
  // A newer label may have taken over the static handle, so it is cleared only if it still points
  // here.
  if (instance.Raw() == this) instance.Reset();
}

// The number is written at once and the glow is extra, left out when there is no app or the object
// is in no world.
void StarsScoreText::onScoreChanged(int32_t value) {
  mCurVal = value;
  if (!starsText) return;
  starsText->SetText(fmt::format("{}", value));
  seq.Kill();
  auto* a = platform::App::Get();
  if (a && gameObject() && gameObject()->world()) {
    seq = a->tweens().CreateSequence();
    seq.Append(TextGlow::Anim(a->tweens(), starsText.Get(), 0.3f)).SetLink(this);
  }
}

}  // namespace korvix

/*
 * Slides the coins and lives panels in and out and keeps their numbers, and the level text, in
 * step with GlobalGameData. CounterPanel counts show requests, so several screens can ask for one
 * panel and it leaves when the last lets go. The coins and lives panels listen for changes only
 * while enabled and read the present values on enabling. The coins panel can also hold its number
 * back and count it up to the stored one later.
 */
#include "screens/CurrencyPanels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "screens/BaseScreen.h"
#include "util/BrixTools.h"
#include "screens/UIManager.h"

namespace korvix::ui {

using korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;
using platform::Ease;

// --- CounterPanel -------------------------------------------------------------------------------

void CounterPanel::initPanel() {
  // Must run before the first slide, because slideTo moves the transform found here.
  mRt = platform::MakeHandle(gameObject()->GetComponent<platform::RectTransform>());
  if (mRt) mRt->SetAnchoredPosition(hidePos);
  mShowState = State::Hided;
  gameObject()->SetActive(false);
}

void CounterPanel::Show() {
  // Counted even when the panel is already up, since each of these calls expects its own Hide.
  // After two Shows, the first Hide(false) leaves 1 and the panel stays; the second leaves 0 and
  // it slides out.
  mShowReqs += 1;
  if (mShowState == State::Showed) return;
  mShowState = State::Showed;
  // A panel still sliding out already counts as hidden, so it gets here; killing that slide keeps
  // its completion from deactivating the panel, which then returns from where it is.
  mSeq.Kill();
  gameObject()->SetActive(true);
  slideTo(showPos, kShowSeconds, false);
  onShowStateChanged(true);
}

void CounterPanel::Hide(bool forceHide) {
  mShowReqs -= 1;
  if (mShowState == State::Hided) return;
  // A forced hide forgets the requests of other callers that are still open.
  if (forceHide) mShowReqs = 0;
  if (!forceHide && mShowReqs > 0) return;
  mShowState = State::Hided;
  mSeq.Kill();
  slideTo(hidePos, kHideSeconds, true);
  // Told as the slide begins, not when the panel has left the screen.
  onShowStateChanged(false);
}

void CounterPanel::slideTo(platform::Vec2 pos, float seconds, bool deactivateAfter) {
  auto rt = mRt;
  // Without a transform there is no slide, so a hide goes straight to its end state.
  if (!rt) {
    if (deactivateAfter) gameObject()->SetActive(false);
    return;
  }
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.To<platform::Vec2>([rt] { return rt ? rt->anchoredPosition() : platform::Vec2{}; },
                                    [rt](platform::Vec2 p) { if (rt) rt->SetAnchoredPosition(p); }, pos, seconds)
                  .SetEase(Ease::OutSine));
  // Only a hide switches the object off, and only at the end, so that the slide out can be seen.
  if (deactivateAfter) {
    platform::Handle<CounterPanel> self = platform::MakeHandle(this);
    mSeq.OnComplete([self] {
      if (self) self->gameObject()->SetActive(false);
    });
  }
  mSeq.SetLink(this);
}

// --- CoinsPanel ---------------------------------------------------------------------------------

void CoinsPanel::Awake() {
  if (btn) btn->onClick.Add(this, [this] { onClick(); });
  initPanel();
}

void CoinsPanel::OnEnable() {
  GlobalGameData::OnCoinsCountChangedEvent.Add(this, [this](int32_t v) { onCoinsChanged(v); });
  // Changes made while the panel was off were not heard, so the present count is read now.
  onCoinsChanged(GlobalGameData::CoinsCount());
}

void CoinsPanel::OnDisable() {
  // A count-up cut short must not leave an old number held for the next time the panel opens.
  ReleaseHold();
  stopSlide();
  GlobalGameData::OnCoinsCountChangedEvent.Remove(this);
}

void CoinsPanel::OnDestroy() {
  stopSlide();
  GlobalGameData::OnCoinsCountChangedEvent.Remove(this);
}

// Switches the lives object on directly and not through its Show, so no show request is counted.
void CoinsPanel::Update() {
  // The coins panel is never shown without the lives panel beside it.
  if (auto* m = UIManager::instance())
    if (m->lifePanel && !m->lifePanel->gameObject()->ActiveSelf()) m->lifePanel->gameObject()->SetActive(true);
}

void CoinsPanel::show(int32_t value) {
  // Remembers the number on screen, which is where CountUpToStore starts.
  mShown = value;
  if (countText) countText->SetText(std::to_string(value));
}

void CoinsPanel::onCoinsChanged(int32_t newVal) {
  // A hold freezes only the text; mCurValue goes on following the store, so later differences stay
  // right. A drop from 100 to 70 plays a decrease of 30, while a rise plays no animation here.
  if (!mHeld) show(newVal);
  if (newVal < mCurValue && incrementAnim) incrementAnim->DecreaseAnim(mCurValue - newVal);
  mCurValue = newVal;
}

void CoinsPanel::HoldShown(int32_t shown) {
  mCount.Kill();
  mHeld = true;
  // The number shown can't exceed the store: asking for 150 with 120 stored shows 120. The clamp
  // needs a stored count of zero or more.
  show(std::clamp(shown, 0, GlobalGameData::CoinsCount()));
}

void CoinsPanel::CountUpToStore(float seconds) {
  mCount.Kill();
  // With nothing held, no world or no positive duration, the stored number is shown at once.
  // Written as a negated test, it also catches a duration that is not a number.
  if (!mHeld || !gameObject()->world() || !(seconds > 0)) return ReleaseHold();
  auto self = platform::MakeHandle(this);
  const int32_t from = mShown;
  // Runs linearly from the held number: from 50 to 80, half the time shows 65. mHeld stays set
  // meanwhile, so a store change does not overwrite the running count.
  mCount = app().tweens()
               .Int(from, GlobalGameData::CoinsCount(), seconds,
                    [self](int v) {
                      if (self) self->show(v);
                    })
               .SetEase(platform::Ease::Linear)
               .SetLink(this)
               .OnComplete([self] {
                 if (!self) return;
                 self->mHeld = false;
                 // The target was read when the count began; reading the store again picks up any
                 // change made since.
                 self->show(GlobalGameData::CoinsCount());
               });
}

void CoinsPanel::ReleaseHold() {
  mCount.Kill();
  mHeld = false;
  show(GlobalGameData::CoinsCount());
}

void CoinsPanel::EnableBtns(bool enable) {
  if (btn) btn->interactable = enable;
}

void CoinsPanel::onClick() {
  platform::Log::Info("点击金币");
  // The native-ad panel is switched off before the free coins screen opens.
  ScreenShell::SetYans(false);
  UIManager::FreeCoinsScreenShow();
}

void CoinsPanel::RemapReferences(const platform::CloneMap& m) {
  m.Remap(btn);
  m.Remap(countText);
  m.Remap(CoinsIconGO);
  m.Remap(incrementAnim);
}

// --- LifePanel ----------------------------------------------------------------------------------

void LifePanel::Awake() {
  if (plusBtn) plusBtn->onClick.Add(this, [this] { onClick(); });
  if (backBtn) backBtn->onClick.Add(this, [this] { onClick(); });
  initPanel();
}

void LifePanel::OnEnable() {
  GlobalGameData::OnLifeCountChangedEvent.Add(this, [this](int32_t v) { onLifeCountChanged(v); });
  GlobalGameData::OnNextLifeSecsChanged.Add(this, [this](double s) { onNextLifeSecsChanged(s); });
  // Brings both texts up to date on enabling, for the same reason as in the coins panel.
  onLifeCountChanged(GlobalGameData::LifeCount());
  onNextLifeSecsChanged(GlobalGameData::NextLifeCountSecs());
}

void LifePanel::unsubscribe() {
  GlobalGameData::OnLifeCountChangedEvent.Remove(this);
  GlobalGameData::OnNextLifeSecsChanged.Remove(this);
}

void LifePanel::OnDisable() {
  stopSlide();
  unsubscribe();
}

void LifePanel::OnDestroy() {
  stopSlide();
  unsubscribe();
}

void LifePanel::onLifeCountChanged(int32_t newVal) {
  if (lifeCounterText) lifeCounterText->SetText(std::to_string(newVal));
  // -1 stands for no value seen yet, so the first number appears without an animation.
  if (lastVal != -1 && incrementAnim) {
    if (newVal > lastVal) incrementAnim->IncreaseAnim(newVal - lastVal);
    else if (newVal < lastVal) incrementAnim->DecreaseAnim(lastVal - newVal);
  }
  lastVal = newVal;
  // Both ways at once: a life lost from full shows its countdown now, not a second later.
  if (timerText) {
    if (newVal >= GlobalGameData::LifeCountMax) timerText->SetText(LocalizationManager::GetLoca(FULL_KEY));
    else timerText->SetText(FormatCountdown(GlobalGameData::NextLifeCountSecs()));
  }
}

// Called through the base class when a show or hide takes effect, so the level corner follows this
// panel's state.
void LifePanel::onShowStateChanged(bool shown) { UIManager::SetLevelCornerCovered(shown); }

std::string LifePanel::FormatCountdown(double secs) {
  return brixtools::BrixTools::FormatClock(secs, true);
}

void LifePanel::onNextLifeSecsChanged(double newSecs) {
  if (!timerText) return;
  // A tick can arrive with lives at or above the maximum; the full caption is kept then instead of
  // a countdown.
  if (GlobalGameData::LifeCount() < GlobalGameData::LifeCountMax) timerText->SetText(FormatCountdown(newSecs));
  else timerText->SetText(LocalizationManager::GetLoca(FULL_KEY));
}

void LifePanel::EnableBtns(bool enable) {
  if (backBtn) backBtn->interactable = enable;
  if (plusBtn) plusBtn->interactable = enable;
}

// Both buttons lead here and open the refill screen on its lives page.
void LifePanel::onClick() {
  platform::Log::Info("点击全满");
  ScreenShell::SetYans(false);
  UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes::Lifes, nullptr, nullptr, false);
}

void LifePanel::RemapReferences(const platform::CloneMap& m) {
  m.Remap(lifeCounterText);
  m.Remap(timerText);
  m.Remap(backBtn);
  m.Remap(plusBtn);
  m.Remap(incrementAnim);
}

// --- LevelText ----------------------------------------------------------------------------------

void LevelText::Awake() {
  // A text set in the layout wins; otherwise the one on this object is used.
  if (!text) text = platform::MakeHandle(gameObject()->GetComponent<platform::Text>());
  // Subscribed from Awake until OnDestroy, unlike the panels, so the caption also follows level
  // changes while the object is inactive.
  GlobalGameData::OnLevelChangedEvent.Add(this, [this](int32_t l) { onLevelChanged(l); });
  onLevelChanged(GlobalGameData::Level());
}

void LevelText::OnDestroy() { GlobalGameData::OnLevelChangedEvent.Remove(this); }

void LevelText::onLevelChanged(int32_t level) {
  if (text) text->SetText(FormatLoca(LocalizationManager::GetLoca(LEVEL_KEY), {std::to_string(level)}));
}

}  // namespace korvix::ui

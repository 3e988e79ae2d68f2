/*
 * Runs the window that follows a won level, from its entrance to the player's choice, and builds
 * its layout. Show starts a task that brings the window in, may play an advert, pops the coins,
 * counts the rewards up and opens the buttons. Closing, or a successful doubling advert, stops
 * that task and starts another in which coin copies fly to the coins panel; finishAndHide then
 * hides the window and report passes the choice on. The tasks hold the screen by handle and test
 * it after waiting, since it may be destroyed meanwhile. Payment lies with FinishReward, not with
 * the animations.
 */
#include "screens/FinishScreen.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "content/Localization.h"
#include "content/TJ.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "rules/FlyingObjects.h"
#include "screens/CurrencyPanels.h"
#include "screens/FinishReward.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "shop/AdsManager.h"
#include "shop/NivraAdManager.h"
#include "util/AudioManager.h"
#include "util/BrixTools.h"
#include "util/Access.h"

namespace korvix::ui {

using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;
using platform::GameObject;
using platform::Handle;
using platform::MakeHandle;
using platform::Vec2;
using platform::Vec3;

namespace {

// The screen that registered last in OnCreate, or null. It is a plain pointer, so OnDestroyHook
// has to clear it.
FinishScreen* sFinish = nullptr;

// Waits until the signal has fired, going on in the task phase of a later frame.
platform::SignalAwaiter<void> untilSet(const platform::Signal<>& fired) { return fired.InTaskPhase(); }

platform::Tween scaleTo(platform::TweenManager& tw, GameObject* o, float to, float seconds, platform::Ease ease) {
  return tw.Scale(o, to, seconds).SetEase(ease);
}

}  // namespace

// --- RewardCoinImg --------------------------------------------------------------------------

void RewardCoinImg::rememberDefaults() {
  // The resting place and colour are captured once. Capturing again later could take a coin that
  // StartFlyAnim has already lowered and made transparent for its default.
  if (mDefaults) return;
  mDefaults = true;
  if (auto* rt = gameObject()->GetComponent<platform::RectTransform>()) mDefaultPos = rt->anchoredPosition();
  if (auto* img = gameObject()->GetComponent<platform::Image>()) mDefaultColor = img->color;
}

// Restores place, colour and active state but leaves the scale alone, so a caller that wants the
// coin hidden sets the scale to zero afterwards. Defaults are captured first, so resetting an
// untouched coin does not move it.
void RewardCoinImg::ResetCoin() {
  rememberDefaults();
  gameObject()->SetActive(true);
  if (auto* rt = gameObject()->GetComponent<platform::RectTransform>()) rt->SetAnchoredPosition(mDefaultPos);
  if (auto* img = gameObject()->GetComponent<platform::Image>()) img->color = mDefaultColor;
}

// Grows the coin from nothing to full size in half a second. The old sequence is killed first, as
// a drop still running would go on moving the coin after the reset.
void RewardCoinImg::ShowAnim(std::function<void()> complete) {
  mSeq.Kill();
  ResetCoin();
  gameObject()->SetLocalScale({0, 0});
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  mSeq.Append(scaleTo(tw, gameObject(), 1.f, 0.5f, korvix::Access::PopEase()));
  mSeq.OnComplete([complete] {
    if (complete) complete();
  });
  mSeq.SetLink(this);
}

// Lowers the coin by 50 units, then sends kCopies pictures of it to endWorldPos while the coin
// itself stays in its row. With a null parent the copies are made beside the coin. complete runs
// when the last copy arrives; resetOnComplete then brings the coin back.
void RewardCoinImg::StartFlyAnim(bool resetOnComplete, GameObject* parent, Vec3 endWorldPos, std::function<void()> complete) {
  mSeq.Kill();
  rememberDefaults();
  gameObject()->SetActive(true);
  mFlying = true;
  auto& tw = app().tweens();
  Handle<RewardCoinImg> self = MakeHandle(this);
  auto* rt = gameObject()->GetComponent<platform::RectTransform>();
  // Read once at the start, so the drop has a fixed end: from y = 10 the coin goes to -40.
  const float y = rt ? rt->anchoredPosition().y : 0;
  mSeq = tw.CreateSequence();
  // The drop step, then the five launches 0.1 s apart.
  if (rt) {
    Handle<platform::RectTransform> rth = MakeHandle(rt);
    mSeq.Append(tw.To<float>([rth] { return rth ? rth->anchoredPosition().y : 0.f; },
                             [rth](float v) {
                               if (rth) rth->SetAnchoredY(v);
                             },
                             y - 50, 0.2f)
                    .SetEase(platform::Ease::OutSine));
  }
  // Shared by the launch callbacks and the arrival callback, so the list lives as long as one of
  // them needs it. It holds handles because a copy may be destroyed elsewhere first.
  auto copies = std::make_shared<std::vector<Handle<GameObject>>>();
  Handle<GameObject> parentH = MakeHandle(parent);
  // No interval follows the last launch. With the 0.2 s drop, five copies start at 0.2, 0.3, 0.4,
  // 0.5 and 0.6 s.
  for (int i = 0; i < kCopies; ++i) {
    const bool last = i == kCopies - 1;
    mSeq.AppendCallback([self, parentH, copies, endWorldPos, last, resetOnComplete, complete] {
      if (!self) return;
      GameObject* src = self->gameObject();
      GameObject* under = parentH ? parentH.Get() : src->Parent();
      // A plain picture of the coin (a copy of the component would share its sequence).
      GameObject* copy = self->app().world().CreateObject("CoinCopy", under);
      auto* crt = copy->AddComponent<platform::RectTransform>();
      if (auto* srt = src->GetComponent<platform::RectTransform>()) crt->SetSizeDelta({srt->rect().w, srt->rect().h});
      auto* cimg = copy->AddComponent<platform::Image>();
      if (auto* simg = src->GetComponent<platform::Image>()) {
        cimg->sprite = simg->sprite;
        cimg->color = simg->color;
        // The copy is opaque whatever alpha the row's coin has at this moment.
        cimg->color.a = 1;
      }
      // A copy passes over other controls and must not catch taps meant for them.
      cimg->raycastTarget = false;
      copy->SetPosition(src->Position());
      copy->SetLocalScale({1, 1});
      copies->push_back(MakeHandle(copy));
      // Stays empty except for the last copy, whose arrival clears away all copies that still
      // exist.
      std::function<void()> arrived;
      if (last) {
        arrived = [self, copies, resetOnComplete, complete] {
          for (auto& c : *copies)
            if (c) c->world()->Destroy(c.Get());
          copies->clear();
          if (self) self->mFlying = false;
          // Called even when the coin component is gone, so a task waiting for the arrival is not
          // left hanging.
          if (complete) complete();
          if (self && resetOnComplete) self->ResetCoin();
        };
        // The row's own coin is spent.
        if (auto* img = src->GetComponent<platform::Image>()) img->color.a = 0;
      }
      FlyingObjectsEmitter::ThrowGO(copy, endWorldPos, self->endScale, 0.5f, platform::Ease::OutSine, arrived);
    });
    if (!last) mSeq.AppendInterval(0.1f);
  }
  mSeq.SetLink(this);
}

// --- FinishScreenRewardCoinsCountText --------------------------------------------------------

void FinishScreenRewardCoinsCountText::Awake() {
  // Without an assigned text the one on this object is used. Its colour is kept because
  // StartFadeAnim ends at alpha zero and the next count needs the original back.
  if (!text) text = MakeHandle(gameObject()->GetComponent<platform::Text>());
  if (text) mBase = text->color;
}

void FinishScreenRewardCoinsCountText::Clear() {
  mSeq.Kill();
  if (text) text->SetText("");
}

// Counts from "+0" to the reward in kCountSeconds. The base colour is put back first; otherwise a
// label faded out at an earlier win would count invisibly.
void FinishScreenRewardCoinsCountText::StartCountAnim(int32_t cnt, std::function<void()> complete) {
  mSeq.Kill();
  gameObject()->SetActive(true);
  Handle<platform::Text> t = text;
  if (t) t->color = mBase;
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.Int(0, cnt, kCountSeconds, [t](int v) {
                  if (t) t->SetText(fmt::format("+{}", v));
                }).SetEase(platform::Ease::Linear));
  // Writes the exact end value, so the label does not depend on where the last tween step fell.
  mSeq.OnComplete([t, cnt, complete] {
    if (t) t->SetText(fmt::format("+{}", cnt));
    if (complete) complete();
  });
  mSeq.SetLink(this);
}

// Lowers only the alpha. The string stays in place until Clear or the next count replaces it.
void FinishScreenRewardCoinsCountText::StartFadeAnim(std::function<void()> complete) {
  mSeq.Kill();
  Handle<platform::Text> t = text;
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.To<float>([t] { return t ? t->color.a : 0.f; },
                           [t](float a) {
                             if (t) t->color.a = a;
                           },
                           0.f, kFadeSeconds)
                  .SetEase(platform::Ease::Linear));
  mSeq.OnComplete([complete] {
    if (complete) complete();
  });
  mSeq.SetLink(this);
}

// --- FinishScreen ---------------------------------------------------------------------------

FinishScreen* FinishScreen::s_instance() { return sFinish; }
// False as well when the screen exists but it or a parent is switched off.
bool FinishScreen::IsActive() { return sFinish && sFinish->gameObject() && sFinish->gameObject()->ActiveInHierarchy(); }

std::string FinishScreen::FormatTimeLeft(int32_t seconds) {
  return brixtools::BrixTools::FormatClock(seconds, false);
}

void FinishScreen::OnCreate() {
  sFinish = this;
  if (auto* b = doubleRewardBtn.Get()) b->onClick.Add(this, [this] { onDoubleClick(); });
  if (auto* b = closeBtn.Get()) b->onClick.Add(this, [this] { onCloseClick(); });
}

void FinishScreen::OnDestroyHook() {
  mBtnSeq.Kill();
  mCloseSeq.Kill();
  mIdleSeq.Kill();
  // Cleared only if it still points here, so destroying an old screen does not unregister a newer
  // one.
  if (sFinish == this) sFinish = nullptr;
}

void FinishScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(descrText);
  m.Remap(starsCountText);
  m.Remap(timerCountText);
  m.Remap(doubleRewardCountText);
  m.Remap(doubleRewardBtn);
  m.Remap(closeBtn);
  m.Remap(starsRewardCoinsText);
  m.Remap(timerRewardCoinsText);
  m.Remap(starCoinsImgTr);
  m.Remap(timerCoinsImgTr);
  m.Remap(doubleCoinsImg);
  m.Remap(timerRow);
}

// Changes only whether the buttons react; whether they are visible is decided in Show and
// showSequence.
void FinishScreen::setButtons(bool on) {
  if (auto* b = doubleRewardBtn.Get()) b->interactable = on;
  if (auto* b = closeBtn.Get()) b->interactable = on;
}

// Expects the win to be credited already: showSequence reads the current reward data and asks
// FinishReward whether doubling is open. The callbacks are stored for later: the first runs once
// the window is in, the second with the choice at the very end, the third just before hiding.
void FinishScreen::Show(std::function<void()> onShowCallback, std::function<void(BtnTypes)> onBtnClicked,
                        std::function<void()> onStartHideCallback) {
  TJ::inst().FinishLevel();
  mOnShowCallback = std::move(onShowCallback);
  mBtnClickedCallback = std::move(onBtnClicked);
  mOnStartHideCallback = std::move(onStartHideCallback);
  mLeaving = false;
  gameObject()->SetActive(true);
  // Both buttons start locked and hidden, so a tap during the entrance cannot leave before the
  // rewards are shown.
  setButtons(false);
  if (auto* b = doubleRewardBtn.Get()) b->gameObject()->SetActive(false);
  if (auto* b = closeBtn.Get()) b->gameObject()->SetActive(false);
  if (auto* d = descrText.Get())
    d->SetText(FormatLoca(LocalizationManager::GetLoca("key_finishscreen_descr"), {std::to_string(GlobalGameData::Level())}));
  // A sequence left from an earlier Show is stopped, as two at once would drive the same coins and
  // buttons.
  StopTask(kShowTask);
  StartTask(showSequence(MakeHandle(this)), kShowTask);
}

// Scales a button up from zero; the caller has to switch its object on. A missing button completes
// at once, so a task waiting for it goes on. The close button has its own sequence slot because
// both buttons may pop at the same time.
void FinishScreen::popIn(platform::Button* b, float seconds, std::function<void()> complete) {
  if (!b) {
    if (complete) complete();
    return;
  }
  GameObject* o = b->gameObject();
  o->SetLocalScale({0, 0});
  auto& tw = app().tweens();
  platform::Sequence s = tw.CreateSequence();
  s.Append(scaleTo(tw, o, 1.f, seconds, korvix::Access::PopEase()));
  s.OnComplete([complete] {
    if (complete) complete();
  });
  s.SetLink(this);
  (b == closeBtn.Get() ? mCloseSeq : mBtnSeq) = s;
}

// Plays the entrance step by step, waiting on a signal for each animation that must end before the
// next begins. The coins panel is held at the purse without this win: a purse of 150 after a win
// worth 30 shows 120 until closeSteps or doubleSteps starts the count-up.
platform::Task FinishScreen::showSequence(Handle<FinishScreen> self) {
  // A copy, so the counts below keep the values from the start of the sequence whatever changes
  // during the waits.
  const GlobalGameData::RewardData r = GlobalGameData::curRewardData;
  // Without a time limit there is no time left to show ("0:00 +0" would read as a loss).
  const bool timed = !GlobalGameData::IsInfiniteTimeMode();
  if (auto* row = self->timerRow.Get()) row->SetActive(timed);
  // The purse was paid when the level was won; the panel shows it without this win until the
  // coins fly in, then counts up as they arrive.
  if (CoinsPanel* panel = UIManager::GetCoinsPanel(); panel && FinishReward::DoubleAvailable())
    panel->HoldShown(GlobalGameData::CoinsCount() - FinishReward::SingleTotal());
  if (auto* t = self->starsCountText.Get()) t->SetText(std::to_string(GlobalGameData::StarsScore()));
  if (auto* t = self->timerCountText.Get()) t->SetText(FormatTimeLeft(GlobalGameData::Timer()));
  if (auto* c = self->starsRewardCoinsText.Get()) c->Clear();
  if (auto* c = self->timerRewardCoinsText.Get()) c->Clear();
  for (auto* coin : {self->starCoinsImgTr.Get(), self->timerCoinsImgTr.Get()})
    if (coin) {
      // The reset brings back a coin spent at an earlier win; the zero scale then hides it until
      // ShowAnim.
      coin->ResetCoin();
      coin->gameObject()->SetLocalScale({0, 0});
    }
  {
    // The pattern used for the steps below: the animation gets the signal's callback, and the task
    // sleeps until it fires. Where an animation has no target, the signal is fired by hand, or the
    // task would never wake.
    platform::Signal<> shown;
    self->showScreen(shown.Callback(), 0.68f);
    auto w = untilSet(shown);
    co_await w;
  }
  if (!self) co_return;
  // A copy is called, so the callback may replace the stored one while it runs.
  if (auto cb = self->mOnShowCallback) cb();
  self->mAdShowed = false;
  if (GlobalGameData::AdGameNextLevelBeforeIsActive() && RandomRange(0, 2) == 0) {
    // Remembered for finishAndHide, which then skips its own advert, so closing does not bring a
    // second one.
    self->mAdShowed = true;
    platform::Signal<> adDone;
    // The result is ignored: shown or failed, the entrance goes on.
    ads::AdsManager::ShowAd(ads::PlacementId::game_next_level_before, [cb = adDone.Callback()](ads::AdShowResTypes) { cb(); },
                            -1);
    auto w = untilSet(adDone);
    co_await w;
    if (!self) co_return;
  }
  co_await platform::Wait(0.1);
  if (!self) co_return;
  {
    // Only the coin that starts last reports back: the timer coin in a timed level, otherwise the
    // stars coin. The timer coin follows 0.1 s after the other and takes equally long, so its end
    // covers both.
    platform::Signal<> popped;
    if (auto* c = self->starCoinsImgTr.Get()) c->ShowAnim(timed ? std::function<void()>() : popped.Callback());
    else if (!timed) popped.Fire();
    co_await platform::Wait(0.1);
    if (!self) co_return;
    if (timed) {
      if (auto* c = self->timerCoinsImgTr.Get()) c->ShowAnim(popped.Callback());
      else popped.Fire();
    }
    auto w = untilSet(popped);
    co_await w;
  }
  if (!self) co_return;
  {
    // Both labels start together and run for kCountSeconds, so waiting for one is enough. Without
    // a time limit that is the stars label, as the timer row is hidden.
    platform::Signal<> counted;
    if (auto* c = self->starsRewardCoinsText.Get())
      c->StartCountAnim(r.CoinsForStars, timed ? std::function<void()>() : counted.Callback());
    else if (!timed) counted.Fire();
    if (timed) {
      if (auto* c = self->timerRewardCoinsText.Get()) c->StartCountAnim(r.CoinsForTimer, counted.Callback());
      else counted.Fire();
    }
    auto w = untilSet(counted);
    co_await w;
  }
  if (!self) co_return;
  // The multiplied reward: offered only while the doubling advert can be had.
  const bool delay = GlobalGameData::WinpopupCloseButtonDelay();
  platform::Button* dbl = self->doubleRewardBtn.Get();
  if (dbl) {
    AudioManager::OpenAudio(AudioType::LEVEL_WIN);
    // Needs both an undoubled win and a ready advert; otherwise the button stays hidden and
    // closing is the only way out.
    const bool offer = FinishReward::DoubleAvailable() && Nivra::AdManager::Instance().IsAdReady(kDoubleAdName);
    dbl->gameObject()->SetActive(offer);
    // Alone, the close button takes the middle.
    if (auto* c = self->closeBtn.Get())
      if (auto* crt = c->gameObject()->GetComponent<platform::RectTransform>()) crt->SetAnchoredX(offer ? 230.f : 0.f);
    if (auto* t = self->doubleRewardCountText.Get()) t->SetText(std::to_string(FinishReward::DoubledTotal()));
    if (auto* coin = self->doubleCoinsImg.Get()) coin->ResetCoin();
  }
  // Without the delay the close button appears alongside the double button, but it is unlocked
  // only after the longer pop below has ended.
  if (!delay && self->closeBtn) {
    self->closeBtn->gameObject()->SetActive(true);
    self->popIn(self->closeBtn.Get(), 0.3f, nullptr);
  }
  {
    platform::Signal<> popped;
    self->popIn(dbl, 0.5f, popped.Callback());
    auto w = untilSet(popped);
    co_await w;
  }
  if (!self) co_return;
  if (dbl) dbl->interactable = true;
  if (dbl && dbl->gameObject()->ActiveSelf()) {
    // Idle pulse while the offer waits.
    auto& tw = self->app().tweens();
    GameObject* o = dbl->gameObject();
    // One round lasts 1.2 s: a rest of 0.5 s, then two swells to 1.05 and back. It repeats without
    // end, so leaving, or starting the advert, has to kill it.
    self->mIdleSeq = tw.CreateSequence();
    self->mIdleSeq.AppendInterval(0.5f)
        .Append(scaleTo(tw, o, 1.05f, 0.2f, platform::Ease::OutSine))
        .Append(scaleTo(tw, o, 1.f, 0.2f, platform::Ease::InSine))
        .Append(scaleTo(tw, o, 1.05f, 0.2f, platform::Ease::OutSine))
        .Append(scaleTo(tw, o, 1.f, 0.1f, platform::Ease::InSine))
        .SetLoops(-1);
    self->mIdleSeq.SetLink(self.Get());
  }
  if (!delay) {
    if (auto* c = self->closeBtn.Get()) c->interactable = true;
    co_return;
  }
  // With the delay, the close button does not appear until this time has passed after the double
  // button's pop. The handles are tested again because the screen may have gone in the meantime.
  co_await platform::Wait(kCloseDelaySeconds);
  if (!self || !self->closeBtn) co_return;
  self->closeBtn->gameObject()->SetActive(true);
  {
    platform::Signal<> popped;
    self->popIn(self->closeBtn.Get(), 0.3f, popped.Callback());
    auto w = untilSet(popped);
    co_await w;
  }
  // A screen that is already leaving must keep its buttons locked.
  if (self && self->closeBtn && !self->mLeaving) self->closeBtn->interactable = true;
}

// Gives the flight's end point in world space and, through parent, the object the copies are
// created under. The end point is the panel's coin icon, else the panel itself, else this screen,
// so a missing panel still yields a usable target.
Vec3 FinishScreen::coinsTarget(GameObject** parent) const {
  CoinsPanel* panel = UIManager::GetCoinsPanel();
  *parent = panel ? panel->gameObject() : gameObject();
  if (panel && panel->IconGO()) return panel->IconGO()->Position();
  return panel ? panel->gameObject()->Position() : gameObject()->Position();
}

// Leaves with the single reward. Nothing is credited here, since that was paid when the level was
// won. The lock and mLeaving are set before the advert opens, so a second tap or a late doubling
// answer is ignored.
void FinishScreen::onCloseClick() {
  if (mLeaving || !closeBtn || !closeBtn->interactable) return;
  mLeaving = true;
  setButtons(false);
  mIdleSeq.Kill();
  StopTask(kShowTask);
  Nivra::AdManager::Instance().OpenAd(kLevelWinAdName);
  StartTask(closeSteps(MakeHandle(this)), kFlyTask);
}

// Flies the row coins to the panel while it counts up, the timer coin 0.2 s after the stars coin,
// and hides the screen once the last flight has arrived.
platform::Task FinishScreen::closeSteps(Handle<FinishScreen> self) {
  GameObject* parent = nullptr;
  const Vec3 target = self->coinsTarget(&parent);
  platform::Log::Info("IncreaseAnim");
  AudioManager::OpenAudio(AudioType::GET_COIN);
  // Taken from the row that showSequence switched on or off, so the flights match what the player
  // saw.
  const bool timed = self->timerRow ? self->timerRow->ActiveSelf() : true;
  {
    // As in the entrance, the coin that starts last carries the signal; a missing one fires it at
    // once.
    platform::Signal<> arrived;
    if (auto* c = self->starCoinsImgTr.Get())
      c->StartFlyAnim(false, parent, target, timed ? std::function<void()>() : arrived.Callback());
    else if (!timed) arrived.Fire();
    if (auto* t = self->starsRewardCoinsText.Get()) t->StartFadeAnim(nullptr);
    countUpPanel(kPanelCountSeconds);
    co_await platform::Wait(0.2);
    if (!self) co_return;
    if (timed) {
      if (auto* c = self->timerCoinsImgTr.Get()) c->StartFlyAnim(false, parent, target, arrived.Callback());
      else arrived.Fire();
      if (auto* t = self->timerRewardCoinsText.Get()) t->StartFadeAnim(nullptr);
    }
    auto w = untilSet(arrived);
    co_await w;
  }
  if (!self) co_return;
  // Hiding is handed to a delayed call so that it runs outside this task; the handle covers a
  // screen destroyed before then.
  Handle<FinishScreen> h = self;
  self->app().tweens().DelayedCall(0, [h] {
    if (h) h->finishAndHide(BtnTypes::NoThanks);
  });
}

// Locks both buttons while the advert runs and decides in its callback. A failed advert unlocks
// them and pays nothing; a successful one pays first and animates afterwards.
void FinishScreen::onDoubleClick() {
  if (mLeaving || !doubleRewardBtn || !doubleRewardBtn->interactable) return;
  setButtons(false);
  mIdleSeq.Kill();
  // The pulse may have been cut off part-way, for example at 1.03, so the normal size is restored.
  if (auto* b = doubleRewardBtn.Get()) b->gameObject()->SetLocalScale({1, 1});
  Handle<FinishScreen> self = MakeHandle(this);
  ads::AdsManager::ShowAd(
      ads::PlacementId::victory_x3,
      [self](ads::AdShowResTypes res) {
        // An answer that comes after the screen is gone or already leaving changes nothing.
        if (!self || self->mLeaving) return;
        if (!ads::IsSuccess(res)) {
          // Nothing earned: both ways out are open again.
          self->setButtons(true);
          return;
        }
        self->mLeaving = true;
        // The entrance task may still be waiting out the close delay and would otherwise pop the
        // close button in during the flight.
        self->StopTask(kShowTask);
        // Paid now and saved; the coins that fly only show it.
        FinishReward::CreditDoubleExtra();
        self->StartTask(doubleSteps(self), kFlyTask);
      },
      GlobalGameData::RewardCoinsForDoubleReward());
}

// Flies the coin from the double button to the panel. The credit precedes this task, so the panel
// counts to the full sum: held at 120, with 30 paid at the win and 60 now, it runs up to 210.
platform::Task FinishScreen::doubleSteps(Handle<FinishScreen> self) {
  GameObject* parent = nullptr;
  const Vec3 target = self->coinsTarget(&parent);
  platform::Log::Info("IncreaseAnim");
  AudioManager::OpenAudio(AudioType::GET_COIN);
  countUpPanel(kPanelCountSeconds);
  {
    platform::Signal<> arrived;
    if (auto* c = self->doubleCoinsImg.Get()) c->StartFlyAnim(false, parent, target, arrived.Callback());
    else arrived.Fire();
    if (auto* b = self->doubleRewardBtn.Get()) {
      auto& tw = self->app().tweens();
      // Shrinks the button after a short rest. The flying copies sit under the panel or the
      // screen, not under the button, so they do not shrink with it. The task waits for the coins,
      // not for this.
      self->mBtnSeq = tw.CreateSequence();
      self->mBtnSeq.AppendInterval(0.25f).Append(scaleTo(tw, b->gameObject(), 0.f, 0.5f, platform::Ease::InSine));
      self->mBtnSeq.SetLink(self.Get());
    }
    auto w = untilSet(arrived);
    co_await w;
  }
  if (!self) co_return;
  Handle<FinishScreen> h = self;
  self->app().tweens().DelayedCall(0, [h] {
    if (h) h->finishAndHide(BtnTypes::Double);
  });
}

// Ends the hold set in showSequence by counting up to the purse. Without a panel there is nothing
// to do.
void FinishScreen::countUpPanel(float seconds) {
  if (CoinsPanel* panel = UIManager::GetCoinsPanel()) panel->CountUpToStore(seconds);
}

// The common end of both ways out: releases the panel, tells the caller that hiding begins, hides
// the window, and reports the choice only after that and a possible advert.
void FinishScreen::finishAndHide(BtnTypes b) {
  // Whatever the animations did, the panel shows the purse as it is from here on.
  if (CoinsPanel* panel = UIManager::GetCoinsPanel()) panel->ReleaseHold();
  if (auto cb = mOnStartHideCallback) cb();
  Handle<FinishScreen> self = MakeHandle(this);
  const bool adShowed = mAdShowed;
  hideScreen([self, b, adShowed] {
    if (!self) return;
    // Only a plain close without an earlier advert gets one here; a doubled win has already had
    // its own. The choice is reported whatever the advert's result.
    if (b == BtnTypes::NoThanks && !adShowed) {
      ads::AdsManager::ShowAd(
          ads::PlacementId::game_next_level,
          [self, b](ads::AdShowResTypes) {
            if (self) self->report(b);
          },
          -1);
    } else {
      self->report(b);
    }
  });
}

// The callback is taken out before it is called, so a choice is reported at most once and the
// callback may call Show again without its new callback being wiped.
void FinishScreen::report(BtnTypes b) {
  auto cb = std::move(mBtnClickedCallback);
  mBtnClickedCallback = nullptr;
  if (cb) cb(b);
}

// --- Layout ---------------------------------------------------------------------------------

namespace {

// Plain pointers, used only while the layout is built; BuildFinishScreen turns them into handles
// on the screen.
struct Row {
  GameObject* root = nullptr;
  platform::Text* count = nullptr;
  FinishScreenRewardCoinsCountText* coins = nullptr;
  RewardCoinImg* coin = nullptr;
};

// Builds one reward line: icon, caption, count, coin and an empty reward label. y is the offset
// from the top edge of the body, so lower rows have more negative values.
Row MakeRow(const UiArt& art, GameObject* body, const std::string& name, float y, const std::string& icon,
            const std::string& caption) {
  Row row;
  GameObject* plate = kit::Node(body, name, {0.5f, 1}, {0, y}, {720, 110});
  row.root = plate;
  kit::AddSliced(plate, art.Get("panel_dark"));
  GameObject* ic = kit::Node(plate, "Icon", {0, 0.5f}, {60, 0}, {80, 80});
  kit::AddImage(ic, art.Get(icon));
  GameObject* cap = kit::Node(plate, "Caption", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {115, 0}, {230, 70});
  auto* capText = kit::AddText(cap, caption, 38, kit::kCream, platform::TextAlign::Left, 2);
  capText->wrap = false;
  // A long translation shrinks from size 38 down to 22 instead of wrapping onto a second line.
  capText->bestFit = true;
  capText->minSize = 22;
  capText->maxSize = 38;
  GameObject* count = kit::Node(plate, "Count", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {350, 0}, {140, 80});
  row.count = kit::AddText(count, "0", 50, platform::Color::White(), platform::TextAlign::Left, 3);
  row.count->wrap = false;
  GameObject* coin = kit::Node(plate, "Coin", {1, 0.5f}, {-190, 0}, {76, 76});
  kit::AddImage(coin, art.Get("icon_coin"));
  row.coin = coin->AddComponent<RewardCoinImg>();
  GameObject* plus = kit::Node(plate, "Reward", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, 0}, {130, 80});
  auto* plusText = kit::AddText(plus, "", 50, kit::kGold, platform::TextAlign::Right, 3);
  plusText->wrap = false;
  row.coins = plus->AddComponent<FinishScreenRewardCoinsCountText>();
  row.coins->text = MakeHandle(plusText);
  return row;
}

}  // namespace

// Creates the whole window under layer, wires its parts into a FinishScreen and returns it
// switched off; Show switches it on. Texts that depend on the win stay empty or hold a placeholder
// until Show and showSequence fill them.
FinishScreen* BuildFinishScreen(const UiArt& art, GameObject* layer) {
  GameObject* s = kit::Fill(layer, "FinishScreen");
  auto* dim = kit::MakeDimmer(s);
  kit::Window w = kit::MakeWindow(art, s, "Window", {960, 800}, LocalizationManager::GetLoca("key_finishscreen_title"));
  GameObject* body = w.body;
  GameObject* descr = kit::Node(body, "Descr", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 70});
  auto* descrText = kit::AddText(descr, "", 46, kit::kInk);
  descrText->wrap = false;
  descrText->bestFit = true;
  descrText->minSize = 24;
  descrText->maxSize = 46;
  // Stars flanking the description.
  for (int i = 0; i < 3; ++i) {
    // The middle star is larger and sits higher: i = 0 gives x = -90, y = -150, size 76; i = 1
    // gives x = 0, y = -136, size 96; i = 2 mirrors the first at x = 90.
    GameObject* st = kit::Node(body, "Star" + std::to_string(i), {0.5f, 1}, {-90.f + 90.f * i, -150.f + (i == 1 ? 14 : 0)},
                               {i == 1 ? 96.f : 76.f, i == 1 ? 96.f : 76.f});
    kit::AddImage(st, art.Get("icon_star"));
  }
  Row stars = MakeRow(art, body, "StarsRow", -240, "icon_star", LocalizationManager::GetLoca("key_finishscreen_stars"));
  Row timer = MakeRow(art, body, "TimerRow", -365, "icon_clock", LocalizationManager::GetLoca("key_finishscreen_time"));

  auto* dbl = kit::MakeButton(art, body, "DoubleRewardBtn", "green",
                              LocalizationManager::GetLoca("key_finishscreen_double_btn"), {0.5f, 0}, {-190, 70},
                              {400, 120}, "icon_play");
  GameObject* dblCount = kit::Node(dbl->gameObject(), "Reward", {0.5f, 1}, {40, 26}, {200, 56});
  kit::AddSliced(dblCount, art.Get("panel_dark"));
  GameObject* dblCountTxt = kit::Node(dblCount, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 0}, {-40, 0});
  auto* dblText = kit::AddText(dblCountTxt, "", 36, kit::kGold, platform::TextAlign::Center, 2);
  dblText->wrap = false;
  GameObject* dblCoin = kit::Node(dblCount, "Coin", {0, 0.5f}, {10, 0}, {48, 48});
  kit::AddImage(dblCoin, art.Get("icon_coin"));
  // This small coin on the button's price plate is the one doubleSteps launches the flight from.
  auto* dblCoinImg = dblCoin->AddComponent<RewardCoinImg>();
  auto* close = kit::MakeButton(art, body, "CloseBtn", "blue", LocalizationManager::GetLoca("key_finishscreen_close_btn"),
                                {0.5f, 0}, {230, 70}, {340, 120});

  auto* screen = s->AddComponent<FinishScreen>();
  screen->backgroundFaderImg = MakeHandle(dim);
  screen->windowRt = MakeHandle(w.root->GetComponent<platform::RectTransform>());
  screen->descrText = MakeHandle(descrText);
  screen->starsCountText = MakeHandle(stars.count);
  screen->timerCountText = MakeHandle(timer.count);
  screen->starsRewardCoinsText = MakeHandle(stars.coins);
  screen->timerRewardCoinsText = MakeHandle(timer.coins);
  screen->starCoinsImgTr = MakeHandle(stars.coin);
  screen->timerCoinsImgTr = MakeHandle(timer.coin);
  screen->doubleCoinsImg = MakeHandle(dblCoinImg);
  screen->doubleRewardBtn = MakeHandle(dbl);
  screen->doubleRewardCountText = MakeHandle(dblText);
  screen->closeBtn = MakeHandle(close);
  screen->timerRow = MakeHandle(timer.root);
  // Switched off only after the parts are wired, so the window stays hidden until the first Show.
  s->SetActive(false);
  return screen;
}

}  // namespace korvix::ui

/*
 * Trades a watched advert for coins and plays the flight of those coins to the coins panel. A
 * press on the get button starts one task, which locks the buttons, awaits the advert's answer,
 * credits the coins and then awaits the flight. The copies in flight are kept in mFlying, so that
 * either the task or Hide can destroy them.
 */
#include "screens/FreeCoinsScreen.h"

#include <fmt/format.h>

#include <memory>

#include "content/InternetChecker.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "platform/ui/RectTransform.h"
#include "screens/UIManager.h"
#include "shop/NivraAdManager.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using platform::Log;

void FreeCoinsScreen::OnCreate() {
  isPopup = true;
  if (getbtn) getbtn->onClick.Add(this, [this] { OnGetBtn(); });
  if (closebtn) closebtn->onClick.Add(this, [this] { Hide(); });
  if (coinIcon) coinIcon->SetActive(false);
  if (!backButton) backButton = closebtn;
}

void FreeCoinsScreen::OnDestroyHook() {
  mAdRequest.Abandon();
  if (getbtn) getbtn->onClick.Remove(this);
  if (closebtn) closebtn->onClick.Remove(this);
}

void FreeCoinsScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(countText);
  m.Remap(getbtn);
  m.Remap(closebtn);
  m.Remap(coinIcon);
}

void FreeCoinsScreen::Show(std::function<void()> onStartHide) {
  Log::Info("FreeCoinScreenShow");
  // Readiness is read once per showing; freeCoinsTask asks again at the press, since the advert
  // may be gone by then.
  if (getbtn) getbtn->gameObject()->SetActive(Nivra::AdManager::Instance().IsAdReady(kAdName));
  mOnHideCallback = std::move(onStartHide);
  if (countText) countText->SetText(fmt::format("+{}", GGD::CoinsForReward()));
  EnableBtns(true);
  // The advert needs the network: locked while it is missing, for as long as the screen shows.
  InternetChecker::RegisterButton(getbtn.Get());
  showScreen(nullptr, kDefaultFade);
}

void FreeCoinsScreen::EnableBtns(bool enable) {
  Log::Info("FreeCoinScreenEnableBtns");
  if (getbtn) getbtn->interactable = enable;
  if (closebtn) closebtn->interactable = enable;
}

void FreeCoinsScreen::OnGetBtn() {
  if (Busy()) return;
  StartTask(freeCoinsTask(), "freeCoins");
}

platform::Task FreeCoinsScreen::freeCoinsTask() {
  EnableBtns(false);
  if (!ads::AdsManager::AdIsReady(ads::PlacementId::add_coins)) {
    EnableBtns(true);
    co_return;
  }
  // Read once, before the advert: the amount handed to ShowAd is the amount credited after it.
  const int32_t coins = GGD::CoinsForReward();
  platform::Signal<ads::AdShowResTypes> answered;
  mAdRequest = ads::AdsManager::ShowAd(ads::PlacementId::add_coins, answered.Callback(), coins);
  auto answerWait = answered.WithinRealtime(ads::AdsManager::ResultTimeoutSecs + 1.0);
  const std::optional<ads::AdShowResTypes> result = co_await answerWait;
  mAdRequest.Abandon();
  // An empty result means that no answer came within the manager's time-out plus one second; it is
  // treated like a failed advert.
  if (!result || !ads::IsSuccess(*result)) {
    EnableBtns(true);
    co_return;
  }
  // Credited and saved now; the flight below only shows it.
  GGD::IncreaseCoins(coins, "free_coins_screen");
  GGD::SaveImportant();
  Log::Info("IncreaseAnim");
  AudioManager::OpenAudio(AudioType::GET_COIN);
  platform::Signal<> arrived;
  flyCoins(arrived.Callback());
  auto flightWait = arrived.WithinRealtime(kFlightWaitLimit);
  co_await flightWait;
  for (auto& h : mFlying)
    if (h && h->world()) h->world()->Destroy(h.Get());
  mFlying.clear();
  if (coinIcon) coinIcon->SetActive(false);
  EnableBtns(true);
}

void FreeCoinsScreen::flyCoins(std::function<void()> arrived) {
  CoinsPanel* panel = UIManager::GetCoinsPanel();
  platform::GameObject* target = panel ? panel->IconGO() : nullptr;
  // Without an icon or a visible target there is no flight to play. arrived must still run, or the
  // task would sit out the full three-second limit.
  if (!coinIcon || !target || !target->ActiveInHierarchy()) {
    arrived();
    return;
  }
  coinIcon->SetActive(true);
  const platform::Vec3 from = coinIcon->Position();
  const platform::Vec3 to = target->Position();
  auto& tw = app().tweens();
  // The six coins share this counter, and the one that takes it from 1 to 0 reports the arrival.
  auto left = std::make_shared<int>(kFlyingCoins);
  platform::GameObject* layer = panel->gameObject()->Parent() ? panel->gameObject()->Parent() : panel->gameObject();
  for (int i = 0; i < kFlyingCoins; ++i) {
    platform::GameObject* c = coinIcon->world()->Instantiate(*coinIcon, layer);
    c->SetPosition(from);
    mFlying.push_back(platform::MakeHandle(c));
    // Fans the midpoints out evenly: coin 0 gets (0 - 2.5) * 60 = -150 and coin 5 gets +150. With
    // its delay of 0.3 s the last coin lands after about 1 s, well within the wait's limit.
    const float side = (static_cast<float>(i) - (kFlyingCoins - 1) * 0.5f) * 60.f;
    const platform::Vec3 mid{(from.x + to.x) * 0.5f + side, std::max(from.y, to.y) + 80.f, 0};
    auto t = tw.MovePath(c, {mid, to}, kFlightSeconds).SetDelay(0.06f * static_cast<float>(i)).SetEase(platform::Ease::InQuad).SetUpdate(true).SetLink(c);
    t.OnComplete([left, arrived, ch = platform::MakeHandle(c)] {
      if (ch) ch->SetActive(false);
      if (--*left == 0) arrived();
    });
  }
  coinIcon->SetActive(false);
}

void FreeCoinsScreen::Hide() {
  // Stopping the task skips the clean-up at its end, so the copies still in flight are destroyed
  // here instead.
  mAdRequest.Abandon();
  StopTask("freeCoins");
  for (auto& h : mFlying)
    if (h && h->world()) h->world()->Destroy(h.Get());
  mFlying.clear();
  InternetChecker::UnregisterButton(getbtn.Get());
  EnableBtns(false);
  hideScreen(nullptr);
  if (mOnHideCallback) mOnHideCallback();
}

}  // namespace korvix::ui

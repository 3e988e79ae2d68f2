/*
 * Sells packs of lives and hints for their price or for a watched advert. A LifeHintsShopElement
 * looks up its catalogue item and turns clicks into events that carry the item; LifeRefillScreen
 * receives them, buys or runs the advert, and tells its opener through the state callback. Reinit
 * redraws the panels and texts from mCurPanelType and the global counts; Show, the tabs and a full
 * life count call it. An element sells nothing until its Init has found an item.
 */
#include "screens/LifeRefillScreen.h"

#include <fmt/format.h>

#include "content/InternetChecker.h"
#include "content/Localization.h"
#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "screens/CurrencyPanels.h"
#include "shop/NivraAdManager.h"
#include "shop/ShopManager.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;
using platform::Log;

// --- Shop element -------------------------------------------------------------------------------

void LifeHintsShopElement::Init() {
  // Cleared first, so that a repeated call whose item is gone from the catalogue disables the
  // element instead of selling the old item.
  mItemData = nullptr;
  std::shared_ptr<IPurchaseItemsConfig> cfg = GGD::PurchaseItemsCfg();
  if (!cfg) cfg = PurchaseItemsConfig::Load();  // the store came up without its catalogue
  if (cfg) {
    for (auto& it : cfg->GetLocalItems())
      if (it && it->ID() == ItemID) {
        mItemData = it;
        break;
      }
  }
  if (!mItemData) {
    // A layout that names an item the catalogue lacks: the element sells nothing.
    Log::Warn("[LifeHintsShopElement] no catalogue item " + std::to_string(ItemID) + "; the element is disabled");
    if (amountText) amountText->SetText("");
    if (priceText) priceText->SetText("");
    if (adBtn) adBtn->gameObject()->SetActive(false);
    if (buyBtn) buyBtn->interactable = false;
    // Returns before the click handlers below are attached; OnBuyClick and OnAdClick check the
    // item as well.
    return;
  }
  if (amountText) amountText->SetText(fmt::format("+{}", mItemData->Amount()));
  if (priceText) priceText->SetText(std::to_string(mItemData->Price()));
  if (adBtn) {
    auto& shell = Nivra::AdManager::Instance();
    // Both adverts have to be ready, whichever kind of pack this is: with the life advert ready
    // and the hint advert not, a life pack hides its button too.
    const bool ready = shell.IsAdReady(kLifeAdName) && shell.IsAdReady(kHintAdName);
    adBtn->gameObject()->SetActive(ready);
    adBtn->onClick.Add(this, [this] { OnAdClick(); });
  }
  if (buyBtn) buyBtn->onClick.Add(this, [this] { OnBuyClick(); });
  // Applies a state that was asked for before the item was known.
  EnableElement(mEnabled);
}

void LifeHintsShopElement::EnableElement(bool enable) {
  // The wish is stored even without an item, but the buttons need both. EnableElement(true) before
  // Init therefore leaves them locked until Init finds the item and calls again.
  mEnabled = enable;
  const bool sells = mItemData != nullptr;
  if (buyBtn) buyBtn->interactable = enable && sells;
  if (adBtn) adBtn->interactable = enable && sells;
}

void LifeHintsShopElement::OnBuyClick() {
  if (!mItemData) return;
  OnBuyClickedEvent.Invoke(mItemData);
}

void LifeHintsShopElement::OnAdClick() {
  if (!mItemData) return;
  OnAdClickedEvent.Invoke(mItemData);
}

void LifeHintsShopElement::OnDestroy() {
  if (adBtn) adBtn->onClick.Remove(this);
  if (buyBtn) buyBtn->onClick.Remove(this);
}

void LifeHintsShopElement::RemapReferences(const platform::CloneMap& m) {
  m.Remap(amountText);
  m.Remap(priceText);
  m.Remap(adBtn);
  m.Remap(buyBtn);
}

// --- Refill screen ------------------------------------------------------------------------------

void LifeRefillScreen::OnCreate() {
  isPopup = true;
  if (closeBtn) closeBtn->onClick.Add(this, [this] { OnCloseBtn(); });
  if (lifesPanelToggleBtn) lifesPanelToggleBtn->onClick.Add(this, [this] {
      mCurPanelType = PanelTypes::Lifes;
      Reinit();
    });
  if (hintsPanelToggleBtn) hintsPanelToggleBtn->onClick.Add(this, [this] {
      mCurPanelType = PanelTypes::Hints;
      Reinit();
    });
  if (!backButton) backButton = closeBtn;
}

void LifeRefillScreen::OnDestroyHook() {
  mAdRequest.Abandon();
  unsubscribe();
  // Reinit adds this handler and, unlike the two life events, it stays on while the screen is
  // disabled. It captures the screen, and the global event can outlive it, so it has to come off
  // here.
  GGD::OnBoosterHintCountChangedEvent.Remove(this);
  for (auto& e : elements)
    if (e) {
      e->OnAdClickedEvent.Remove(this);
      e->OnBuyClickedEvent.Remove(this);
    }
  for (auto* b : {&closeBtn, &lifesPanelToggleBtn, &hintsPanelToggleBtn})
    if (*b) (*b)->onClick.Remove(this);
}

void LifeRefillScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(timerText);
  m.Remap(hintCountText);
  m.Remap(closeBtn);
  m.Remap(lifesPanelToggleBtn);
  m.Remap(hintsPanelToggleBtn);
  m.Remap(lifesPanel);
  m.Remap(hintsPanel);
  m.Remap(lifesTabMark);
  m.Remap(hintsTabMark);
  for (auto& e : elements) m.Remap(e);
}

void LifeRefillScreen::Show(PanelTypes showType, std::function<void(States)> onStateCallback,
                            std::function<void()> startHideCallback, std::function<void()> hideCallback,
                            bool showByHint) {
  mBtnClickCallback = std::move(onStateCallback);
  mStartHideCallback = std::move(startHideCallback);
  mHideCallback = std::move(hideCallback);
  mCurPanelType = showType;
  // Lifts the lock that Hide left on the buttons at the last closing.
  EnableBtns(true);
  Reinit();
  mLastPanelType = mCurPanelType;
  // The packs' advert buttons need the network: locked while it is missing, while the shop shows.
  for (auto& e : elements)
    if (e) InternetChecker::RegisterButton(e->adBtn.Get());
  showScreen(nullptr, showByHint ? kHintFade : kDefaultFade);
}

void LifeRefillScreen::Reinit() {
  // PanelTypes::None matches neither branch: the panels stay as they were, and the lives tab gets
  // the mark.
  if (mCurPanelType == PanelTypes::Hints) {
    if (lifesPanel) lifesPanel->SetActive(false);
    if (hintsPanel) hintsPanel->SetActive(true);
  } else if (mCurPanelType == PanelTypes::Lifes) {
    if (lifesPanel) lifesPanel->SetActive(true);
    if (hintsPanel) hintsPanel->SetActive(false);
  }
  if (lifesTabMark) lifesTabMark->SetActive(mCurPanelType != PanelTypes::Hints);
  if (hintsTabMark) hintsTabMark->SetActive(mCurPanelType == PanelTypes::Hints);
  mLastPanelType = mCurPanelType;
  // Full lives show the count; below the maximum the countdown handler fills the text. That
  // handler calls Reinit back at the maximum, while this branch calls it below the maximum, so the
  // two do not loop as long as the count holds still between the checks.
  if (timerText) {
    timerText->gameObject()->SetActive(true);
    if (GGD::LifeCount() >= GGD::LifeCountMax)
      timerText->SetText(
          FormatLoca(LocalizationManager::GetLoca("key_liferefillscreen_hintcount"), {std::to_string(GGD::LifeCount())}));
    else
      OnNextLifeSecsChanged(GGD::NextLifeCountSecs());
  }
  for (auto& e : elements) {
    if (!e) continue;
    e->OnAdClickedEvent.Add(this, [this](LocalItemPtr item) { OnAdBtnClick(std::move(item)); });
    e->OnBuyClickedEvent.Add(this, [this](LocalItemPtr item) { OnBuyBtnClick(std::move(item)); });
  }
  GGD::OnBoosterHintCountChangedEvent.Add(this, [this](int32_t c) { OnHintCountChanged(c); });
  OnHintCountChanged(GGD::BoosterHintCount());
}

void LifeRefillScreen::OnHintCountChanged(int32_t count) {
  if (hintCountText)
    hintCountText->SetText(
        FormatLoca(LocalizationManager::GetLoca("key_liferefillscreen_hintcount"), {std::to_string(count)}));
}

void LifeRefillScreen::OnEnable() {
  GGD::OnNextLifeSecsChanged.Add(this, [this](double s) { OnNextLifeSecsChanged(s); });
  GGD::OnLifeCountChangedEvent.Add(this, [this](int32_t c) { OnLifeCountChanged(c); });
  // Fills the countdown now, so that no old text stands until the next tick.
  OnNextLifeSecsChanged(GGD::NextLifeCountSecs());
}

void LifeRefillScreen::OnDisable() {
  unsubscribe();
  BaseScreen::OnDisable();
}

void LifeRefillScreen::unsubscribe() {
  GGD::OnNextLifeSecsChanged.Remove(this);
  GGD::OnLifeCountChangedEvent.Remove(this);
}

void LifeRefillScreen::OnNextLifeSecsChanged(double secs) {
  if (GGD::LifeCount() >= GGD::LifeCountMax) {
    Reinit();
    return;
  }
  if (timerText)
    timerText->SetText(
        FormatLoca(LocalizationManager::GetLoca("key_liferefilltimer_title"), {LifePanel::FormatCountdown(secs)}));
}

void LifeRefillScreen::OnLifeCountChanged(int32_t count) {
  // Below the maximum there is nothing to redraw, as the text there shows a time and not the
  // count.
  if (count >= GGD::LifeCountMax) Reinit();
}

void LifeRefillScreen::EnableBtns(bool enable) {
  if (closeBtn) closeBtn->interactable = enable;
  // Kept apart from Close so that adTask can lock the packs and tabs alone.
  enableElements(enable);
}

void LifeRefillScreen::enableElements(bool enable) {
  for (auto& e : elements)
    if (e) e->EnableElement(enable);
  if (lifesPanelToggleBtn) lifesPanelToggleBtn->interactable = enable;
  if (hintsPanelToggleBtn) hintsPanelToggleBtn->interactable = enable;
}

void LifeRefillScreen::report(States s) {
  if (mBtnClickCallback) mBtnClickCallback(s);
}

void LifeRefillScreen::OnCloseBtn() {
  // The opener hears of the press first, then gets the start-hide callback from Hide, and the hide
  // callback once the screen has hidden.
  report(States::Close);
  mLastPanelType = PanelTypes::None;
  Hide();
}

void LifeRefillScreen::Hide() {
  // An advert still running is let go: its answer, whenever it comes, grants nothing here.
  if (mAdRequest.Pending()) Log::Info("[LifeRefillScreen] closed while an advert ran; its answer is dropped");
  mAdRequest.Abandon();
  // A stopped task never reaches its own unlock, and the lock below then holds until Show enables
  // the buttons again.
  StopTask("adTask");
  for (auto& e : elements)
    if (e) InternetChecker::UnregisterButton(e->adBtn.Get());
  EnableBtns(false);
  if (mStartHideCallback) mStartHideCallback();
  // A local copy, so that the closure needs neither this screen nor the member, which a new Show
  // could replace before the hiding ends.
  auto hidden = mHideCallback;
  hideScreen([hidden] {
    if (hidden) hidden();
  });
}

namespace {
// The purchase statistics, sent once the pack is the player's (bought or watched for).
void reportPurchase(const LocalItemPtr& item) {
  // The item must not be null, and a type other than Life counts as a tip.
  if (item->ProductType() == PurchaseLocalProductTypes::Life) TJ::inst().self_life(item->Amount());
  else TJ::inst().self_tip(item->Amount());
}
}  // namespace

void LifeRefillScreen::OnBuyBtnClick(LocalItemPtr item) {
  if (!item) return;
  EnableBtns(false);
  if (ShopManager::BuyLocalItem(item)) {
    reportPurchase(item);
    // A hint pack sends no state; the opener hears of lives alone.
    if (item->ProductType() == PurchaseLocalProductTypes::Life) report(States::AddLifesSuccess);
    Log::Info(kBuyLog);
    AudioManager::OpenAudio(AudioType::BUY_BTN);
  }
  // Reached after a failed purchase too, which is neither reported nor logged here.
  EnableBtns(true);
}

void LifeRefillScreen::OnAdBtnClick(LocalItemPtr item) {
  // A press is dropped while an earlier request is pending, so mAdRequest is not overwritten in
  // mid-advert.
  if (!item || mAdRequest.Pending()) return;
  const ads::PlacementId placement =
      item->ProductType() == PurchaseLocalProductTypes::Life ? ads::PlacementId::add_life : ads::PlacementId::hint;
  if (!ads::AdsManager::AdIsReady(placement)) return;
  StartTask(adTask(std::move(item), placement), "adTask");
}

platform::Task LifeRefillScreen::adTask(LocalItemPtr item, ads::PlacementId placement) {
  // The packs wait for the advert; Close stays live.
  enableElements(false);
  platform::Signal<ads::AdShowResTypes> answered;
  mAdRequest = ads::AdsManager::ShowAd(placement, answered.Callback(), -1);
  // The ads manager answers within its time-out; past it (and a little), silence is NotReady.
  auto answerWait = answered.WithinRealtime(ads::AdsManager::ResultTimeoutSecs + 1.0);
  const std::optional<ads::AdShowResTypes> result = co_await answerWait;
  // After a time-out the request may still be open; letting it go keeps a late answer from
  // reaching a wait that is over.
  mAdRequest.Abandon();
  // Unlocked before the result is judged, so a failed advert leaves the packs usable.
  enableElements(true);
  if (!result || !ads::IsSuccess(*result)) co_return;
  const int32_t amount = item->Amount();
  reportPurchase(item);
  if (item->ProductType() == PurchaseLocalProductTypes::Hint) {
    GGD::IncreaseBoosterHint(amount);
    GGD::SaveImportant();
  } else {
    // Credited and saved before the report, so an opener that reacts at once finds the new lives
    // in place.
    GGD::IncreaseLifeCount(amount);
    GGD::SaveImportant();
    report(States::AddLifesSuccess);
  }
  Log::Info(fmt::format("[LifeRefillScreen] advert watched: +{} {}", amount,
                        item->ProductType() == PurchaseLocalProductTypes::Hint ? "hints" : "lives"));
}

}  // namespace korvix::ui

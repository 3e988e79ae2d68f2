/*
 * Sells items for coins or through an app store and credits the player's counters. A coin purchase
 * runs to its end within the call: validate, take the coins, credit, save. A store purchase is
 * checked up front, then carried by a coroutine that waits for the store and for the caller's
 * presentation before it credits and reports. The coroutine and the callbacks share one purchase
 * record, which the coroutine owns and the callbacks it hands out only observe.
 */
#include "shop/ShopManager.h"

#include <fmt/format.h>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

using platform::Log;

platform::Handle<ShopManager> ShopManager::s_instance;
std::function<void()> ShopManager::s_freeCoinsScreenShow;
std::shared_ptr<IAppStore> ShopManager::s_appStore;
double ShopManager::StoreTimeoutSecs = 120.0;

namespace {

// Writes the player's counters (coins, lives, hints, next-life date) and commits them.
void SaveCounters() { GlobalGameData::SaveImportant(); }

// Falls back to the Unix epoch when no services exist, so callers get a date in either case.
platform::Ticks NowUtc() {
  if (auto* sv = platform::Services::Get()) return sv->clock().Now();
  return platform::kUnixEpochTicks;
}

}  // namespace

void ShopManager::Awake() {
  // The first live manager keeps the slot; a later one does not replace it.
  if (!s_instance) s_instance = platform::MakeHandle(this);
}

void ShopManager::OnDestroy() {
  // A second manager being destroyed must not clear the slot of the registered one.
  if (s_instance.Raw() == this) s_instance.Reset();
}

void ShopManager::ResetForTests() {
  s_instance.Reset();
  s_freeCoinsScreenShow = nullptr;
  s_appStore.reset();
  StoreTimeoutSecs = 120.0;
}

bool ShopManager::BuyLocalItem(const IPurchaseItemLocal* item) {
  if (!item) {
    Log::Warn("[ShopManager] BuyLocalItem without an item: nothing bought");
    return false;
  }
  // A negative price or amount is refused before any counter is touched; zero is accepted for
  // both.
  if (item->Price() < 0 || item->Amount() < 0) {
    Log::Error(fmt::format("[ShopManager] item {} has price {} and amount {}: not sold", item->ID(), item->Price(),
                           item->Amount()));
    return false;
  }
  const std::string note = fmt::format("{}_X{}", ToString(item->ProductType()), item->Amount());
  // The coins go first: when they cannot be taken, nothing has been credited and there is nothing
  // to undo.
  if (!GlobalGameData::DecreaseCoins(item->Price(), note)) {
    Log::Info(fmt::format("[ShopManager] {} costs {} coins, the player has {}", note, item->Price(),
                          GlobalGameData::CoinsCount()));
    if (s_freeCoinsScreenShow) s_freeCoinsScreenShow();
    return false;
  }
  // Every type other than Life is credited as hints, so a new product type needs its own branch
  // here.
  if (item->ProductType() == PurchaseLocalProductTypes::Life) GlobalGameData::IncreaseLifeCount(item->Amount());
  else GlobalGameData::IncreaseBoosterHint(item->Amount());
  SaveCounters();
  Log::Info(fmt::format("[ShopManager] bought {} for {} coins", note, item->Price()));
  return true;
}

// ---- store purchases --------------------------------------------------------------------------

struct ShopManager::StorePurchase {
  std::shared_ptr<PurchaseStoreItem> item;
  std::function<void(std::function<void()>)> before;
  std::function<void(bool)> complete;
  bool answered = false;   // the store has answered (or the wait for it has ended)
  bool paid = false;
  bool continued = false;  // the caller's presentation is done

  void Finish(bool success) {
    // The callback is moved out before it runs, so it fires at most once, even if it leads back
    // here.
    auto cb = std::move(complete);
    complete = nullptr;
    if (cb) cb(success);
  }
};

// Takes the record by value, so the coroutine frame keeps it alive across every wait.
platform::Task ShopManager::storePurchaseTask(std::shared_ptr<StorePurchase> p) {
  platform::App* app = platform::App::Get();
  // The store may hold its callback for long; a weak reference lets the record go when the task
  // ends, and an answer after that does nothing.
  std::weak_ptr<StorePurchase> weak = p;
  s_appStore->Purchase(p->item->StoreID(), [weak](bool success) {
    auto s = weak.lock();
    if (!s) return;
    if (s->answered) {
      Log::Warn("[ShopManager] a late or repeated store answer was ignored");
      return;
    }
    s->answered = true;
    s->paid = success;
  });
  // Real time is used for the limit: started at 10 s with the default of 120, the wait ends at
  // 130. A store that answers inside Purchase skips the loop altogether.
  const double deadline = app->RealTime() + StoreTimeoutSecs;
  while (!p->answered && app->RealTime() < deadline) co_await platform::NextFrame();
  if (!p->answered) {
    // Closes the purchase to the store, so an answer arriving from now on cannot turn this failure
    // into a payment.
    p->answered = true;
    Log::Warn(fmt::format("[ShopManager] the store did not answer for {} within {} s: the purchase failed",
                          p->item->StoreID(), StoreTimeoutSecs));
  }
  if (!p->paid) {
    p->Finish(false);
    co_return;
  }
  if (p->before) {
    std::weak_ptr<StorePurchase> w2 = p;
    p->before([w2] {
      if (auto s = w2.lock()) s->continued = true;
    });
    // The coins are the player's once paid: a presentation that never ends does not hold them back.
    const double presentationDeadline = app->RealTime() + StoreTimeoutSecs;
    while (!p->continued && app->RealTime() < presentationDeadline) co_await platform::NextFrame();
  }
  // Checked again after the waits, since another purchase of the same item may have credited it
  // meanwhile. In that case no coins are added, but the caller still hears success.
  if (!p->item->IsPurchased()) {
    p->item->MarkPurchased();
    GlobalGameData::IncreaseCoins(p->item->RewardCoins(), "inapp_purchase");
    SaveCounters();
    Log::Info(fmt::format("[ShopManager] store item {} bought: +{} coins", p->item->ID(), p->item->RewardCoins()));
  }
  // Runs after crediting and saving, so the callback sees the new coin count.
  p->Finish(true);
}

void ShopManager::BuyStoreItem(const std::shared_ptr<PurchaseStoreItem>& item,
                               std::function<void(std::function<void()>)> beforeRewardAction,
                               std::function<void(bool)> complete) {
  // Holds `complete` by reference, so it may be used only until the callback is moved into the
  // record below.
  auto fail = [&complete](const std::string& why) {
    Log::Info("[ShopManager] store purchase failed: " + why);
    if (complete) complete(false);
  };
  if (!item) return fail("no item");
  if (item->IsPurchased()) return fail(fmt::format("item {} is already bought", item->ID()));
  // An offer is tested only here; one that ends while the store is working is still credited.
  if (item->Type() == PurchaseStoreProductTypes::Offer && !item->IsOfferActive(NowUtc()))
    return fail(fmt::format("the offer {} has ended", item->ID()));
  if (!s_appStore) return fail("no app store is connected");
  platform::App* app = platform::App::Get();
  if (!app) return fail("no running game");
  auto p = std::make_shared<StorePurchase>();
  p->item = item;
  p->before = std::move(beforeRewardAction);
  p->complete = std::move(complete);
  // Owned by the App rather than by the manager: a paid purchase must not die with a scene.
  app->StartTask(storePurchaseTask(p), "store_purchase");
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"ShopManager", &korvix::ShopManager::ResetForTests};
}  // namespace

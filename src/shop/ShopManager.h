#pragma once
// Carries out purchases of the catalogue. A local item (hints or lives) is paid with coins and
// credited at once; the player's counters are saved right after, so a purchase is never lost
// to a crash. Not enough coins changes nothing and opens the free coins screen.
//
// A store item goes through an app store. No store is connected on the desktop, so such a
// purchase fails at once; a platform that has one installs it with SetAppStore. The store's
// answer is awaited for at most StoreTimeoutSecs of real time (silence is a failure), a second
// answer is ignored, and the coins are credited exactly once, after the caller's
// presentation has finished.
#include <functional>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "shop/PurchaseItems.h"

namespace korvix {

// A connection to an app store's purchase step.
class IAppStore {
 public:
  virtual ~IAppStore() = default;
  // Buys the product; done(true) once it is paid, done(false) when it failed or was cancelled.
  virtual void Purchase(const std::string& storeId, std::function<void(bool success)> done) = 0;
};

class ShopManager : public platform::ComponentT<ShopManager> {
 public:
  // Seconds of real time a store purchase may take before it counts as failed.
  static double StoreTimeoutSecs;

  static ShopManager* instance() { return s_instance.Get(); }

  // Pays the item with coins and credits it; false when it is not paid (then nothing changed).
  static bool BuyLocalItem(const IPurchaseItemLocal* item);
  static bool BuyLocalItem(const std::shared_ptr<const IPurchaseItemLocal>& item) { return BuyLocalItem(item.get()); }

  // Buys a store item. On success, beforeRewardAction (optional) receives a continuation that
  // the caller calls once its pre-credit presentation is done; then the coins are credited and
  // complete(true) runs. Every failure calls complete(false) (possibly before this returns).
  static void BuyStoreItem(const std::shared_ptr<PurchaseStoreItem>& item,
                           std::function<void(std::function<void()> continuation)> beforeRewardAction,
                           std::function<void(bool success)> complete);

  // What opens the free coins screen when coins run short (set by the screens).
  static void SetFreeCoinsScreenOpener(std::function<void()> open) { s_freeCoinsScreenShow = std::move(open); }
  // The app store in use (nullptr: none connected, every store purchase fails).
  static void SetAppStore(std::shared_ptr<IAppStore> store) { s_appStore = std::move(store); }

  static void ResetForTests();

  void Awake() override;
  void OnDestroy() override;

 private:
  struct StorePurchase;
  static platform::Task storePurchaseTask(std::shared_ptr<StorePurchase> p);
  static platform::Handle<ShopManager> s_instance;
  static std::function<void()> s_freeCoinsScreenShow;
  static std::shared_ptr<IAppStore> s_appStore;
};

}  // namespace korvix

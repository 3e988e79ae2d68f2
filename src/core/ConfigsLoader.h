#pragma once
// Where the store gets the purchase catalogue from. The catalogue itself belongs to the shop;
// the shop registers its loader here so the core does not depend on it.
#include <functional>
#include <memory>
#include <vector>

namespace korvix {

// Read-only views of one catalogue entry (declared by the shop, in shop/PurchaseItems.h).
class IPurchaseItemLocal;
class IPurchaseItemStore;

// Base of the purchase catalogue (the shop's PurchaseItemsConfig derives from it).
class IPurchaseItemsConfig {
 public:
  virtual ~IPurchaseItemsConfig() = default;
  // A new list of the local items (coin packs of hints and lives), in file order.
  virtual std::vector<std::shared_ptr<const IPurchaseItemLocal>> GetLocalItems() const = 0;
  // A new list of the store items (coin packs sold by an app store), in file order.
  virtual std::vector<std::shared_ptr<const IPurchaseItemStore>> GetStoreItems() const = 0;
};

class ConfigsLoader {
 public:
  using Loader = std::function<std::shared_ptr<IPurchaseItemsConfig>()>;
  // The catalogue from the registered loader, or null when none is registered.
  static std::shared_ptr<IPurchaseItemsConfig> GetPurchaseItemsConfig();
  static void SetPurchaseItemsLoader(Loader loader);
  static void ResetForTests();
};

}  // namespace korvix

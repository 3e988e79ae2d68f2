#pragma once
// Where the store gets the purchase catalogue from. The catalogue itself belongs to the shop;
// the shop registers its loader here so the core does not depend on it.
#include <functional>
#include <memory>

namespace korvix {

// Base of the purchase catalogue (the shop's PurchaseItemsConfig derives from it).
class IPurchaseItemsConfig {
 public:
  virtual ~IPurchaseItemsConfig() = default;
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

#include "core/ConfigsLoader.h"

namespace korvix {

namespace {
ConfigsLoader::Loader& Current() {
  static ConfigsLoader::Loader loader;
  return loader;
}
}  // namespace

std::shared_ptr<IPurchaseItemsConfig> ConfigsLoader::GetPurchaseItemsConfig() {
  if (auto& loader = Current()) return loader();
  return nullptr;
}

void ConfigsLoader::SetPurchaseItemsLoader(Loader loader) { Current() = std::move(loader); }

void ConfigsLoader::ResetForTests() { Current() = nullptr; }

}  // namespace korvix

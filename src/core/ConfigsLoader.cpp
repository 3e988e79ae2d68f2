/*
 * Keeps one replaceable catalogue loader and calls it anew on every request, so any caching is up
 * to the loader or the caller.
 */
#include "core/ConfigsLoader.h"
#include "platform/StaticState.h"

namespace korvix {

namespace {
// Built on first use, so a loader can be registered even during static initialisation of another
// source file.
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

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"ConfigsLoader", &korvix::ConfigsLoader::ResetForTests};
}  // namespace

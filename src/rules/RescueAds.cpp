/*
 * Translates between the level controller's terms and the ads manager's: a placement name into an
 * id, an advert outcome into a Result. ShowAd resolves the name, then asks whether that advert is
 * ready, and only then shows it. If either check fails, NotReady is answered inside the call, so a
 * caller's callback may run before ShowAd returns.
 */
#include "rules/RescueAds.h"

#include "platform/Log.h"
#include "shop/AdsManager.h"

namespace korvix {

// Compares the name with ToString of each placement id; out stays untouched when nothing matches.
bool AdsManagerLevelAds::PlacementOf(const std::string& name, ads::PlacementId& out) {
  for (int i = 0; i < ads::kPlacementCount; ++i) {
    const auto p = static_cast<ads::PlacementId>(i);
    if (name == ads::ToString(p)) {
      out = p;
      return true;
    }
  }
  return false;
}

ILevelAds::Result AdsManagerLevelAds::FromAdResult(ads::AdShowResTypes r) {
  switch (r) {
    case ads::AdShowResTypes::Watched: return Result::Watched;
    case ads::AdShowResTypes::Clicked: return Result::Clicked;
    case ads::AdShowResTypes::Canceled: return Result::Canceled;
    case ads::AdShowResTypes::NotReady: return Result::NotReady;
  }
  // Reached only by a value outside the four enumerators.
  return Result::NotReady;
}

void AdsManagerLevelAds::ShowAd(const std::string& placement, std::function<void(Result)> callback) {
  ads::PlacementId id{};
  if (!PlacementOf(placement, id)) {
    platform::Log::Warn("[AdsManagerLevelAds] unknown placement " + placement + ": not ready");
    if (callback) callback(Result::NotReady);
    return;
  }
  if (!ads::AdsManager::AdIsReady(id)) {
    if (callback) callback(Result::NotReady);
    return;
  }
  // The level rescues grant time and hints, never coins.
  ads::AdsManager::ShowAd(
      id, [callback](ads::AdShowResTypes r) {
        if (callback) callback(FromAdResult(r));
      },
      -1);
}

AdsManagerLevelAds& AdsManagerLevelAds::Instance() {
  static AdsManagerLevelAds s;
  return s;
}

}  // namespace korvix

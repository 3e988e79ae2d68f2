#pragma once
// The rescues' rewarded adverts through the game's ads manager: the level controller names a
// placement ("add_time", "no_bomb") and gets one answer. The ads manager bounds the wait (its
// result time-out answers NotReady) and drops late or repeated answers, so the controller is
// never left waiting and never rewarded twice by one request.
#include <functional>
#include <string>

#include "rules/LevelHooks.h"
#include "shop/AdTypes.h"

namespace korvix {

class AdsManagerLevelAds : public ILevelAds {
 public:
  void ShowAd(const std::string& placement, std::function<void(Result)> callback) override;

  // The placement of a name the controller uses; nullopt-like false for an unknown name.
  static bool PlacementOf(const std::string& name, ads::PlacementId& out);
  static Result FromAdResult(ads::AdShowResTypes r);

  static AdsManagerLevelAds& Instance();
};

}  // namespace korvix

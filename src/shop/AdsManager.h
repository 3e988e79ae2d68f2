#pragma once
// The single entry point for adverts. Game code names a placement and receives exactly one
// AdShowResTypes. Rewarded placements are shown through the publisher shell under their
// publisher advert name; placements without one answer NotReady at once, so the game goes on.
//
// Every request is bounded: when the publisher has not answered within ResultTimeoutSecs of
// real time the request is answered NotReady, and whatever the publisher says afterwards is
// ignored, as is a second answer. A caller that gives up (its screen closed) abandons the
// request through the returned AdRequest; a result arriving after that is dropped too. A
// failed or unavailable advert never costs the player anything: the manager takes nothing and
// callers grant their reward only on success.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shop/AdTypes.h"

namespace korvix::ads {

class IAdsProvider;

// One outstanding show request. Copies refer to the same request; an empty one refers to none.
class AdRequest {
 public:
  struct State;
  AdRequest() = default;
  explicit AdRequest(std::shared_ptr<State> s) : mState(std::move(s)) {}
  // True until the request has been answered (or abandoned).
  bool Pending() const;
  // The caller no longer wants the result: the callback will not run and the advert is taken
  // off the screen.
  void Abandon() const;

 private:
  std::shared_ptr<State> mState;
};

class AdsManager {
 public:
  static constexpr const char* ADS_VIEWS_COUNT_PLAYER_PREFS = "seekwell_ads_views_count";
  // Real seconds a request waits for the publisher before it counts as NotReady.
  static double ResultTimeoutSecs;
  static constexpr double kDefaultResultTimeoutSecs = 45.0;

  // Placement -> kind of advert.
  static const std::map<PlacementId, AdTypes>& placementsDict();
  // The publisher's advert name of a placement, if it has one.
  static std::optional<std::string> PublisherAdName(PlacementId placement);

  static bool AdIsReady(PlacementId placement);
  // Shows the placement's advert and calls completeShowCallback exactly once (unless the
  // request is abandoned), possibly before returning. coinsReward is what the caller will
  // grant (or -1); it is only informative.
  static AdRequest ShowAd(PlacementId placement, std::function<void(AdShowResTypes)> completeShowCallback,
                          int coinsReward);

  // Ad views counter, read from the preferences on first use and cached.
  static int AdsViewsCount();
  static void SetAdsViewsCount(int value);
  static bool NowShow() { return true; }

  // Slot for a provider other than the publisher shell; the manager does not fill it.
  static IAdsProvider* currentAdsProvider;

  static void ResetForTests();

 private:
  static int adsViewsCount;  // -1 = not read yet
};

}  // namespace korvix::ads

/*
 * Opens the publisher's advert for a placement and turns whatever comes back into at most one call
 * to the caller. ShowAd creates a State shared by the returned AdRequest, the time-out task and
 * the publisher's callback; whichever calls Answer first settles it. A caller that no longer waits
 * uses Abandon, which silences the callback and closes the advert. The manager also keeps a count
 * of advert views, read from the preferences on first use and written back on each change.
 */
#include "shop/AdsManager.h"

#include <fmt/format.h>

#include "content/TJ.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "shop/NivraAdManager.h"

namespace korvix::ads {

using platform::Log;

double AdsManager::ResultTimeoutSecs = AdsManager::kDefaultResultTimeoutSecs;
IAdsProvider* AdsManager::currentAdsProvider = nullptr;
// -1 means not read yet; AdsViewsCount replaces it with the stored value.
int AdsManager::adsViewsCount = -1;

const char* ToString(PlacementId p) {
  switch (p) {
    case PlacementId::banner: return "banner";
    case PlacementId::game_restart: return "game_restart";
    case PlacementId::hint: return "hint";
    case PlacementId::add_time: return "add_time";
    case PlacementId::pause_resume: return "pause_resume";
    case PlacementId::game_next_level: return "game_next_level";
    case PlacementId::game_next_level_before: return "game_next_level_before";
    case PlacementId::start_level_start: return "start_level_start";
    case PlacementId::no_bomb: return "no_bomb";
    case PlacementId::add_life: return "add_life";
    case PlacementId::victory_x3: return "victory_x3";
    case PlacementId::add_coins: return "add_coins";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new placement lacks a name.
  return "unknown";
}

std::optional<PlacementId> PlacementFromName(std::string_view name) {
  // Relies on the enum values running from 0 to kPlacementCount - 1 without gaps: a placement
  // added without raising the count would not be found by name. The match is exact, so "Hint"
  // gives nullopt.
  for (int i = 0; i < kPlacementCount; ++i) {
    const auto p = static_cast<PlacementId>(i);
    if (name == ToString(p)) return p;
  }
  return std::nullopt;
}

const char* ToString(AdTypes t) {
  switch (t) {
    case AdTypes::Rewarded: return "Rewarded";
    case AdTypes::Interstitial: return "Interstitial";
    case AdTypes::Banner: return "Banner";
  }
  return "unknown";
}

const char* ToString(AdShowResTypes r) {
  switch (r) {
    case AdShowResTypes::Watched: return "Watched";
    case AdShowResTypes::Canceled: return "Canceled";
    case AdShowResTypes::Clicked: return "Clicked";
    case AdShowResTypes::NotReady: return "NotReady";
  }
  return "unknown";
}

// ---- one request ------------------------------------------------------------------------------

struct AdRequest::State {
  PlacementId placement = PlacementId::banner;
  std::string adName;  // the publisher's advert, "" when the placement has none
  std::function<void(AdShowResTypes)> callback;
  // The two flags are independent: Abandon sets only abandoned, and a result arriving afterwards
  // still sets answered, so a further one is logged as a repeat.
  bool answered = false;
  bool abandoned = false;

  // The first answer wins; later ones are logged and dropped.
  void Answer(AdShowResTypes result, const char* source) {
    if (answered) {
      Log::Warn(fmt::format("[AdsManager] {}: {} result {} after the request was answered: ignored", ToString(placement),
                            source, ToString(result)));
      return;
    }
    // The request is settled and the callback moved out before the call, so a callback that asks
    // Pending or calls Abandon on this request finds it finished. The explicit null matters
    // because a moved-from std::function has no specified content.
    answered = true;
    auto cb = std::move(callback);
    callback = nullptr;
    if (abandoned) {
      Log::Info(fmt::format("[AdsManager] {}: result {} arrived after the caller gave up: ignored", ToString(placement),
                            ToString(result)));
      return;
    }
    if (cb) cb(result);
  }
};

// A request without a state, as well as one answered or abandoned, is not pending.
bool AdRequest::Pending() const { return mState && !mState->answered && !mState->abandoned; }

namespace {
// Takes an advert nobody waits for any more off the screen.
void CloseAdvert(const std::string& adName) {
  if (!adName.empty()) platform::PublisherBridge::Get().CloseAd(adName);
}
}  // namespace

// Const because it changes the shared State, not the handle, so every copy of the request sees it.
// After an answer it does nothing; before one, clearing the callback also releases what it
// captured.
void AdRequest::Abandon() const {
  if (!mState || mState->answered) return;
  mState->abandoned = true;
  mState->callback = nullptr;
  CloseAdvert(mState->adName);
}

namespace {

// Ends the wait for the publisher: silence counts as NotReady.
platform::Task TimeoutTask(std::shared_ptr<AdRequest::State> state, double seconds) {
  // The state is taken by value, so the coroutine keeps it alive during the wait, even after
  // ShowAd has returned and the caller has dropped the request.
  co_await platform::WaitRealtime(seconds);
  if (!state->answered) {
    Log::Warn(fmt::format("[AdsManager] {}: no answer from the publisher within {} s: NotReady", ToString(state->placement),
                          seconds));
    // Answering comes before closing, so a result provoked by closing the advert finds the request
    // already answered and is dropped. For an abandoned request Answer calls nobody.
    state->Answer(AdShowResTypes::NotReady, "time-out");
    CloseAdvert(state->adName);
  }
}

}  // namespace

// ---- the manager ------------------------------------------------------------------------------

const std::map<PlacementId, AdTypes>& AdsManager::placementsDict() {
  static const std::map<PlacementId, AdTypes> dict = {
      {PlacementId::banner, AdTypes::Banner},
      {PlacementId::game_restart, AdTypes::Interstitial},
      {PlacementId::hint, AdTypes::Rewarded},
      {PlacementId::add_time, AdTypes::Rewarded},
      {PlacementId::pause_resume, AdTypes::Interstitial},
      {PlacementId::game_next_level, AdTypes::Interstitial},
      {PlacementId::game_next_level_before, AdTypes::Interstitial},
      {PlacementId::start_level_start, AdTypes::Interstitial},
      {PlacementId::no_bomb, AdTypes::Rewarded},
      {PlacementId::add_life, AdTypes::Rewarded},
      {PlacementId::victory_x3, AdTypes::Rewarded},
      {PlacementId::add_coins, AdTypes::Rewarded},
  };
  return dict;
}

// The placements named here are exactly those that placementsDict lists as Rewarded; banner and
// interstitial ones get nullopt, which ShowAd answers with NotReady. add_time and no_bomb share
// one advert, so its name does not identify the placement.
std::optional<std::string> AdsManager::PublisherAdName(PlacementId placement) {
  switch (placement) {
    case PlacementId::hint: return "dj_mfzs";
    case PlacementId::add_time:
    case PlacementId::no_bomb: return "fast_mfzs";
    case PlacementId::add_life: return "add_energy_mfzs";
    case PlacementId::victory_x3: return "double_mfzs";
    case PlacementId::add_coins: return "gold_mfzs";
    default: return std::nullopt;
  }
}

// True even for placements without an advert; whether one could be shown is known only from the
// ShowAd result.
bool AdsManager::AdIsReady(PlacementId) { return true; }

// The callback may run before this returns, either because the placement has no advert or because
// the publisher answers at once, so it must not count on the caller having stored the request yet.
// The returned request may be dropped without cancelling anything.
AdRequest AdsManager::ShowAd(PlacementId placement, std::function<void(AdShowResTypes)> completeShowCallback,
                             int coinsReward) {
  Log::Info(std::string("[AdsManager] ShowAd ") + ToString(placement));
  // Statistics of the request itself, whether or not the advert is then watched.
  switch (placement) {
    case PlacementId::add_time: TJ::inst().AddExtraTime(1); break;
    case PlacementId::no_bomb: TJ::inst().AddNobombs(1); break;
    case PlacementId::add_coins: TJ::inst().self_coin(200); break;
    default: break;
  }
  auto state = std::make_shared<AdRequest::State>();
  state->placement = placement;
  state->callback = std::move(completeShowCallback);
  AdRequest request(state);

  const auto name = PublisherAdName(placement);
  if (!name) {
    state->Answer(AdShowResTypes::NotReady, "placement");
    return request;
  }
  // Set before the time-out starts and the advert opens, because Abandon and TimeoutTask close the
  // advert by this name.
  state->adName = *name;
  if (auto* app = platform::App::Get()) {
    app->StartTask(TimeoutTask(state, ResultTimeoutSecs), std::string("ad_timeout_") + ToString(placement));
  } else {
    Log::Warn("[AdsManager] no running game: the advert request has no time-out");
  }
  // The shell may answer at once, later, twice, or never; State sorts that out.
  Nivra::AdManager::Instance().OpenAd(*name, [state](bool completed) {
    // An advert not completed is reported as NotReady, not Canceled; IsSuccess is false for both,
    // so neither earns the reward.
    state->Answer(completed ? AdShowResTypes::Watched : AdShowResTypes::NotReady, "publisher");
  });
  (void)coinsReward;
  return request;
}

int AdsManager::AdsViewsCount() {
  // Reads the preferences once, then serves the cached number. A negative stored value counts as
  // 0, and without services the count is 0 as well.
  if (adsViewsCount < 0) {
    auto* sv = platform::Services::Get();
    adsViewsCount = sv ? sv->prefs().GetInt(ADS_VIEWS_COUNT_PLAYER_PREFS, 0) : 0;
    if (adsViewsCount < 0) adsViewsCount = 0;
  }
  return adsViewsCount;
}

void AdsManager::SetAdsViewsCount(int value) {
  // Clamping keeps negative numbers free for the unread mark: setting -5 stores 0. Without
  // services only the value in memory changes.
  adsViewsCount = value < 0 ? 0 : value;
  if (auto* sv = platform::Services::Get()) {
    sv->prefs().SetInt(ADS_VIEWS_COUNT_PLAYER_PREFS, adsViewsCount);
    sv->prefs().Save();
  }
}

void AdsManager::ResetForTests() {
  ResultTimeoutSecs = kDefaultResultTimeoutSecs;
  currentAdsProvider = nullptr;
  // Makes the next AdsViewsCount read the preferences again; the stored count itself is not
  // cleared.
  adsViewsCount = -1;
}

}  // namespace korvix::ads

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"AdsManager", &korvix::ads::AdsManager::ResetForTests};
}  // namespace

#pragma once
// The shared advert types: the placements (the moments in the game that want an advert), the
// kinds of advert and the result of a show request.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvix::ads {

enum class PlacementId : int32_t {
  banner = 0,
  game_restart = 1,
  hint = 2,
  add_time = 3,
  pause_resume = 4,
  game_next_level = 5,
  game_next_level_before = 6,
  start_level_start = 7,
  no_bomb = 8,
  add_life = 9,
  victory_x3 = 10,
  add_coins = 11,
};
constexpr int kPlacementCount = 12;

enum class AdTypes : int32_t { Rewarded = 0, Interstitial = 1, Banner = 2 };

enum class AdShowResTypes : int32_t { Watched = 0, Canceled = 1, Clicked = 2, NotReady = 3 };

// The placement's name as the game logs it ("add_time"); "unknown" for a value outside the list.
const char* ToString(PlacementId p);
const char* ToString(AdTypes t);
const char* ToString(AdShowResTypes r);

// The placement of a logged name ("add_time" -> add_time); nullopt for any other text.
std::optional<PlacementId> PlacementFromName(std::string_view name);

// Watched and Clicked earn the reward; Canceled and NotReady do not.
constexpr bool IsSuccess(AdShowResTypes r) { return r == AdShowResTypes::Watched || r == AdShowResTypes::Clicked; }

}  // namespace korvix::ads

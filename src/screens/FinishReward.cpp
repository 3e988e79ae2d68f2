/*
 * Pays a won level in two steps, with two shared flags guarding the second. CreditOnWin credits
 * the single reward and opens the win; CreditDoubleExtra then pays the difference to the doubled
 * total, and refuses once it has paid or CloseWin has ended the win. The next win opens both flags
 * afresh.
 */
#include "screens/FinishReward.h"

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/StaticState.h"

namespace korvix::ui {

bool FinishReward::sWinOpen = false;
bool FinishReward::sDoubled = false;

int32_t FinishReward::SingleTotal() {
  const auto& r = GlobalGameData::curRewardData;
  // Added in 64 bits, so two large parts cannot overflow before the clamp to 0..INT32_MAX.
  const int64_t sum = static_cast<int64_t>(r.CoinsForStars) + r.CoinsForTimer;
  return sum < 0 ? 0 : (sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum));
}

int32_t FinishReward::DoubledTotal() { return GlobalGameData::RewardCoinsForDoubleReward(); }

GlobalGameData::RewardData FinishReward::CreditOnWin() {
  const GlobalGameData::RewardData r = GlobalGameData::CalculateRewardData();
  GlobalGameData::GetReward(false);
  // One commit: the coins and the next level together.
  GlobalGameData::SaveDataFinishScreen();
  sWinOpen = true;
  sDoubled = false;
  platform::Log::Info(fmt::format("[FinishReward] level {} won: +{} coins (stars {}, time {}), saved with the next level",
                                  GlobalGameData::Level(), SingleTotal(), r.CoinsForStars, r.CoinsForTimer));
  return r;
}

int32_t FinishReward::CreditDoubleExtra() {
  if (!sWinOpen || sDoubled) {
    platform::Log::Warn("[FinishReward] doubled reward asked for twice or without a win: ignored");
    return 0;
  }
  // Set before paying, so a repeated call stops at the check above.
  sDoubled = true;
  // With 30 single and 90 doubled, 60 is added; a doubled total no larger than the single one adds
  // nothing.
  const int64_t extra = static_cast<int64_t>(DoubledTotal()) - SingleTotal();
  const int32_t add = extra > 0 ? static_cast<int32_t>(extra) : 0;
  if (add > 0) GlobalGameData::IncreaseCoins(add, "level reward doubled");
  GlobalGameData::SaveImportant();
  platform::Log::Info(fmt::format("[FinishReward] doubled: +{} more coins, saved", add));
  return add;
}

void FinishReward::CloseWin() { sWinOpen = false; }

void FinishReward::ResetForTests() {
  sWinOpen = false;
  sDoubled = false;
}

}  // namespace korvix::ui

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"FinishReward", &korvix::ui::FinishReward::ResetForTests};
}  // namespace

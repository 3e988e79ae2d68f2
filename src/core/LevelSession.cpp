/*
 * Holds the state of the level being played as static members and works out what finishing it
 * pays. Changing the level number fetches that level's record from LevelSettings, and the record
 * then decides the level's time and bomb seconds. Stars and timer feed CalculateRewardData, which
 * stores a reward that GetReward later credits to Wallet. That calculation has to run before the
 * level changes, because a new level zeroes the stars.
 */
#include "core/LevelSession.h"

#include <cmath>
#include <limits>

#include "core/ConfigValues.h"
#include "core/StoreSupport.h"
#include "core/Wallet.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

namespace korvix {

using store::SaturatingAdd;

platform::HoldFlag LevelSession::Pause{"level timer and combo"};
LevelSession::GameStates LevelSession::CurrentGameState = LevelSession::GameStates::Other;
LevelSession::RewardData LevelSession::curRewardData;
int32_t LevelSession::bombSecs = 0;
int32_t LevelSession::tutorBombSecs = 0;
int32_t LevelSession::MissClickTimePenalty = 0;
int32_t LevelSession::RewardTimeStandartMode = 0;
int32_t LevelSession::RewardTimeBombMode = 0;
int32_t LevelSession::RewardHintStandartMode = 0;
int32_t LevelSession::RewardHintBombMode = 0;
platform::Event<int32_t> LevelSession::OnLevelChangedEvent;
platform::Event<int32_t> LevelSession::OnStarsScoreChangedEvent;
platform::Event<int32_t> LevelSession::OnTimerUpdateEvent;
LevelDiffPtr LevelSession::levelDifficulty;
int32_t LevelSession::level = 1;
int32_t LevelSession::mStarsScore = 0;
int32_t LevelSession::timer = 0;

namespace {

const platform::StaticState::Registration kReset{"LevelSession", &LevelSession::ResetLevelSession};

// Nearest integer of a single-precision product, halves to the even neighbour.
int32_t RoundToEvenInt(float v) {
  const double d = static_cast<double>(v);
  double r = std::round(d);
  // std::round sends halves away from zero, so exact halves are redone on half the value: 2.5
  // gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d / 2.0);
  // NaN is the one value unequal to itself. It would pass both range checks below and reach the
  // cast, which is undefined for it.
  if (!(r == r)) return 0;
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// A won level never costs coins, and the doubled reward is never below the plain one, whatever
// the configuration says about the coefficients.
int64_t RewardSum(const LevelSession::RewardData& r) {
  // Widened before adding, so two large int32 parts cannot overflow.
  const int64_t sum = static_cast<int64_t>(r.CoinsForStars) + r.CoinsForTimer;
  return sum < 0 ? 0 : sum;
}
int64_t RewardMultiplier() {
  const int32_t k = ConfigValues::FinishRewardMultiplierKoeff();
  return k < 1 ? 1 : k;
}

}  // namespace

void LevelSession::SetLevel(int32_t value) {
  if (value < 1) {
    platform::Log::Warn("[GlobalGameData] level " + std::to_string(value) + " is not a level; using 1");
    value = 1;
  }
  // Setting the current number again keeps the record in place. Above MAX_LEVEL this matters,
  // since a second fetch would draw a different random level.
  if (value == level) return;
  level = value;
  levelDifficulty = LevelSettings::GetLevel(level);
  // A new level starts from no stars; the labels that show them hear of it.
  const bool hadStars = mStarsScore != 0;
  // Record and stars are both updated before either event, so a listener that reads them back sees
  // the new level's state.
  mStarsScore = 0;
  OnLevelChangedEvent.Invoke(level);
  if (hadStars) OnStarsScoreChangedEvent.Invoke(mStarsScore);
}

void LevelSession::LevelIncrease() { SetLevel(SaturatingAdd(level, 1)); }

void LevelSession::SetStarsScore(int32_t value) {
  if (value == mStarsScore) return;
  mStarsScore = value;
  OnStarsScoreChangedEvent.Invoke(mStarsScore);
}

void LevelSession::StarsScoreIncrease(int32_t addValue) { SetStarsScore(SaturatingAdd(mStarsScore, addValue)); }

void LevelSession::SetTimer(int32_t value) {
  if (value == timer) return;
  timer = value < 0 ? 0 : value;
  OnTimerUpdateEvent.Invoke(timer);
}

int32_t LevelSession::LevelTime() {
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  if (!levelDifficulty) return c.GetTimeForMode(ModeTypes::standart);
  const int32_t t = levelDifficulty->GetTime();
  // Only a negative time falls back to the configuration. Zero is returned as it is, because
  // IsInfiniteTimeMode reads it as no limit.
  if (t < 0) return c.GetTimeForMode(levelDifficulty->GetMode());
  return t;
}

int32_t LevelSession::BombSecs() {
  return levelDifficulty && levelDifficulty->GetTutorBomb() ? tutorBombSecs : bombSecs;
}

LevelSession::RewardData LevelSession::CalculateRewardData() {
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  RewardData r;
  // Each part is rounded before they are added: with both coefficients 0.5, 5 stars and 5 seconds
  // give 2 + 2 = 4 coins, not 5.
  r.CoinsForStars = RoundToEvenInt(c.StarsCoeff * static_cast<float>(mStarsScore));
  r.CoinsForTimer = RoundToEvenInt(c.TimeCoeff * static_cast<float>(timer));
  curRewardData = r;
  return r;
}

// Pays from the stored reward and leaves it in place, so each call credits it again.
void LevelSession::GetReward(bool needDouble) {
  int64_t sum = RewardSum(curRewardData);
  if (needDouble) sum *= RewardMultiplier();
  Wallet::IncreaseCoins(SaturatingAdd(0, sum), "level reward");
}

// Same sum as GetReward(true), so the amount shown matches the doubled payout.
int32_t LevelSession::FinishScreenRewardValue() { return SaturatingAdd(0, RewardSum(curRewardData) * RewardMultiplier()); }

int32_t LevelSession::RewardCoinsForLevel() {
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  const int64_t sum = static_cast<int64_t>(RoundToEvenInt(c.StarsCoeff * static_cast<float>(mStarsScore))) +
                      RoundToEvenInt(c.TimeCoeff * static_cast<float>(timer));
  return SaturatingAdd(0, sum);
}

void LevelSession::ResetLevelSession() {
  Pause.Clear("fresh game");
  CurrentGameState = GameStates::Other;
  curRewardData = {};
  // These rules values stay 0 until start-up copies them from the configuration again.
  bombSecs = tutorBombSecs = 0;
  MissClickTimePenalty = 0;
  RewardTimeStandartMode = RewardTimeBombMode = 0;
  RewardHintStandartMode = RewardHintBombMode = 0;
  OnLevelChangedEvent.Clear();
  OnStarsScoreChangedEvent.Clear();
  OnTimerUpdateEvent.Clear();
  levelDifficulty.reset();
  // Assigned directly, since SetLevel would load a level table and raise events during the reset.
  level = 1;
  mStarsScore = 0;
  timer = 0;
}

}  // namespace korvix

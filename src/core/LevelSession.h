#pragma once
// The level in progress: its number and record, stars score, level timer, the pause flag, the
// game state (whether a level is being played), the rules values copied from the configuration
// at start-up, and the reward of the finished level.
//
// Setters raise their event only when the value changes; the timer never goes below 0.
// Changing the level fetches its record and sets the stars score to 0 without an event.
#include <cstdint>
#include <utility>

#include "core/LevelSettings.h"
#include "platform/Event.h"
#include "platform/Holds.h"

namespace korvix {

class LevelSession {
 public:
  enum class GameStates : int32_t { InGame = 0, Other = 1 };
  struct RewardData {
    int32_t CoinsForStars = 0;
    int32_t CoinsForTimer = 0;
  };

  // Holds the level clock and the combo window (the hint refill screen, tutorial lessons);
  // reads true while anyone holds it. Take a hold with Pause.Take("who"), never set it.
  static platform::HoldFlag Pause;
  // InGame from the start of a level to its finish: its progress is worth saving.
  static GameStates CurrentGameState;
  // Reward of the last finished level (CalculateRewardData).
  static RewardData curRewardData;

  // Rules values of the configuration's start parameters (copied by Init).
  static int32_t bombSecs, tutorBombSecs;
  static int32_t MissClickTimePenalty;
  static int32_t RewardTimeStandartMode, RewardTimeBombMode;
  static int32_t RewardHintStandartMode, RewardHintBombMode;

  static platform::Event<int32_t> OnLevelChangedEvent;
  static platform::Event<int32_t> OnStarsScoreChangedEvent;
  static platform::Event<int32_t> OnTimerUpdateEvent;

  // Counted from 1; a value below 1 is taken as 1 (logged).
  static int32_t Level() { return level; }
  static void SetLevel(int32_t value);
  static void LevelIncrease();

  static int32_t StarsScore() { return mStarsScore; }
  static void SetStarsScore(int32_t value);
  static void StarsScoreIncrease(int32_t addValue);
  static void StarsScoreReset() { SetStarsScore(0); }

  // Remaining seconds of the level.
  static int32_t Timer() { return timer; }
  static void SetTimer(int32_t value);

  static const LevelDiffPtr& LevelDifficulty() { return levelDifficulty; }
  // Puts a level record in place without changing the level number (start-up, bots, tests).
  static void SetLevelDifficulty(LevelDiffPtr diff) { levelDifficulty = std::move(diff); }

  // The record's time, or the configuration's time for its mode when the record has none.
  static int32_t LevelTime();
  static bool IsInfiniteTimeMode() { return LevelTime() == 0; }
  static int32_t BombSecs();

  // Coins for stars and for time left, each rounded half to even; stored in curRewardData.
  static RewardData CalculateRewardData();
  // Credits curRewardData, times FinishRewardMultiplierKoeff when doubled.
  static void GetReward(bool needDouble);
  static int32_t FinishScreenRewardValue();
  static int32_t RewardCoinsForDoubleReward() { return FinishScreenRewardValue(); }
  // The reward the live score and timer would give, without storing it.
  static int32_t RewardCoinsForLevel();

  static void ResetLevelSession();

 private:
  static LevelDiffPtr levelDifficulty;
  static int32_t level;
  static int32_t mStarsScore;
  static int32_t timer;
};

}  // namespace korvix

#pragma once
// The one process-wide store of everything the player has and everything the game asks about
// the level in progress. It is a set of parts, each with one job and its own file:
//
//   GameSettings   music, sounds, vibration
//   Wallet         coins and hint boosters
//   LivesClock     lives and the clock that brings them back
//   LevelSession   level and its record, stars, timer, Pause, CurrentGameState, the reward
//   ConfigValues   the loaded configuration and catalogue and the values read from them
//   Cohorts        the user's test group
//   Analytics      the analytics sample and the cold-start level
//   SavedGame      saving and loading the counters and the level in progress
//   StoreStartUp   Init, the session marks and tests, the application version
//
// GlobalGameData gathers their class-level names, so the game reads GlobalGameData::Level(),
// GlobalGameData::Pause, GlobalGameData::OnCoinsCountChangedEvent as one store. Every part
// registers its reset with platform::StaticState.
#include "core/Analytics.h"
#include "core/Cohorts.h"
#include "core/ConfigValues.h"
#include "core/GameSettings.h"
#include "core/LevelSession.h"
#include "core/LivesClock.h"
#include "core/SavedGame.h"
#include "core/StoreStartUp.h"
#include "core/Wallet.h"

namespace korvix {

class GlobalGameData : public GameSettings,
                       public Wallet,
                       public LivesClock,
                       public LevelSession,
                       public ConfigValues,
                       public Cohorts,
                       public Analytics,
                       public SavedGame,
                       public StoreStartUp {
 public:
  GlobalGameData() = delete;

  static constexpr const char* SCENEPATH_NAME_FORMAT = "crimescenes/{0}";
  static constexpr const char* LEVELDIFFS_PATH_NAME = "diffs";
  static constexpr const char* PURCHASECONFIGS_PATH_NAME = "shop";
  static constexpr float MIN_SWIPE_DISTANCE = 15.0f;
};

}  // namespace korvix

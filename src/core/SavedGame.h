#pragma once
// Saving the store's counters and the level in progress to the preferences, and reading them
// back at start-up. The level in progress (stars, timer, scene, mode, difficulty, layout) is
// written only while a level is being played, and resumed only when it was.
#include <cstdint>

#include "core/LevelSession.h"

namespace korvix {

class SavedGame {
 public:
  static constexpr const char* GAME_STATE = "knorvix_seekwell_game_state";  // int (GameStates)
  static constexpr const char* LEVEL = "knorvix_seekwell_level";            // int
  static constexpr const char* STARS = "korvix_seekwell_stars";             // int
  static constexpr const char* TIMER = "korvix_seekwell_timer";             // int
  static constexpr const char* CURGAME_SCENENAME = "korvix_seekwell_curgame_scenename";
  static constexpr const char* CURGAME_MODE = "korvix_seekwell_curgame_mode";
  static constexpr const char* CURGAME_DIFF = "korvix_seekwell_curgame_diff";
  static constexpr const char* CURGAME_LAYOUT = "korvix_seekwell_curgame_layout";
  static constexpr const char* CURGAME_TIME = "korvix_seekwell_curgame_time";  // int, the level's time

  // The largest stored values a player can reach by playing (far beyond any real game: a level
  // a minute for two years, a hundred coins a level); a stored value beyond them, below 0 or
  // not a number is broken and is repaired with a log line when it is read.
  static constexpr int32_t kMaxStoredLevel = 1'000'000;
  static constexpr int32_t kMaxStoredLives = 1'000;
  static constexpr int32_t kMaxStoredCoins = 100'000'000;
  static constexpr int32_t kMaxStoredHints = 100'000;
  static constexpr int32_t kMaxStoredStars = 10'000'000;
  static constexpr int32_t kMaxStoredTimer = 24 * 3600;

  // Whether Play brings back a level in progress: one was saved as being played, and it is not
  // the first level's guided walk (which always starts from its beginning). The level
  // controller still checks every saved piece against the scene before it resumes.
  static bool LevelToResume();
  // Everything, the level in progress included while InGame. Nothing without a level record.
  static void SaveData();
  // Hints, lives, coins and the next-life date. Nothing without a level record.
  static void SaveImportant();
  // As SaveData for a won level: the next level, not started.
  static void SaveDataFinishScreen();
  // The level in progress as it stands (state InGame, whatever CurrentGameState says: a level
  // whose time has just run out is still the player's until they give it up), committed with
  // whatever else has been written since the last save.
  static void SaveLevelInProgress();
  // The level in progress is over (given up, its life taken): written with the counters in
  // one commit, so that it is never resumed once its life is gone.
  static void SaveLevelOver();
  // Marks that no level is in progress, without committing (the next save carries it): a
  // level starting afresh must never be read back with the last one's timer and stars.
  static void WriteNoLevelInProgress();
  // Jumps to a level and forgets the level in progress and the hints (debug panel).
  static void DebugSetNewLevel(int32_t newlevel);
  // Reads the saved counters, and the level in progress onto the level record when there is one.
  static void getSavedData();

 private:
  static void writeCommon();
  static void writeInGame(int32_t levelToWrite, LevelSession::GameStates state);
};

}  // namespace korvix

#include "core/SavedGame.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "core/Analytics.h"
#include "core/ConfigValues.h"
#include "core/LivesClock.h"
#include "core/StoreSupport.h"
#include "core/Wallet.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/StaticState.h"

namespace korvix {

using GameStates = LevelSession::GameStates;
using store::prefs;

namespace {

// The stored values already reported in this run: the start-up reads the counters twice, and a
// broken value is told once.
std::set<std::string> sReported;
void ForgetReported() { sReported.clear(); }
const platform::StaticState::Registration kReset{"SavedGame", &ForgetReported};

void Report(const char* key, const std::string& line) {
  if (sReported.insert(key).second) platform::Log::Warn(line);
}

// A stored counter as the game may find it: what a person typed into the sqlite3 shell, a row
// of another kind, a value no play can reach. Absent reads `def`. A value inside lo..hi is
// taken (a whole number stored as text or float too, with a log line); anything else is
// replaced by `repaired` with one log line, and `repaired` is never more than the player can
// be sure to have had.
int32_t ReadCounter(const char* key, int32_t def, int32_t lo, int32_t hi, int32_t repaired) {
  using Kind = platform::Prefs::Kind;
  const Kind kind = prefs().KindOf(key);
  if (kind == Kind::None) return def;
  std::optional<int64_t> v;
  std::string shown;
  switch (kind) {
    case Kind::Int:
      v = prefs().GetInt(key);
      shown = std::to_string(*v);
      break;
    case Kind::Float: {
      const float f = prefs().GetFloat(key);
      shown = std::to_string(f);
      if (std::isfinite(f) && std::nearbyint(f) == f && std::fabs(f) < 1e15f) v = static_cast<int64_t>(f);
      break;
    }
    case Kind::Text: {
      shown = "'" + prefs().GetString(key) + "'";
      const std::string t = prefs().GetString(key);
      int64_t n = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
      if (!t.empty() && ec == std::errc() && p == t.data() + t.size()) v = n;
      break;
    }
    default: shown = "an unreadable value"; break;
  }
  if (v && *v >= lo && *v <= hi) {
    if (kind != Kind::Int)
      Report(key, "[GlobalGameData] stored " + std::string(key) + " is " + shown + ", not an integer; read as " +
                      std::to_string(*v));
    return static_cast<int32_t>(*v);
  }
  Report(key, "[GlobalGameData] stored " + std::string(key) + " is " + shown + ", outside " + std::to_string(lo) +
                  ".." + std::to_string(hi) + "; repaired to " + std::to_string(repaired));
  return repaired;
}

// The stored level, or when that is broken the level last started (kept for the statistics),
// else 1: a broken level never moves the player past where they were.
int32_t ReadLevel() {
  int32_t witness = prefs().GetInt(Analytics::SAVEDATA_COLDSTART_LEVEL_NUMBER, 1);
  if (witness < 1 || witness > SavedGame::kMaxStoredLevel) witness = 1;
  return ReadCounter(SavedGame::LEVEL, 0, 1, SavedGame::kMaxStoredLevel, witness);
}

}  // namespace

void SavedGame::writeCommon() {
  prefs().SetInt(Wallet::BOOSTER_HINT, Wallet::BoosterHintCount());
  prefs().SetInt(LivesClock::SAVEDATA_LIFE_COUNTER, LivesClock::LifeCount());
  prefs().SetInt(Wallet::SAVEDATA_COINS_COUNTER, Wallet::CoinsCount());
  prefs().SetString(LivesClock::SAVEDATA_LIFE_COUNTER_NEXT_DATE, store::DateText(LivesClock::NextLifeDate()));
  prefs().SetString(LivesClock::SAVEDATA_LIFE_CLOCK_SEEN, store::DateText(LivesClock::LivesNow()));
}

void SavedGame::writeInGame(int32_t levelToWrite, GameStates state) {
  prefs().SetInt(GAME_STATE, static_cast<int32_t>(state));
  prefs().SetInt(LEVEL, levelToWrite);
  writeCommon();
  if (state == GameStates::InGame) {
    prefs().SetInt(STARS, LevelSession::StarsScore());
    prefs().SetInt(TIMER, LevelSession::Timer());
    if (const auto& record = LevelSession::LevelDifficulty()) {
      prefs().SetString(CURGAME_SCENENAME, record->GetSceneName());
      prefs().SetString(CURGAME_MODE, record->GetModeString());
      prefs().SetInt(CURGAME_DIFF, record->GetDiff());
      prefs().SetInt(CURGAME_LAYOUT, record->GetLayout());
      prefs().SetInt(CURGAME_TIME, record->GetTime());
    }
  }
  prefs().Save();
}

void SavedGame::SaveData() {
  if (!LevelSession::LevelDifficulty()) return;
  writeInGame(LevelSession::Level(), LevelSession::CurrentGameState);
}

bool SavedGame::LevelToResume() {
  if (LevelSession::CurrentGameState != GameStates::InGame) return false;
  const auto& record = LevelSession::LevelDifficulty();
  return record && !(ConfigValues::TutorEnabled() && !record->tutorItem.empty());
}

void SavedGame::SaveLevelInProgress() {
  if (!LevelSession::LevelDifficulty()) return;
  writeInGame(LevelSession::Level(), GameStates::InGame);
}

void SavedGame::SaveLevelOver() {
  prefs().SetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
  writeCommon();
  prefs().Save();
}

void SavedGame::WriteNoLevelInProgress() { prefs().SetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other)); }

void SavedGame::SaveImportant() {
  if (!LevelSession::LevelDifficulty()) return;
  writeCommon();
  prefs().Save();
}

void SavedGame::SaveDataFinishScreen() {
  // The next level is stored as not started: the won level's stars, timer and layout must not
  // be resumed as if they belonged to it.
  writeInGame(store::SaturatingAdd(LevelSession::Level(), 1), GameStates::Other);
}

void SavedGame::DebugSetNewLevel(int32_t newlevel) {
  LevelSession::SetLevel(newlevel);
  prefs().SetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
  prefs().SetInt(LEVEL, LevelSession::Level());
  for (const char* key : {STARS, TIMER, CURGAME_SCENENAME, CURGAME_MODE, CURGAME_DIFF, CURGAME_LAYOUT, CURGAME_TIME,
                          Wallet::BOOSTER_HINT})
    prefs().DeleteKey(key);
  prefs().Save();
}

void SavedGame::getSavedData() {
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  if (!prefs().HasKey(GAME_STATE)) {
    // No level was ever saved. The counters may have been saved all the same (the game lost
    // focus on the start screen of the first session): keep what the player earned.
    if (prefs().KindOf(LivesClock::SAVEDATA_LIFE_COUNTER) != platform::Prefs::Kind::None ||
        prefs().KindOf(Wallet::SAVEDATA_COINS_COUNTER) != platform::Prefs::Kind::None) {
      LivesClock::SetLifeCount(
          ReadCounter(LivesClock::SAVEDATA_LIFE_COUNTER, c.ParamsOnStart.GetLifeCount(), 0, kMaxStoredLives, 0));
      Wallet::SetCoinsCount(
          ReadCounter(Wallet::SAVEDATA_COINS_COUNTER, c.ParamsOnStart.GetCoinsOnStart(), 0, kMaxStoredCoins, 0));
      Wallet::SetBoosterHintCount(
          ReadCounter(Wallet::BOOSTER_HINT, c.ParamsOnStart.GethintCount(), 0, kMaxStoredHints, 0));
    }
    return;
  }
  const int32_t state = prefs().GetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
  LevelSession::CurrentGameState =
      state == static_cast<int32_t>(GameStates::InGame) ? GameStates::InGame : GameStates::Other;
  LevelSession::SetLevel(ReadLevel());
  LivesClock::SetLifeCount(
      ReadCounter(LivesClock::SAVEDATA_LIFE_COUNTER, c.ParamsOnStart.GetLifeCount(), 0, kMaxStoredLives, 0));
  Wallet::SetCoinsCount(
      ReadCounter(Wallet::SAVEDATA_COINS_COUNTER, c.ParamsOnStart.GetCoinsOnStart(), 0, kMaxStoredCoins, 0));
  Wallet::SetBoosterHintCount(ReadCounter(Wallet::BOOSTER_HINT, 0, 0, kMaxStoredHints, 0));
  if (LevelSession::CurrentGameState != GameStates::InGame) return;
  LevelSession::SetStarsScore(ReadCounter(STARS, 0, 0, kMaxStoredStars, 0));
  LevelSession::SetTimer(ReadCounter(TIMER, 0, 0, kMaxStoredTimer, 0));
  const auto& record = LevelSession::LevelDifficulty();
  if (!record) return;
  const std::string sceneName = prefs().GetString(CURGAME_SCENENAME, "");
  const std::string modeName = prefs().GetString(CURGAME_MODE, "");
  const int32_t d = prefs().GetInt(CURGAME_DIFF, 1);
  const int32_t l = prefs().GetInt(CURGAME_LAYOUT, 0);
  if (sceneName.empty() || modeName.empty()) return;
  // Onto a copy: the record held is the level table's own, which must keep what the table
  // says (a level started afresh, or replayed, takes it from there).
  auto resumed = std::make_shared<LevelDiff>(*record);
  LevelSession::SetLevelDifficulty(resumed);
  auto& r = *resumed;
  r.scene = r.scene_B = r.scene_C = sceneName;
  r.mode = r.mode_B = r.mode_C = modeName;
  r.diff = r.diff_B = r.diff_C = d;
  r.layout = r.layout_B = r.layout_C = l;
  // A generated level draws its time anew each time it is generated: the one in progress
  // keeps the time it was played with, when that is a time the level could have drawn.
  if (r.lvl > LevelSettings::MAX_LEVEL && prefs().KindOf(CURGAME_TIME) == platform::Prefs::Kind::Int) {
    const int32_t t = prefs().GetInt(CURGAME_TIME, -1);
    if (LevelSettings::GeneratedTimeFits(modeName, t))
      r.time = r.time_B = r.time_C = t;
    else
      Report(CURGAME_TIME, "[GlobalGameData] stored " + std::string(CURGAME_TIME) + " is " + std::to_string(t) +
                               ", not a time level " + std::to_string(r.lvl) + " can have; its own is kept");
  }
}

}  // namespace korvix

#include "core/SavedGame.h"

#include "core/ConfigValues.h"
#include "core/LivesClock.h"
#include "core/StoreSupport.h"
#include "core/Wallet.h"
#include "platform/Prefs.h"

namespace korvix {

using GameStates = LevelSession::GameStates;
using store::prefs;

void SavedGame::writeCommon() {
  prefs().SetInt(Wallet::BOOSTER_HINT, Wallet::BoosterHintCount());
  prefs().SetInt(LivesClock::SAVEDATA_LIFE_COUNTER, LivesClock::LifeCount());
  prefs().SetInt(Wallet::SAVEDATA_COINS_COUNTER, Wallet::CoinsCount());
  prefs().SetString(LivesClock::SAVEDATA_LIFE_COUNTER_NEXT_DATE, store::DateText(LivesClock::NextLifeDate()));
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
    }
  }
  prefs().Save();
}

void SavedGame::SaveData() {
  if (!LevelSession::LevelDifficulty()) return;
  writeInGame(LevelSession::Level(), LevelSession::CurrentGameState);
}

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
  for (const char* key :
       {STARS, TIMER, CURGAME_SCENENAME, CURGAME_MODE, CURGAME_DIFF, CURGAME_LAYOUT, Wallet::BOOSTER_HINT})
    prefs().DeleteKey(key);
  prefs().Save();
}

void SavedGame::getSavedData() {
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  if (!prefs().HasKey(GAME_STATE)) {
    // No level was ever saved. The counters may have been saved all the same (the game lost
    // focus on the start screen of the first session): keep what the player earned.
    if (prefs().HasKey(LivesClock::SAVEDATA_LIFE_COUNTER) || prefs().HasKey(Wallet::SAVEDATA_COINS_COUNTER)) {
      LivesClock::SetLifeCount(prefs().GetInt(LivesClock::SAVEDATA_LIFE_COUNTER, c.ParamsOnStart.GetLifeCount()));
      Wallet::SetCoinsCount(prefs().GetInt(Wallet::SAVEDATA_COINS_COUNTER, c.ParamsOnStart.GetCoinsOnStart()));
      const int32_t hints = prefs().GetInt(Wallet::BOOSTER_HINT, c.ParamsOnStart.GethintCount());
      Wallet::SetBoosterHintCount(hints < 0 ? 0 : hints);
    }
    return;
  }
  const int32_t state = prefs().GetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
  LevelSession::CurrentGameState =
      state == static_cast<int32_t>(GameStates::InGame) ? GameStates::InGame : GameStates::Other;
  LevelSession::SetLevel(prefs().GetInt(LEVEL, 0));
  LivesClock::SetLifeCount(prefs().GetInt(LivesClock::SAVEDATA_LIFE_COUNTER, c.ParamsOnStart.GetLifeCount()));
  Wallet::SetCoinsCount(prefs().GetInt(Wallet::SAVEDATA_COINS_COUNTER, c.ParamsOnStart.GetCoinsOnStart()));
  const int32_t hints = prefs().GetInt(Wallet::BOOSTER_HINT, 0);
  Wallet::SetBoosterHintCount(hints < 0 ? 0 : hints);
  if (LevelSession::CurrentGameState != GameStates::InGame) return;
  LevelSession::SetStarsScore(prefs().GetInt(STARS, 0));
  LevelSession::SetTimer(prefs().GetInt(TIMER, 0));
  const auto& record = LevelSession::LevelDifficulty();
  if (!record) return;
  const std::string sceneName = prefs().GetString(CURGAME_SCENENAME, "");
  const std::string modeName = prefs().GetString(CURGAME_MODE, "");
  const int32_t d = prefs().GetInt(CURGAME_DIFF, 1);
  const int32_t l = prefs().GetInt(CURGAME_LAYOUT, 0);
  if (sceneName.empty() || modeName.empty()) return;
  auto& r = *record;
  r.scene = r.scene_B = r.scene_C = sceneName;
  r.mode = r.mode_B = r.mode_C = modeName;
  r.diff = r.diff_B = r.diff_C = d;
  r.layout = r.layout_B = r.layout_C = l;
}

}  // namespace korvix

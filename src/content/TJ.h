#pragma once
// Statistics reports of the player's progress and purchases, sent through the publisher's
// bridge and written to the log, plus three per-level counters kept in the preferences
// (hints used, extra-time offers taken, no-bomb offers taken) that go out with the level's
// result and are reset when a level starts.
#include <functional>
#include <map>
#include <string>

namespace korvix {

class TJ {
 public:
  static constexpr const char* TIPS = "INGAMETIPS";
  static constexpr const char* EXTRATIME = "INGAMEEXTRATIME";
  static constexpr const char* NOBOMBS = "INGAMENOBOMBS";

  static TJ& inst();
  // A fresh reporter (tests); the counters themselves live in the preferences.
  static void Reset();

  // The current level number for the reports; the game state store is wired in here at
  // start-up. Unwired, the level reads as 0 (logged once).
  void SetLevelSource(std::function<int()> source) { mLevelSource = std::move(source); }

  // Counters (read default 0; written without an explicit save; never below 0).
  int GetTips() const { return Read(TIPS); }
  void SetTips(int v) { Write(TIPS, v); }
  int GetExtraTime() const { return Read(EXTRATIME); }
  void SetExtraTime(int v) { Write(EXTRATIME, v); }
  int GetNobombs() const { return Read(NOBOMBS); }
  void SetNobombs(int v) { Write(NOBOMBS, v); }
  void AddTips(int n = 1) { SetTips(GetTips() + n); }
  void AddExtraTime(int n = 1) { SetExtraTime(GetExtraTime() + n); }
  void AddNobombs(int n = 1) { SetNobombs(GetNobombs() + n); }

  void app_loading_show();
  void app_home_show();
  void StartLevel();
  void FinishLevel();
  void failLevel();
  void self_inGame();
  void self_life(int value);
  void self_tip(int value);
  void self_coin(int value);
  void DeleteSelfInGame();

 private:
  int Level();
  int Read(const char* key) const;
  void Write(const char* key, int v);
  std::function<int()> mLevelSource;
  bool mWarnedNoLevel = false;
  std::map<std::string, int> mMemory;  // used only when the run has no preferences
};

}  // namespace korvix

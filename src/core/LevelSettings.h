#pragma once
// Level records. Levels 1..MAX_LEVEL come from authored tables of 50 levels each
// ("diffs/LevelSettings_1_50" ... "diffs/LevelSettings_251_300"); higher levels are generated
// from the base table "diffs/LevelSettingsBase". Only one authored block is held at a time.
//
// Every authored value has `_B` / `_C` variants that apply to cohorts B and C when the
// configuration switches level variants on (GlobalGameData::LevelsConfigCohortEnabled).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ModeTypes.h"

namespace korvix {

class LevelDiff {
 public:
  int32_t lvl = 0;
  int32_t diff = 0, diff_B = -1, diff_C = -1;
  std::string scene, scene_B, scene_C;
  std::string mode, mode_B, mode_C;
  int32_t layout = 0, layout_B = -1, layout_C = -1;
  int32_t time = -1, time_B = -1, time_C = -1;
  int32_t tutortimer = 0, tutortimer_B = -1, tutortimer_C = -1;
  int32_t tutorhint = 0, tutorhint_B = -1, tutorhint_C = -1;
  std::string tutorhintitem, tutorhintitem_B, tutorhintitem_C;
  int32_t tutorbomb = 0, tutorbomb_B = -1, tutorbomb_C = -1;
  int32_t bombindx = -1;
  int32_t tutorsilhouette = 0, tutorsilhouette_B = -1, tutorsilhouette_C = -1;
  int32_t tutorswipe = 0, tutorswipe_B = -1, tutorswipe_C = -1;
  std::string tutorItem;

  // Getters applying the level variant rule.
  std::string GetSceneName() const;
  std::string GetModeString() const;
  ModeTypes GetMode() const;
  int32_t GetDiff() const;
  int32_t GetLayout() const;
  int32_t GetTime() const;
  bool GetTutorTimer() const;
  bool GetTutorSwipe() const;
  bool GetTutorHint() const;
  bool GetTutorBomb() const;
  bool GetTutorSilhouette() const;
  std::string GetTutorHintItem() const;
};

using LevelDiffPtr = std::shared_ptr<LevelDiff>;

class LevelSettingsBase {
 public:
  struct LevelDiffBase {
    int32_t diff = 0;
    int32_t layout = 0;
    int32_t silhouette = 0;  // 1 = usable in a silhouette level
  };
  struct LevelModeBase {
    std::string mode;
    int32_t timeMin = 0;
    int32_t timeMax = 0;
  };
  std::vector<std::string> SceneNames;
  std::vector<LevelDiffBase> Diffs;
  std::vector<LevelModeBase> Modes;
};

// What each scene bundle holds: the [diff, layout] pairs that have items, and those that have
// silhouette items. Scene keys are lower-case. Read from the resource "crimescenes_contents".
struct SceneContents {
  struct Scene {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<std::pair<int32_t, int32_t>> silhouettePairs;
  };
  std::map<std::string, Scene> scenes;
};

class LevelSettings {
 public:
  static constexpr int32_t MAX_LEVEL = 300;
  static constexpr int32_t BLOCK_SIZE = 50;

  std::vector<LevelDiffPtr> LevelsDiff;

  // The record of a level. Authored levels come from their block (the record is shared with
  // the block cache); levels above MAX_LEVEL are drawn anew on every call. Never null: a level
  // whose record is missing or whose table cannot be read is generated from the base table
  // (logged), so the game always reaches a playable level.
  static LevelDiffPtr GetLevel(int32_t num);
  // The authored record only, or null when its block lacks it or cannot be read.
  static LevelDiffPtr FindAuthoredLevel(int32_t num);
  // A generated record for `num` (any number); only pairs that the drawn scene holds, and a
  // search list that none of the 50 levels before it asked for while the scenes have one left
  // (the authored levels as the player's cohort meets them, the generated ones as last drawn).
  static LevelDiffPtr GenerateLevel(int32_t num);
  // Whether GenerateLevel can draw `time` for a level of `mode` (a generated level's time is
  // drawn anew at each generation, so the time of one in progress is saved with it).
  static bool GeneratedTimeFits(const std::string& mode, int32_t time);

  // Whether a scene's bundle holds items for a mode, difficulty and layout, as the shipped
  // "crimescenes_contents" says; nullopt when it does not know the scene (or has no contents).
  // The level controller can use it to refuse a level with nothing to find.
  static std::optional<bool> SceneHoldsPair(const std::string& scene, ModeTypes mode, int32_t diff, int32_t layout);

  // JSON text to records; null after logging "[LevelsData::CreateFromJSON] Wrong json format!!!".
  // `source` names the file in the log line.
  static std::shared_ptr<LevelSettings> CreateLevelSettingsFromJSON(const std::string& jsonString,
                                                                    const std::string& source = "");
  static std::shared_ptr<LevelSettingsBase> CreateLevelSettingsBaseFromJSON(const std::string& jsonString,
                                                                            const std::string& source = "");
  // nullopt (logged) when the text does not map.
  static std::optional<SceneContents> CreateSceneContentsFromJSON(const std::string& jsonString);

  // "diffs/LevelSettings_{first}_{last}" of the block holding `num` (num >= 1).
  static std::string BlockPath(int32_t num);

  // Cache state, for the game's diagnostics and tests.
  static int32_t CurMinLevel() { return curMinLevel; }
  static int32_t CurMaxLevel() { return curMaxLevel; }
  static const std::shared_ptr<LevelSettingsBase>& BaseSettings() { return mBaseSettings; }
  static void ResetForTests();

 private:
  static void loadBlock(int32_t num);
  static void ensureBase();
  static void ensureContents();

  static std::shared_ptr<LevelSettings> settings;
  static int32_t curMinLevel;
  static int32_t curMaxLevel;
  static std::shared_ptr<LevelSettingsBase> mBaseSettings;
  static bool sBaseTried;
  static std::optional<SceneContents> sContents;
  static bool sContentsTried;
};

}  // namespace korvix

#include "core/CoreJson.h"

#include <algorithm>
#include <cctype>

#include "core/GameConfig.h"
#include "core/LevelSettings.h"
#include "platform/Json.h"

namespace korvix {

// Field lists of the core's records for the platform's JSON mapping.
SEEKWELL_JSON_FIELDS(GameConfig::StartParams, bombSecs, bombSecs_B, bombSecs_C, tutorBombSecs, tutorBombSecs_B,
                     tutorBombSecs_C, missClickPenalty, missClickPenalty_B, missClickPenalty_C, hintCount, hintCount_B,
                     hintCount_C, rewardTime_standartMode, rewardTime_standartMode_B, rewardTime_standartMode_C,
                     rewardHint_standartMode, rewardHint_standartMode_B, rewardHint_standartMode_C,
                     rewardTime_bombMode, rewardTime_bombMode_B, rewardTime_bombMode_C, rewardHint_bombMode,
                     rewardHint_bombMode_B, rewardHint_bombMode_C, LifeCount, LifeCount_B, LifeCount_C, NextLifeSecs,
                     NextLifeSecs_B, NextLifeSecs_C, MaxLifeCount, MaxLifeCount_B, MaxLifeCount_C, CoinsOnStart,
                     CoinsOnStart_B, CoinsOnStart_C)

SEEKWELL_JSON_FIELDS(GameConfig::ADStartShowOnLevelParams, ADStartShowOnLevel_PauseResumeRestart,
                     ADStartShowOnLevel_PauseResumeRestart_B, ADStartShowOnLevel_PauseResumeRestart_C,
                     ADStartShowOnLevel_GameNextLevel, ADStartShowOnLevel_GameNextLevel_B,
                     ADStartShowOnLevel_GameNextLevel_C, ADStartShowOnLevel_GameRestart,
                     ADStartShowOnLevel_GameRestart_B, ADStartShowOnLevel_GameRestart_C,
                     ADStartShowOnLevel_StartLevelStart, ADStartShowOnLevel_StartLevelStart_B,
                     ADStartShowOnLevel_StartLevelStart_C)

SEEKWELL_JSON_FIELDS(GameConfig::ModesTimes, standart_time, standart_time_B, standart_time_C, silhouette_time,
                     silhouette_time_B, silhouette_time_C, bomb_time, bomb_time_B, bomb_time_C)

SEEKWELL_JSON_FIELDS(GameConfig, RatePopupShowLevel, RatePopupShowLevel_B, RatePopupShowLevel_C,
                     RatePopupShowInFirstSession, RatePopupShowInFirstSession_B, RatePopupShowInFirstSession_C,
                     AdShowIntervalInterstitial, AdShowIntervalInterstitial_B, AdShowIntervalInterstitial_C,
                     AdShowIntervalInterstitialByRewarded, AdShowIntervalInterstitialByRewarded_B,
                     AdShowIntervalInterstitialByRewarded_C, BannerAdsShowAtLevel, BannerAdsShowAtLevel_B,
                     BannerAdsShowAtLevel_C, TutorEnabled, TutorEnabled_B, TutorEnabled_C, LevelsConfig,
                     LevelsConfig_B, LevelsConfig_C, WinpopupCloseButtonDelay, WinpopupCloseButtonDelay_B,
                     WinpopupCloseButtonDelay_C, ComboScale, ComboScale_B, ComboScale_C,
                     AdGameNextLevelBeforeIsActive, CohortAllTypes_UsersPercentage, CohortMainParamsCount, StarsCoeff,
                     TimeCoeff, CoinsForReward, FinishRewardMultiplierKoeff, Amplitude_UsersPercentage,
                     Amplitude_Clean, VibroMistakeMS, VibroItemFoundMS, VibroItemPreviewFinisAnimMS, ConfigVersion,
                     ParamsOnStart, InterstitialsLevelStart, ModesTime)

SEEKWELL_JSON_FIELDS(LevelDiff, lvl, diff, diff_B, diff_C, scene, scene_B, scene_C, mode, mode_B, mode_C, layout,
                     layout_B, layout_C, time, time_B, time_C, tutortimer, tutortimer_B, tutortimer_C, tutorhint,
                     tutorhint_B, tutorhint_C, tutorhintitem, tutorhintitem_B, tutorhintitem_C, tutorbomb,
                     tutorbomb_B, tutorbomb_C, bombindx, tutorsilhouette, tutorsilhouette_B, tutorsilhouette_C,
                     tutorswipe, tutorswipe_B, tutorswipe_C, tutorItem)

SEEKWELL_JSON_FIELDS(LevelSettingsBase::LevelDiffBase, diff, layout, silhouette)
SEEKWELL_JSON_FIELDS(LevelSettingsBase::LevelModeBase, mode, timeMin, timeMax)
SEEKWELL_JSON_FIELDS(LevelSettingsBase, SceneNames, Diffs, Modes)

namespace {

// The table file as it is written: a plain list of records (shared by the cache afterwards).
struct LevelTableFile {
  std::vector<LevelDiff> LevelsDiff;
};
SEEKWELL_JSON_FIELDS(LevelTableFile, LevelsDiff)

struct SceneEntryFile {
  std::vector<std::vector<int32_t>> pairs;
  std::vector<std::vector<int32_t>> silhouettePairs;
};
SEEKWELL_JSON_FIELDS(SceneEntryFile, pairs, silhouettePairs)

struct SceneContentsFile {
  std::map<std::string, SceneEntryFile> scenes;
};
SEEKWELL_JSON_FIELDS(SceneContentsFile, scenes)

template <class T>
bool Map(const std::string& text, T& out, std::string* error) {
  auto r = platform::FromJson<T>(text);
  if (!r.ok) {
    if (error) *error = r.error;
    return false;
  }
  out = std::move(r.value);
  return true;
}

bool ToPairs(const std::vector<std::vector<int32_t>>& in, const std::string& where,
             std::vector<std::pair<int32_t, int32_t>>& out, std::string& error) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].size() != 2) {
      error = where + "[" + std::to_string(i) + "]: expected [diff, layout]";
      return false;
    }
    out.emplace_back(in[i][0], in[i][1]);
  }
  return true;
}

}  // namespace

std::string StripNewlineRuns(const std::string& text) { return platform::RemoveNewlineRuns(text); }

bool MapConfigJson(const std::string& text, GameConfig& out, std::string* error) { return Map(text, out, error); }

bool MapLevelSettingsJson(const std::string& text, LevelSettings& out, std::string* error) {
  LevelTableFile file;
  if (!Map(text, file, error)) return false;
  out.LevelsDiff.clear();
  for (auto& rec : file.LevelsDiff) out.LevelsDiff.push_back(std::make_shared<LevelDiff>(std::move(rec)));
  return true;
}

bool MapLevelSettingsBaseJson(const std::string& text, LevelSettingsBase& out, std::string* error) {
  return Map(text, out, error);
}

bool MapSceneContentsJson(const std::string& text, SceneContents& out, std::string& error) {
  SceneContentsFile file;
  if (!Map(text, file, &error)) return false;
  SceneContents contents;
  for (const auto& [name, entry] : file.scenes) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    SceneContents::Scene scene;
    if (!ToPairs(entry.pairs, "scenes." + name + ".pairs", scene.pairs, error)) return false;
    if (!ToPairs(entry.silhouettePairs, "scenes." + name + ".silhouettePairs", scene.silhouettePairs, error)) return false;
    contents.scenes[key] = std::move(scene);
  }
  out = std::move(contents);
  return true;
}

}  // namespace korvix

#pragma once
// The tuning record of the game, read once at start-up from "GameConfig.config" (or from a
// stored copy in the preferences). Most values come in three variants for the A/B/C
// experiment: the base value and `_B` / `_C`. A user drawn into the experiment has a cohort
// (B or C) and exactly one parameter group whose getters answer the cohort's variant; every
// other user and every other group sees the base values. A variant of -1 means "as base".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ModeTypes.h"

namespace korvix {

enum class CohortTypes : int32_t { B = 0, C = 1, A = 100 };
// "B", "C", "A"; any other value gives its number as text.
std::string CohortName(int32_t cohort);

class GameConfig {
 public:
  enum class ParamGroupTypes : int32_t {
    not_in_cohort_group = 0,
    ParamsOnStart_group = 1,
    ADStartShowOnLevelParams_group = 2,
    RatePopupShowLevel_group = 3,
    RatePopupShowInFirstSession_group = 4,
    AdShowIntervalInterstitial_group = 5,
    BannerAdsShowAtLevel_group = 6,
    ModesTime_group = 7,
    TutorEnabled_group = 8,
    LevelsConfig_group = 9,
    WinpopupCloseButtonDelay_group = 10,
    ComboScale_group = 11,
    AdShowIntervalInterstitialByRewarded_group = 12,
  };
  // The enumeration name ("ComboScale_group"); a number outside the enumeration gives its
  // decimal text.
  static std::string ParamGroupName(int32_t group);

  struct StartParams {
    int32_t bombSecs = 0, bombSecs_B = -1, bombSecs_C = -1;
    int32_t tutorBombSecs = 0, tutorBombSecs_B = -1, tutorBombSecs_C = -1;
    int32_t missClickPenalty = 0, missClickPenalty_B = -1, missClickPenalty_C = -1;
    int32_t hintCount = 0, hintCount_B = -1, hintCount_C = -1;
    int32_t rewardTime_standartMode = 0, rewardTime_standartMode_B = -1, rewardTime_standartMode_C = -1;
    int32_t rewardHint_standartMode = 0, rewardHint_standartMode_B = -1, rewardHint_standartMode_C = -1;
    int32_t rewardTime_bombMode = 0, rewardTime_bombMode_B = -1, rewardTime_bombMode_C = -1;
    int32_t rewardHint_bombMode = 0, rewardHint_bombMode_B = -1, rewardHint_bombMode_C = -1;
    int32_t LifeCount = 0, LifeCount_B = -1, LifeCount_C = -1;
    int32_t NextLifeSecs = 60, NextLifeSecs_B = -1, NextLifeSecs_C = -1;
    int32_t MaxLifeCount = 3, MaxLifeCount_B = -1, MaxLifeCount_C = -1;
    int32_t CoinsOnStart = 0, CoinsOnStart_B = -1, CoinsOnStart_C = -1;

    int32_t GetCoinsOnStart() const;
    int32_t GetLifeCount() const;
    int32_t GetNextLifeSecs() const;
    int32_t GetMaxLifeCount() const;
    int32_t GetbombSecs() const;
    int32_t GettutorBombSecs() const;
    int32_t GetmissClickPenalty() const;
    int32_t GethintCount() const;
    int32_t GetrewardTime_standartMode() const;
    int32_t GetrewardHint_standartMode() const;
    int32_t GetrewardTime_bombMode() const;
    int32_t GetrewardHint_bombMode() const;
  };

  struct ADStartShowOnLevelParams {
    int32_t ADStartShowOnLevel_PauseResumeRestart = 3, ADStartShowOnLevel_PauseResumeRestart_B = -1,
            ADStartShowOnLevel_PauseResumeRestart_C = -1;
    int32_t ADStartShowOnLevel_GameNextLevel = 2, ADStartShowOnLevel_GameNextLevel_B = -1,
            ADStartShowOnLevel_GameNextLevel_C = -1;
    int32_t ADStartShowOnLevel_GameRestart = 2, ADStartShowOnLevel_GameRestart_B = -1,
            ADStartShowOnLevel_GameRestart_C = -1;
    int32_t ADStartShowOnLevel_StartLevelStart = 3, ADStartShowOnLevel_StartLevelStart_B = -1,
            ADStartShowOnLevel_StartLevelStart_C = -1;

    int32_t GetADStartShowOnLevel_PauseResumeRestart() const;
    int32_t GetADStartShowOnLevel_GameNextLevel() const;
    int32_t GetADStartShowOnLevel_GameRestart() const;
    int32_t GetADStartShowOnLevel_StartLevelStart() const;
  };

  struct ModesTimes {
    int32_t standart_time = 0, standart_time_B = -1, standart_time_C = -1;
    int32_t silhouette_time = 0, silhouette_time_B = -1, silhouette_time_C = -1;
    int32_t bomb_time = 0, bomb_time_B = -1, bomb_time_C = -1;

    int32_t Getstandart_time() const;
    int32_t Getsilhouette_time() const;
    int32_t Getbomb_time() const;
  };

  // Fields in declaration order; each is the JSON key of the same name.
  int32_t RatePopupShowLevel = 2, RatePopupShowLevel_B = -1, RatePopupShowLevel_C = -1;
  int32_t RatePopupShowInFirstSession = 1, RatePopupShowInFirstSession_B = -1, RatePopupShowInFirstSession_C = -1;
  int32_t AdShowIntervalInterstitial = 90, AdShowIntervalInterstitial_B = -1, AdShowIntervalInterstitial_C = -1;
  int32_t AdShowIntervalInterstitialByRewarded = 90, AdShowIntervalInterstitialByRewarded_B = -1,
          AdShowIntervalInterstitialByRewarded_C = -1;
  int32_t BannerAdsShowAtLevel = 0, BannerAdsShowAtLevel_B = -1, BannerAdsShowAtLevel_C = -1;
  int32_t TutorEnabled = 0, TutorEnabled_B = -1, TutorEnabled_C = -1;
  int32_t LevelsConfig = 0, LevelsConfig_B = -1, LevelsConfig_C = -1;
  int32_t WinpopupCloseButtonDelay = 1, WinpopupCloseButtonDelay_B = -1, WinpopupCloseButtonDelay_C = -1;
  int32_t ComboScale = 1, ComboScale_B = -1, ComboScale_C = -1;
  int32_t AdGameNextLevelBeforeIsActive = 0;
  int32_t CohortAllTypes_UsersPercentage = 0;
  int32_t CohortMainParamsCount = 0;
  float StarsCoeff = 1.0f;
  float TimeCoeff = 1.0f;
  int32_t CoinsForReward = 200;
  int32_t FinishRewardMultiplierKoeff = 1;
  int32_t Amplitude_UsersPercentage = 0;
  int32_t Amplitude_Clean = 0;
  int32_t VibroMistakeMS = 5;
  int32_t VibroItemFoundMS = 5;
  int32_t VibroItemPreviewFinisAnimMS = 5;
  int32_t ConfigVersion = 0;
  StartParams ParamsOnStart;
  ADStartShowOnLevelParams InterstitialsLevelStart;
  ModesTimes ModesTime;

  // --- Cohort-aware getters ---------------------------------------------------------------
  int32_t GetRatePopupShowLevel() const;
  int32_t GetRatePopupShowInFirstSession() const;
  int32_t GetAdShowIntervalInterstitial() const;
  int32_t GetAdShowIntervalInterstitialByRewarded() const;
  int32_t GetBannerAdsShowAtLevel() const;
  bool GetTutorEnabled() const;
  bool GetLevelsConfig() const;
  bool GetWinpopupCloseButtonDelay() const;
  bool GetComboScale() const;
  // Level seconds of a mode when the level record gives none; 0 for a value outside the
  // enumeration.
  int32_t GetTimeForMode(ModeTypes needType) const;
  // The groups that carry `_B` variants, in their fixed order; [not_in_cohort_group] when
  // none does. Never empty.
  std::vector<ParamGroupTypes> GetAvailableParamGroups() const;

  // --- Class-level ------------------------------------------------------------------------
  static ParamGroupTypes selectedGroupForCohort;
  static void SetParamsGroupForCohort(ParamGroupTypes newType);

  using ConfigPtr = std::shared_ptr<GameConfig>;
  // Maps JSON text onto a new record; null (after logging "[LevelsData::CreateFromJSON] Wrong
  // json format!!!") when the text does not map.
  static ConfigPtr CreateFromJSON(const std::string& jsonString);
  // Obtains the configuration and passes it (or null) to completeCallback exactly once: at
  // once for a stored configuration, otherwise from a timed task a frame later once the
  // shipped file was read. onUpdatedCallback is accepted for remote updates and never called.
  static void LoadCnfg(std::function<void(ConfigPtr)> completeCallback, std::function<void(ConfigPtr)> onUpdatedCallback);

  // The shipped configuration text ("" when it cannot be read), delivered to `done` at once
  // or later. This is the one place that knows where the shipped file comes from.
  static void LoadShippedConfigText(std::function<void(std::string)> done);

  // A record the game can run on when no configuration can be read at all: the built-in
  // values (below).
  static ConfigPtr SafeDefault();
  // The built-in values: the record's defaults, with the start parameters a new player can
  // play on (lives, coins, hints, bomb and reward seconds of the game's own tuning).
  static GameConfig BuiltIn();
  // Maps a configuration file's text as the game reads it: every field that is missing or
  // unusable keeps its built-in value with one log line naming `file` and the field. Null
  // (after logging "[LevelsData::CreateFromJSON] Wrong json format!!!") when the text is not a
  // JSON object.
  static ConfigPtr CreateFromFile(const std::string& text, const std::string& file);

  // Back to the state of a fresh run.
  static void ResetForTests();
};

// Variant rule shared by the configuration getters: base unless `group` is the selected one;
// then the cohort's variant unless that is -1.
int32_t PickCohortValue(GameConfig::ParamGroupTypes group, int32_t base, int32_t b, int32_t c);

}  // namespace korvix

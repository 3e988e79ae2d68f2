/*
 * Chooses between the base, B and C values of the settings, and loads the configuration that holds
 * them. Every cohort-aware getter ends in PickCohortValue, which depends on two pieces of global
 * state: selectedGroupForCohort, set through SetParamsGroupForCohort, and the cohort reported by
 * GlobalGameData. The same configuration object can therefore answer differently once either
 * changes. Loading goes through LoadCnfg, which tries the stored text first and the shipped file
 * second, and delivers the result, possibly null, to a callback.
 */
#include "core/GameConfig.h"

#include "core/CoreJson.h"
#include "core/GlobalGameData.h"
#include "content/SourceLoader.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/Task.h"

namespace korvix {

using Group = GameConfig::ParamGroupTypes;

// While this holds not_in_cohort_group, the getters give base values whatever the user's cohort
// is.
GameConfig::ParamGroupTypes GameConfig::selectedGroupForCohort = GameConfig::ParamGroupTypes::not_in_cohort_group;

std::string CohortName(int32_t cohort) {
  switch (cohort) {
    case static_cast<int32_t>(CohortTypes::B): return "B";
    case static_cast<int32_t>(CohortTypes::C): return "C";
    case static_cast<int32_t>(CohortTypes::A): return "A";
  }
  return std::to_string(cohort);
}

// The group's number is the index into the table, so the order of the names has to follow the
// enum's values. There are 13 names: 12 is the last one found, and 13 comes back as the text "13",
// as does any other number outside the table.
std::string GameConfig::ParamGroupName(int32_t group) {
  static const char* names[] = {"not_in_cohort_group",
                                "ParamsOnStart_group",
                                "ADStartShowOnLevelParams_group",
                                "RatePopupShowLevel_group",
                                "RatePopupShowInFirstSession_group",
                                "AdShowIntervalInterstitial_group",
                                "BannerAdsShowAtLevel_group",
                                "ModesTime_group",
                                "TutorEnabled_group",
                                "LevelsConfig_group",
                                "WinpopupCloseButtonDelay_group",
                                "ComboScale_group",
                                "AdShowIntervalInterstitialByRewarded_group"};
  if (group >= 0 && group < static_cast<int32_t>(std::size(names))) return names[group];
  return std::to_string(group);
}

// Only one group is under test at a time, so a getter of another group returns its base at once.
// For base 40, B 30 and C -1 in the selected group, cohort B gets 30, cohort C gets 40 because -1
// means "as base", and cohort A gets 40.
int32_t PickCohortValue(Group group, int32_t base, int32_t b, int32_t c) {
  if (GameConfig::selectedGroupForCohort != group) return base;
  int32_t picked = base;
  switch (GlobalGameData::CurrentCohortType()) {
    case static_cast<int32_t>(CohortTypes::B): picked = b; break;
    case static_cast<int32_t>(CohortTypes::C): picked = c; break;
    default: picked = base; break;
  }
  // Only -1 falls back to the base. Any other number, 0 included, is a real variant value and is
  // returned.
  return picked == -1 ? base : picked;
}

// Works only inside members of a record that has field, field_B and field_C. The group is written
// out by hand in each getter and must be the one that GetAvailableParamGroups reports for that
// field, or the variant is never picked.
#define KORVIX_PICK(group, field) PickCohortValue(Group::group, field, field##_B, field##_C)

// --- StartParams ----------------------------------------------------------------------------
int32_t GameConfig::StartParams::GetCoinsOnStart() const { return KORVIX_PICK(ParamsOnStart_group, CoinsOnStart); }
int32_t GameConfig::StartParams::GetLifeCount() const { return KORVIX_PICK(ParamsOnStart_group, LifeCount); }
int32_t GameConfig::StartParams::GetNextLifeSecs() const { return KORVIX_PICK(ParamsOnStart_group, NextLifeSecs); }
int32_t GameConfig::StartParams::GetMaxLifeCount() const { return KORVIX_PICK(ParamsOnStart_group, MaxLifeCount); }
int32_t GameConfig::StartParams::GetbombSecs() const { return KORVIX_PICK(ParamsOnStart_group, bombSecs); }
int32_t GameConfig::StartParams::GettutorBombSecs() const { return KORVIX_PICK(ParamsOnStart_group, tutorBombSecs); }
int32_t GameConfig::StartParams::GetmissClickPenalty() const {
  return KORVIX_PICK(ParamsOnStart_group, missClickPenalty);
}
int32_t GameConfig::StartParams::GethintCount() const { return KORVIX_PICK(ParamsOnStart_group, hintCount); }
int32_t GameConfig::StartParams::GetrewardTime_standartMode() const {
  return KORVIX_PICK(ParamsOnStart_group, rewardTime_standartMode);
}
int32_t GameConfig::StartParams::GetrewardHint_standartMode() const {
  return KORVIX_PICK(ParamsOnStart_group, rewardHint_standartMode);
}
int32_t GameConfig::StartParams::GetrewardTime_bombMode() const {
  return KORVIX_PICK(ParamsOnStart_group, rewardTime_bombMode);
}
int32_t GameConfig::StartParams::GetrewardHint_bombMode() const {
  return KORVIX_PICK(ParamsOnStart_group, rewardHint_bombMode);
}

// --- ADStartShowOnLevelParams ---------------------------------------------------------------
int32_t GameConfig::ADStartShowOnLevelParams::GetADStartShowOnLevel_PauseResumeRestart() const {
  return KORVIX_PICK(ADStartShowOnLevelParams_group, ADStartShowOnLevel_PauseResumeRestart);
}
int32_t GameConfig::ADStartShowOnLevelParams::GetADStartShowOnLevel_GameNextLevel() const {
  return KORVIX_PICK(ADStartShowOnLevelParams_group, ADStartShowOnLevel_GameNextLevel);
}
int32_t GameConfig::ADStartShowOnLevelParams::GetADStartShowOnLevel_GameRestart() const {
  return KORVIX_PICK(ADStartShowOnLevelParams_group, ADStartShowOnLevel_GameRestart);
}
int32_t GameConfig::ADStartShowOnLevelParams::GetADStartShowOnLevel_StartLevelStart() const {
  return KORVIX_PICK(ADStartShowOnLevelParams_group, ADStartShowOnLevel_StartLevelStart);
}

// --- ModesTimes -----------------------------------------------------------------------------
int32_t GameConfig::ModesTimes::Getstandart_time() const { return KORVIX_PICK(ModesTime_group, standart_time); }
int32_t GameConfig::ModesTimes::Getsilhouette_time() const { return KORVIX_PICK(ModesTime_group, silhouette_time); }
int32_t GameConfig::ModesTimes::Getbomb_time() const { return KORVIX_PICK(ModesTime_group, bomb_time); }

// --- GameConfig -----------------------------------------------------------------------------
int32_t GameConfig::GetRatePopupShowLevel() const { return KORVIX_PICK(RatePopupShowLevel_group, RatePopupShowLevel); }
int32_t GameConfig::GetRatePopupShowInFirstSession() const {
  return KORVIX_PICK(RatePopupShowInFirstSession_group, RatePopupShowInFirstSession);
}
int32_t GameConfig::GetAdShowIntervalInterstitial() const {
  return KORVIX_PICK(AdShowIntervalInterstitial_group, AdShowIntervalInterstitial);
}
int32_t GameConfig::GetAdShowIntervalInterstitialByRewarded() const {
  return KORVIX_PICK(AdShowIntervalInterstitialByRewarded_group, AdShowIntervalInterstitialByRewarded);
}
int32_t GameConfig::GetBannerAdsShowAtLevel() const {
  return KORVIX_PICK(BannerAdsShowAtLevel_group, BannerAdsShowAtLevel);
}
// The switches are stored as integers so that a variant can be -1. The comparison comes after the
// pick: base 1 with B 0 is off for cohort B when this group is selected, and any number other than
// 1 is off.
bool GameConfig::GetTutorEnabled() const { return KORVIX_PICK(TutorEnabled_group, TutorEnabled) == 1; }
bool GameConfig::GetLevelsConfig() const { return KORVIX_PICK(LevelsConfig_group, LevelsConfig) == 1; }
bool GameConfig::GetWinpopupCloseButtonDelay() const {
  return KORVIX_PICK(WinpopupCloseButtonDelay_group, WinpopupCloseButtonDelay) == 1;
}
bool GameConfig::GetComboScale() const { return KORVIX_PICK(ComboScale_group, ComboScale) == 1; }

#undef KORVIX_PICK

// The result is already cohort-aware through the ModesTime getters. A mode value outside the three
// cases gives 0.
int32_t GameConfig::GetTimeForMode(ModeTypes needType) const {
  switch (needType) {
    case ModeTypes::standart: return ModesTime.Getstandart_time();
    case ModeTypes::bomb: return ModesTime.Getbomb_time();
    case ModeTypes::silhouette: return ModesTime.Getsilhouette_time();
  }
  return 0;
}

// A group is listed when one of the _B fields tested for it is 0 or more; 0 is a valid variant
// value, while -1 means there is none. The list follows the order of the tests below, which is not
// the numeric order of the groups, so its positions must not be taken for group numbers.
std::vector<Group> GameConfig::GetAvailableParamGroups() const {
  std::vector<Group> list;
  const auto& p = ParamsOnStart;
  if (p.hintCount_B >= 0 || p.bombSecs_B >= 0 || p.missClickPenalty_B >= 0 || p.rewardHint_bombMode_B >= 0 ||
      p.rewardHint_standartMode_B >= 0 || p.rewardTime_bombMode_B >= 0 || p.rewardTime_standartMode_B >= 0 ||
      p.tutorBombSecs_B >= 0)
    list.push_back(Group::ParamsOnStart_group);
  const auto& i = InterstitialsLevelStart;
  if (i.ADStartShowOnLevel_PauseResumeRestart_B >= 0 || i.ADStartShowOnLevel_GameNextLevel_B >= 0 ||
      i.ADStartShowOnLevel_GameRestart_B >= 0 || i.ADStartShowOnLevel_StartLevelStart_B >= 0)
    list.push_back(Group::ADStartShowOnLevelParams_group);
  if (RatePopupShowLevel_B >= 0) list.push_back(Group::RatePopupShowLevel_group);
  if (RatePopupShowInFirstSession_B >= 0) list.push_back(Group::RatePopupShowInFirstSession_group);
  if (AdShowIntervalInterstitial_B >= 0) list.push_back(Group::AdShowIntervalInterstitial_group);
  if (AdShowIntervalInterstitialByRewarded_B >= 0) list.push_back(Group::AdShowIntervalInterstitialByRewarded_group);
  if (BannerAdsShowAtLevel_B >= 0) list.push_back(Group::BannerAdsShowAtLevel_group);
  const auto& m = ModesTime;
  if (m.bomb_time_B >= 0 || m.silhouette_time_B >= 0 || m.standart_time_B >= 0) list.push_back(Group::ModesTime_group);
  if (WinpopupCloseButtonDelay_B >= 0) list.push_back(Group::WinpopupCloseButtonDelay_group);
  if (ComboScale_B >= 0) list.push_back(Group::ComboScale_group);
  if (TutorEnabled_B >= 0) list.push_back(Group::TutorEnabled_group);
  if (LevelsConfig_B >= 0) list.push_back(Group::LevelsConfig_group);
  // Keeps the result from ever being empty, so a caller can draw from it without a special case.
  if (list.empty()) list.push_back(Group::not_in_cohort_group);
  return list;
}

void GameConfig::SetParamsGroupForCohort(ParamGroupTypes newType) { selectedGroupForCohort = newType; }

// The strict reading: one field of the wrong type rejects the whole text and gives null. It starts
// from a plain GameConfig, so missing keys get the member initialisers and not the values of
// BuiltIn.
GameConfig::ConfigPtr GameConfig::CreateFromJSON(const std::string& jsonString) {
  auto cfg = std::make_shared<GameConfig>();
  std::string error;
  if (!MapConfigJson(jsonString, *cfg, &error)) {
    platform::Log::Error("[LevelsData::CreateFromJSON] Wrong json format!!! (" + error + ")");
    return nullptr;
  }
  return cfg;
}

// Sets the start parameters and leaves all other fields at their member initialisers.
// MapConfigJsonFieldwise writes these numbers back when the file's are out of range and does not
// check them again, so they must meet its minimums themselves, such as at least 1 for LifeCount
// and bombSecs.
GameConfig GameConfig::BuiltIn() {
  GameConfig c;
  auto& p = c.ParamsOnStart;
  p.bombSecs = 40;
  p.tutorBombSecs = 60;
  p.missClickPenalty = 5;
  p.hintCount = 3;
  p.rewardTime_standartMode = 60;
  p.rewardHint_standartMode = 1;
  p.rewardTime_bombMode = 30;
  p.rewardHint_bombMode = 1;
  p.LifeCount = 5;
  p.NextLifeSecs = 1200;
  p.MaxLifeCount = 5;
  p.CoinsOnStart = 200;
  return c;
}

// Each call makes a new object, so changing one result does not affect another.
GameConfig::ConfigPtr GameConfig::SafeDefault() { return std::make_shared<GameConfig>(BuiltIn()); }

// The tolerant reading: bad or missing fields keep their BuiltIn values and are logged under the
// name in file. Null is returned only when the text as a whole is not a JSON object.
GameConfig::ConfigPtr GameConfig::CreateFromFile(const std::string& text, const std::string& file) {
  auto cfg = std::make_shared<GameConfig>(BuiltIn());
  if (!MapConfigJsonFieldwise(text, file, *cfg)) {
    platform::Log::Error("[LevelsData::CreateFromJSON] Wrong json format!!! (" + file + " is not a JSON object)");
    return nullptr;
  }
  return cfg;
}

void GameConfig::LoadShippedConfigText(std::function<void(std::string)> done) {
  // The package's streaming assets, as every shipped text the game reads at start-up.
  SourceLoader loader;
  // The callback holds its own copy of done, so it does not depend on this function's parameter
  // staying alive.
  loader.LoadTextFromLocalStreamingAssets("GameConfig.config", [done](const std::string& text) {
    if (done) done(text);
  });
}

namespace {

constexpr const char* kShippedFile = "GameConfig.config";
constexpr const char* kStoredFile = "the stored configuration (savedata_firebase_gameconfig)";

// Shared by the waiting task and the load callback; the shared pointer keeps it alive until both
// have let go of it.
struct LoadState {
  bool done = false;
  std::string text;
};

// Turns the callback-style load into a task that looks at the state once per frame. The callback
// parameter is taken by value so that it lives in the coroutine's own frame across the waits; a
// reference could dangle by the time it is called.
platform::Task LoadShippedTask(std::function<void(GameConfig::ConfigPtr)> completeCallback) {
  auto state = std::make_shared<LoadState>();
  GameConfig::LoadShippedConfigText([state](std::string text) {
    state->text = std::move(text);
    // Set after the text, since it is what ends the wait and the text is read right after that.
    state->done = true;
  });
  while (!state->done) co_await platform::NextFrame();
  const std::string text = StripNewlineRuns(state->text);
  platform::Log::Info("got streamin' json config:" + text);
  // An empty text skips the parser and its error line; the callback still runs, with null.
  GameConfig::ConfigPtr cfg = text.empty() ? nullptr : GameConfig::CreateFromFile(text, kShippedFile);
  if (completeCallback) completeCallback(cfg);
}

}  // namespace

// Each path ends in one call of completeCallback, if there is one. With a usable stored text that
// call happens before this function returns; with a running app it may come some frames later, so
// callers must not count on either timing. A null configuration means the shipped text was empty
// or not a JSON object.
void GameConfig::LoadCnfg(std::function<void(ConfigPtr)> completeCallback, std::function<void(ConfigPtr)>) {
  auto* services = platform::Services::Get();
  const std::string stored = services ? services->prefs().GetString("savedata_firebase_gameconfig", "") : "";
  if (!stored.empty()) {
    // A stored text that is not a JSON object is logged by CreateFromFile and then falls through
    // to the shipped file. One with single bad fields is still used.
    if (auto cfg = CreateFromFile(stored, kStoredFile)) {
      if (completeCallback) completeCallback(cfg);
      return;
    }
  }
  if (auto* app = platform::App::Get()) {
    // Moving the callback is fine here because this branch returns and does not touch it again.
    app->StartTask(LoadShippedTask(std::move(completeCallback)), "GameConfig.LoadCnfg");
    return;
  }
  // No frame loop (tools): read the data folder directly and deliver at once.
  std::string text;
  // Without services the text stays empty, and the callback gets null.
  if (services) {
    if (auto loaded = services->resources().LoadText("GameConfig.config")) text = std::move(*loaded);
  }
  text = StripNewlineRuns(text);
  platform::Log::Info("got streamin' json config:" + text);
  ConfigPtr cfg = text.empty() ? nullptr : CreateFromFile(text, kShippedFile);
  if (completeCallback) completeCallback(cfg);
}

void GameConfig::ResetForTests() { selectedGroupForCohort = ParamGroupTypes::not_in_cohort_group; }

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"GameConfig", &korvix::GameConfig::ResetForTests};
}  // namespace

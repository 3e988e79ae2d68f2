/*
 * Turns the core's JSON texts into records, in two ways. The strict way goes through Map, which
 * decodes a whole record or fails and leaves the target alone. The fieldwise way, used for the
 * configuration file, walks the record with FieldwiseReader over values already in place, then
 * checks ranges with KeepUsable, so one bad field costs only itself. The field lists below drive
 * both ways: a new member is not read until its name is added there, and the name is also its JSON
 * key.
 */
#include "core/CoreJson.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/GameConfig.h"
#include "core/LevelSettings.h"
#include "platform/Json.h"
#include "platform/Log.h"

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
  // Held by value here; MapLevelSettingsJson moves each record into a shared pointer of its own.
  std::vector<LevelDiff> LevelsDiff;
};
SEEKWELL_JSON_FIELDS(LevelTableFile, LevelsDiff)

struct SceneEntryFile {
  // Rows stay plain lists instead of pairs, so that ToPairs can check their length and name the
  // bad row.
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
  // Decodes into a fresh T, so a failure leaves out as it was, and a success replaces it whole:
  // fields the text lacks get T's defaults, not the earlier contents of out.
  auto r = platform::FromJson<T>(text);
  if (!r.ok) {
    if (error) *error = r.error;
    return false;
  }
  out = std::move(r.value);
  return true;
}

// Appends to out and stops at the first row that is not exactly two numbers long. Rows [[1,2],[3]]
// under "scenes.x.pairs" give the message "scenes.x.pairs[1]: expected [diff, layout]". Rows
// before the bad one are already in out by then, so callers pass a scratch object.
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

namespace {

// True for "bombSecs_B" and "bombSecs_C", false for "bombSecs" and for a bare "_B", which has no
// base name before the suffix.
bool IsVariantName(const std::string& name) {
  return name.size() > 2 && name[name.size() - 2] == '_' && (name.back() == 'B' || name.back() == 'C');
}

void LogKept(const std::string& file, const std::string& path, const std::string& why, const nlohmann::json& kept) {
  platform::Log::Warn("[GameConfig] " + file + ": " + path + " " + why + "; using the built-in " + kept.dump());
}

// Reads a record field by field over its current (built-in) values.
struct FieldwiseReader {
  // References, not copies: a reader must not outlive the JSON object and file name it was made
  // with. Inner readers are used up within the call that creates them.
  const nlohmann::json& obj;
  // Path of the enclosing record with its trailing dot, such as "ParamsOnStart."; empty at the top
  // level.
  std::string prefix;
  const std::string& file;
  template <class F>
  void operator()(const char* name, F& field) {
    const std::string path = prefix + name;
    auto it = obj.find(name);
    // An explicit null is treated just like an absent key.
    if (it == obj.end() || it->is_null()) {
      if constexpr (platform::json_detail::Record<F>) {
        // A missing record: each of its fields is missing.
        static const nlohmann::json kEmpty = nlohmann::json::object();
        // Descending with an empty object gives one log line per missing base field, with its full
        // path, and leaves the values untouched.
        FieldwiseReader inner{kEmpty, path + ".", file};
        SeekwellJsonVisit(field, inner);
      } else if (!IsVariantName(name)) {
        LogKept(file, path, "is missing", platform::ToJsonValue(field));
      }
      return;
    }
    if constexpr (platform::json_detail::Record<F>) {
      // A record of the wrong type is kept whole and logged once, without a line for each of its
      // fields.
      if (!it->is_object()) {
        LogKept(file, path, std::string("is not an object but ") + it->type_name(), platform::ToJsonValue(field));
        return;
      }
      FieldwiseReader inner{*it, path + ".", file};
      SeekwellJsonVisit(field, inner);
    } else {
      // Decoded into a separate result first, so a failed conversion cannot leave the field half
      // changed.
      auto r = platform::FromJsonValue<F>(*it);
      if (r.ok) field = std::move(r.value);
      else LogKept(file, path, "is unusable (" + it->dump() + ": " + r.error + ")", platform::ToJsonValue(field));
    }
  }
};

// A value the game cannot play with goes back to the built-in one: a base value below `min`,
// a variant that is neither -1 ("as base") nor at least `min`.
void KeepUsable(const std::string& file, const std::string& path, int32_t& base, int32_t& b, int32_t& c,
                int32_t min, const int32_t& defBase) {
  // The base has no "as base" meaning, so -1 gets no exemption here. With a minimum of 1 and a
  // built-in 5, a base of 0 becomes 5, while a variant of 0 becomes -1 and then follows the base.
  if (base < min) {
    LogKept(file, path, "is " + std::to_string(base) + ", below " + std::to_string(min), defBase);
    base = defBase;
  }
  for (auto [v, suffix] : {std::pair<int32_t*, const char*>{&b, "_B"}, {&c, "_C"}}) {
    if (*v != -1 && *v < min) {
      LogKept(file, path + suffix, "is " + std::to_string(*v) + ", below " + std::to_string(min), -1);
      *v = -1;
    }
  }
}

// Both limits are allowed values: with 0..100, both 0 and 100 stay and 101 goes back to def.
void KeepUsable(const std::string& file, const std::string& path, int32_t& v, int32_t min, int32_t max, int32_t def) {
  if (v < min || v > max) {
    LogKept(file, path, "is " + std::to_string(v) + ", outside " + std::to_string(min) + ".." + std::to_string(max),
            def);
    v = def;
  }
}

void KeepUsable(const std::string& file, const std::string& path, float& v, float def) {
  // The finiteness test is needed besides the sign test: NaN compares false with < 0, and positive
  // infinity is not below 0 either.
  if (!std::isfinite(v) || v < 0) {
    LogKept(file, path, "is " + std::to_string(v) + ", not a number of 0 or more", def);
    v = def;
  }
}

}  // namespace

// Works in three steps: parse the text as bare JSON, read the fields over the built-in values,
// then check the ranges. Type errors are handled per field in the second step, so only broken
// syntax or a top level that is not an object returns false, and out is still untouched then.
bool MapConfigJsonFieldwise(const std::string& text, const std::string& file, GameConfig& out) {
  auto parsed = platform::FromJson<nlohmann::json>(text);
  if (!parsed.ok || !parsed.value.is_object()) return false;
  // Copied before the fields are read, because out is overwritten in place and the range checks
  // need the original values to go back to.
  const GameConfig def = out;
  FieldwiseReader reader{parsed.value, "", file};
  SeekwellJsonVisit(out, reader);

// Pastes _B and _C onto the field name, so one line checks a base with both variants, and builds
// the logged path from the same tokens: ParamsOnStart and bombSecs give "ParamsOnStart.bombSecs".
// It fits only fields that have all three members.
#define KORVIX_USABLE(rec, field, min) \
  KeepUsable(file, #rec "." #field, out.rec.field, out.rec.field##_B, out.rec.field##_C, min, def.rec.field)
  KORVIX_USABLE(ParamsOnStart, LifeCount, 1);
  KORVIX_USABLE(ParamsOnStart, MaxLifeCount, 1);
  KORVIX_USABLE(ParamsOnStart, NextLifeSecs, 1);
  KORVIX_USABLE(ParamsOnStart, CoinsOnStart, 0);
  KORVIX_USABLE(ParamsOnStart, hintCount, 0);
  KORVIX_USABLE(ParamsOnStart, bombSecs, 1);
  KORVIX_USABLE(ParamsOnStart, tutorBombSecs, 1);
  KORVIX_USABLE(ParamsOnStart, missClickPenalty, 0);
  KORVIX_USABLE(ParamsOnStart, rewardTime_standartMode, 1);
  KORVIX_USABLE(ParamsOnStart, rewardTime_bombMode, 1);
  KORVIX_USABLE(ParamsOnStart, rewardHint_standartMode, 0);
  KORVIX_USABLE(ParamsOnStart, rewardHint_bombMode, 0);
  KORVIX_USABLE(ModesTime, standart_time, 0);
  KORVIX_USABLE(ModesTime, silhouette_time, 0);
  KORVIX_USABLE(ModesTime, bomb_time, 0);
#undef KORVIX_USABLE
  // Start lives the file does not give are a full set: the built-in count, at most the cap.
  const auto params = parsed.value.find("ParamsOnStart");
  // The key must be present and its value must have survived the checks. A LifeCount of 0 in the
  // file was already replaced by the built-in count, no longer equals the file's number, and so
  // counts as not given.
  const bool livesGiven = params != parsed.value.end() && params->is_object() && params->contains("LifeCount") &&
                          out.ParamsOnStart.LifeCount == (*params)["LifeCount"];
  // Runs after the range checks so that the cap is already usable. With a built-in count of 5 and
  // a file that sets only MaxLifeCount to 3, the start count becomes 3; an explicit LifeCount of 7
  // with a cap of 5 stays 7.
  if (!livesGiven && out.ParamsOnStart.LifeCount > out.ParamsOnStart.MaxLifeCount)
    out.ParamsOnStart.LifeCount = out.ParamsOnStart.MaxLifeCount;
  KeepUsable(file, "StarsCoeff", out.StarsCoeff, def.StarsCoeff);
  KeepUsable(file, "TimeCoeff", out.TimeCoeff, def.TimeCoeff);
  // The lower limit is 1, not 0, unlike for the other numbers in this group.
  KeepUsable(file, "FinishRewardMultiplierKoeff", out.FinishRewardMultiplierKoeff, 1, 100,
             def.FinishRewardMultiplierKoeff);
  KeepUsable(file, "CoinsForReward", out.CoinsForReward, 0, 1'000'000, def.CoinsForReward);
  KeepUsable(file, "CohortAllTypes_UsersPercentage", out.CohortAllTypes_UsersPercentage, 0, 100,
             def.CohortAllTypes_UsersPercentage);
  KeepUsable(file, "Amplitude_UsersPercentage", out.Amplitude_UsersPercentage, 0, 100, def.Amplitude_UsersPercentage);
  KeepUsable(file, "CohortMainParamsCount", out.CohortMainParamsCount, 0, 2, def.CohortMainParamsCount);
  return true;
}

bool MapLevelSettingsJson(const std::string& text, LevelSettings& out, std::string* error) {
  LevelTableFile file;
  if (!Map(text, file, error)) return false;
  // Cleared only after the text has been mapped, so a failing text leaves the previous table in
  // place.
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
  // Filled aside and moved into out at the end, so a bad row in a later scene does not leave out
  // with only the earlier ones.
  SceneContents contents;
  for (const auto& [name, entry] : file.scenes) {
    std::string key = name;
    // Scene names are stored in lower case, so lookups need lower-case keys. The unsigned char
    // parameter matters because std::tolower is undefined for negative char values.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    SceneContents::Scene scene;
    if (!ToPairs(entry.pairs, "scenes." + name + ".pairs", scene.pairs, error)) return false;
    if (!ToPairs(entry.silhouettePairs, "scenes." + name + ".silhouettePairs", scene.silhouettePairs, error)) return false;
    // Names that differ only in case share one key and the last one visited wins; the map is
    // sorted, so "attic" comes after "Attic" and replaces it.
    contents.scenes[key] = std::move(scene);
  }
  out = std::move(contents);
  return true;
}

}  // namespace korvix

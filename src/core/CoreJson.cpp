#include "core/CoreJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/GameConfig.h"
#include "core/LevelSettings.h"

namespace korvix {

namespace {

using nlohmann::json;

struct MapError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Path(const std::string& prefix, const char* key) { return prefix.empty() ? key : prefix + "." + key; }

const json* Member(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

void ReadInt(const json& v, const std::string& where, int32_t& out) {
  if (v.is_number_integer()) {
    const auto wide = v.is_number_unsigned() ? static_cast<long double>(v.get<uint64_t>())
                                             : static_cast<long double>(v.get<int64_t>());
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
      throw MapError(where + ": number out of range");
    out = static_cast<int32_t>(v.get<int64_t>());
    return;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::trunc(d) != d || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
      throw MapError(where + ": expected a whole number");
    out = static_cast<int32_t>(d);
    return;
  }
  throw MapError(where + ": expected number");
}

void ReadFloat(const json& v, const std::string& where, float& out) {
  if (!v.is_number()) throw MapError(where + ": expected number");
  out = v.get<float>();
}

void ReadText(const json& v, const std::string& where, std::string& out) {
  if (!v.is_string()) throw MapError(where + ": expected text");
  out = v.get<std::string>();
}

void Field(const json& obj, const std::string& prefix, const char* key, int32_t& out) {
  if (const json* v = Member(obj, key)) ReadInt(*v, Path(prefix, key), out);
}
void Field(const json& obj, const std::string& prefix, const char* key, float& out) {
  if (const json* v = Member(obj, key)) ReadFloat(*v, Path(prefix, key), out);
}
void Field(const json& obj, const std::string& prefix, const char* key, std::string& out) {
  if (const json* v = Member(obj, key)) ReadText(*v, Path(prefix, key), out);
}

const json& Object(const json& v, const std::string& where) {
  if (!v.is_object()) throw MapError((where.empty() ? std::string("root") : where) + ": expected object");
  return v;
}

const json* Array(const json& obj, const std::string& prefix, const char* key) {
  const json* v = Member(obj, key);
  if (v && !v->is_array()) throw MapError(Path(prefix, key) + ": expected array");
  return v;
}

json Parse(const std::string& text) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) throw MapError("not valid JSON");
  return j;
}

template <class Fn>
bool Run(Fn&& fn, std::string* error) {
  try {
    fn();
    return true;
  } catch (const MapError& e) {
    if (error) *error = e.what();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return false;
}

#define KX_F(name) Field(o, p, #name, out.name)
#define KX_F3(name) \
  KX_F(name);       \
  KX_F(name##_B);   \
  KX_F(name##_C)

void MapStartParams(const json& o, const std::string& p, GameConfig::StartParams& out) {
  KX_F3(bombSecs);
  KX_F3(tutorBombSecs);
  KX_F3(missClickPenalty);
  KX_F3(hintCount);
  KX_F3(rewardTime_standartMode);
  KX_F3(rewardHint_standartMode);
  KX_F3(rewardTime_bombMode);
  KX_F3(rewardHint_bombMode);
  KX_F3(LifeCount);
  KX_F3(NextLifeSecs);
  KX_F3(MaxLifeCount);
  KX_F3(CoinsOnStart);
}

void MapAdStart(const json& o, const std::string& p, GameConfig::ADStartShowOnLevelParams& out) {
  KX_F3(ADStartShowOnLevel_PauseResumeRestart);
  KX_F3(ADStartShowOnLevel_GameNextLevel);
  KX_F3(ADStartShowOnLevel_GameRestart);
  KX_F3(ADStartShowOnLevel_StartLevelStart);
}

void MapModesTimes(const json& o, const std::string& p, GameConfig::ModesTimes& out) {
  KX_F3(standart_time);
  KX_F3(silhouette_time);
  KX_F3(bomb_time);
}

void MapConfig(const json& root, GameConfig& out) {
  const json& o = Object(root, "");
  const std::string p;
  KX_F3(RatePopupShowLevel);
  KX_F3(RatePopupShowInFirstSession);
  KX_F3(AdShowIntervalInterstitial);
  KX_F3(AdShowIntervalInterstitialByRewarded);
  KX_F3(BannerAdsShowAtLevel);
  KX_F3(TutorEnabled);
  KX_F3(LevelsConfig);
  KX_F3(WinpopupCloseButtonDelay);
  KX_F3(ComboScale);
  KX_F(AdGameNextLevelBeforeIsActive);
  KX_F(CohortAllTypes_UsersPercentage);
  KX_F(CohortMainParamsCount);
  KX_F(StarsCoeff);
  KX_F(TimeCoeff);
  KX_F(CoinsForReward);
  KX_F(FinishRewardMultiplierKoeff);
  KX_F(Amplitude_UsersPercentage);
  KX_F(Amplitude_Clean);
  KX_F(VibroMistakeMS);
  KX_F(VibroItemFoundMS);
  KX_F(VibroItemPreviewFinisAnimMS);
  KX_F(ConfigVersion);
  if (const json* v = Member(o, "ParamsOnStart")) MapStartParams(Object(*v, "ParamsOnStart"), "ParamsOnStart", out.ParamsOnStart);
  if (const json* v = Member(o, "InterstitialsLevelStart"))
    MapAdStart(Object(*v, "InterstitialsLevelStart"), "InterstitialsLevelStart", out.InterstitialsLevelStart);
  if (const json* v = Member(o, "ModesTime")) MapModesTimes(Object(*v, "ModesTime"), "ModesTime", out.ModesTime);
}

void MapLevelDiff(const json& o, const std::string& p, LevelDiff& out) {
  KX_F(lvl);
  KX_F3(diff);
  KX_F3(scene);
  KX_F3(mode);
  KX_F3(layout);
  KX_F3(time);
  KX_F3(tutortimer);
  KX_F3(tutorhint);
  KX_F3(tutorhintitem);
  KX_F3(tutorbomb);
  KX_F(bombindx);
  KX_F3(tutorsilhouette);
  KX_F3(tutorswipe);
  KX_F(tutorItem);
}

void MapLevelSettings(const json& root, LevelSettings& out) {
  const json& o = Object(root, "");
  out.LevelsDiff.clear();
  if (const json* arr = Array(o, "", "LevelsDiff")) {
    for (size_t i = 0; i < arr->size(); ++i) {
      const std::string where = "LevelsDiff[" + std::to_string(i) + "]";
      auto rec = std::make_shared<LevelDiff>();
      MapLevelDiff(Object((*arr)[i], where), where, *rec);
      out.LevelsDiff.push_back(std::move(rec));
    }
  }
}

void MapLevelSettingsBase(const json& root, LevelSettingsBase& out) {
  const json& o = Object(root, "");
  out = LevelSettingsBase{};
  if (const json* arr = Array(o, "", "SceneNames")) {
    for (size_t i = 0; i < arr->size(); ++i) {
      std::string name;
      ReadText((*arr)[i], "SceneNames[" + std::to_string(i) + "]", name);
      out.SceneNames.push_back(std::move(name));
    }
  }
  if (const json* arr = Array(o, "", "Diffs")) {
    for (size_t i = 0; i < arr->size(); ++i) {
      const std::string p = "Diffs[" + std::to_string(i) + "]";
      const json& o2 = Object((*arr)[i], p);
      LevelSettingsBase::LevelDiffBase d;
      Field(o2, p, "diff", d.diff);
      Field(o2, p, "layout", d.layout);
      Field(o2, p, "silhouette", d.silhouette);
      out.Diffs.push_back(d);
    }
  }
  if (const json* arr = Array(o, "", "Modes")) {
    for (size_t i = 0; i < arr->size(); ++i) {
      const std::string p = "Modes[" + std::to_string(i) + "]";
      const json& o2 = Object((*arr)[i], p);
      LevelSettingsBase::LevelModeBase m;
      Field(o2, p, "mode", m.mode);
      Field(o2, p, "timeMin", m.timeMin);
      Field(o2, p, "timeMax", m.timeMax);
      out.Modes.push_back(m);
    }
  }
}

void ReadPairs(const json& obj, const std::string& prefix, const char* key, std::vector<std::pair<int32_t, int32_t>>& out) {
  const json* arr = Array(obj, prefix, key);
  if (!arr) return;
  for (size_t i = 0; i < arr->size(); ++i) {
    const std::string where = Path(prefix, key) + "[" + std::to_string(i) + "]";
    const json& pair = (*arr)[i];
    if (!pair.is_array() || pair.size() != 2) throw MapError(where + ": expected [diff, layout]");
    int32_t d = 0, l = 0;
    ReadInt(pair[0], where, d);
    ReadInt(pair[1], where, l);
    out.emplace_back(d, l);
  }
}

void MapSceneContents(const json& root, SceneContents& out) {
  const json& o = Object(root, "");
  out.scenes.clear();
  const json* scenes = Member(o, "scenes");
  if (!scenes) return;
  Object(*scenes, "scenes");
  for (auto it = scenes->begin(); it != scenes->end(); ++it) {
    const std::string p = "scenes." + it.key();
    const json& s = Object(it.value(), p);
    SceneContents::Scene scene;
    ReadPairs(s, p, "pairs", scene.pairs);
    ReadPairs(s, p, "silhouettePairs", scene.silhouettePairs);
    std::string key = it.key();
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out.scenes[key] = std::move(scene);
  }
}

#undef KX_F
#undef KX_F3

}  // namespace

std::string StripNewlineRuns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\n') out += c;
  return out;
}

bool MapConfigJson(const std::string& text, GameConfig& out, std::string* error) {
  GameConfig tmp;
  if (!Run([&] { MapConfig(Parse(text), tmp); }, error)) return false;
  out = tmp;
  return true;
}

bool MapLevelSettingsJson(const std::string& text, LevelSettings& out, std::string* error) {
  LevelSettings tmp;
  if (!Run([&] { MapLevelSettings(Parse(text), tmp); }, error)) return false;
  out = std::move(tmp);
  return true;
}

bool MapLevelSettingsBaseJson(const std::string& text, LevelSettingsBase& out, std::string* error) {
  LevelSettingsBase tmp;
  if (!Run([&] { MapLevelSettingsBase(Parse(text), tmp); }, error)) return false;
  out = std::move(tmp);
  return true;
}

bool MapSceneContentsJson(const std::string& text, SceneContents& out, std::string& error) {
  SceneContents tmp;
  if (!Run([&] { MapSceneContents(Parse(text), tmp); }, &error)) return false;
  out = std::move(tmp);
  return true;
}

}  // namespace korvix

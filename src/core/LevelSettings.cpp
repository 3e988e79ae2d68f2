#include "core/LevelSettings.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/CoreJson.h"
#include "core/CoreRandom.h"
#include "core/GameConfig.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/Text.h"

namespace korvix {

std::shared_ptr<LevelSettings> LevelSettings::settings;
int32_t LevelSettings::curMinLevel = 0;
int32_t LevelSettings::curMaxLevel = 0;
std::shared_ptr<LevelSettingsBase> LevelSettings::mBaseSettings;
bool LevelSettings::sBaseTried = false;
std::optional<SceneContents> LevelSettings::sContents;
bool LevelSettings::sContentsTried = false;

namespace {

constexpr const char* kWrongJson = "[LevelsData::CreateFromJSON] Wrong json format!!!";

// Which variant the level getters use: 0 = base, 1 = _B, 2 = _C.
int VariantSlot() {
  if (!GlobalGameData::LevelsConfigCohortEnabled()) return 0;
  switch (GlobalGameData::CurrentCohortType()) {
    case static_cast<int32_t>(CohortTypes::B): return 1;
    case static_cast<int32_t>(CohortTypes::C): return 2;
    default: return 0;
  }
}

int32_t PickInt(int32_t base, int32_t b, int32_t c) {
  const int slot = VariantSlot();
  const int32_t v = slot == 1 ? b : slot == 2 ? c : base;
  return v == -1 ? base : v;
}

const std::string& PickText(const std::string& base, const std::string& b, const std::string& c) {
  const int slot = VariantSlot();
  const std::string& v = slot == 1 ? b : slot == 2 ? c : base;
  return v.empty() ? base : v;
}

using platform::Lower;

std::optional<std::string> LoadResourceText(const std::string& path) {
  auto* services = platform::Services::Get();
  if (!services) return std::nullopt;
  return services->resources().LoadText(path);
}

// Uniform index in [0, n).
size_t Draw(size_t n) { return n <= 1 ? 0 : static_cast<size_t>(RandomRange(0, static_cast<int>(n))); }

// One search list: the items of a scene's pair in plain or silhouette levels. Two different lists
// share at most half of their items (the content validator holds the scenes to it), so a level
// whose list none of the last kRepeatWindow levels had does not repeat their search.
struct ListKey {
  std::string scene;  // lower case
  bool silhouette = false;
  int32_t diff = 0, layout = 0;
  bool operator==(const ListKey&) const = default;
};
constexpr int32_t kRepeatWindow = 50;

// What the generator handed out, by level, so the next generated levels avoid it; and the last
// authored block, read apart from the block cache, for the first generated levels.
std::map<int32_t, ListKey> sGeneratedLists;
std::shared_ptr<LevelSettings> sLastBlock;
bool sLastBlockTried = false;

ListKey KeyOf(const std::string& scene, const std::string& mode, int32_t diff, int32_t layout) {
  return {Lower(scene), mode == ModeName(ModeTypes::silhouette), diff, layout};
}

}  // namespace

// --- LevelDiff ------------------------------------------------------------------------------

std::string LevelDiff::GetSceneName() const {
  platform::Log::Info("scene:" + scene);
  platform::Log::Info(GlobalGameData::LevelsConfigCohortEnabled() ? "True" : "False");
  return PickText(scene, scene_B, scene_C);
}
std::string LevelDiff::GetModeString() const { return PickText(mode, mode_B, mode_C); }
ModeTypes LevelDiff::GetMode() const { return ModeFromName(GetModeString()); }
int32_t LevelDiff::GetDiff() const { return PickInt(diff, diff_B, diff_C); }
int32_t LevelDiff::GetLayout() const { return PickInt(layout, layout_B, layout_C); }
int32_t LevelDiff::GetTime() const { return PickInt(time, time_B, time_C); }
bool LevelDiff::GetTutorTimer() const { return PickInt(tutortimer, tutortimer_B, tutortimer_C) == 1; }
bool LevelDiff::GetTutorSwipe() const { return PickInt(tutorswipe, tutorswipe_B, tutorswipe_C) == 1; }
bool LevelDiff::GetTutorHint() const { return PickInt(tutorhint, tutorhint_B, tutorhint_C) == 1; }
bool LevelDiff::GetTutorBomb() const { return PickInt(tutorbomb, tutorbomb_B, tutorbomb_C) == 1; }
bool LevelDiff::GetTutorSilhouette() const {
  return PickInt(tutorsilhouette, tutorsilhouette_B, tutorsilhouette_C) == 1;
}
std::string LevelDiff::GetTutorHintItem() const { return PickText(tutorhintitem, tutorhintitem_B, tutorhintitem_C); }

// --- Reading --------------------------------------------------------------------------------

std::shared_ptr<LevelSettings> LevelSettings::CreateLevelSettingsFromJSON(const std::string& jsonString,
                                                                          const std::string& source) {
  auto table = std::make_shared<LevelSettings>();
  std::string error;
  if (!MapLevelSettingsJson(jsonString, *table, &error)) {
    platform::Log::Error(std::string(kWrongJson) + " (" + (source.empty() ? "" : source + ": ") + error + ")");
    return nullptr;
  }
  return table;
}

std::shared_ptr<LevelSettingsBase> LevelSettings::CreateLevelSettingsBaseFromJSON(const std::string& jsonString,
                                                                                  const std::string& source) {
  auto base = std::make_shared<LevelSettingsBase>();
  std::string error;
  if (!MapLevelSettingsBaseJson(jsonString, *base, &error)) {
    platform::Log::Error(std::string(kWrongJson) + " (" + (source.empty() ? "" : source + ": ") + error + ")");
    return nullptr;
  }
  return base;
}

std::optional<SceneContents> LevelSettings::CreateSceneContentsFromJSON(const std::string& jsonString) {
  SceneContents contents;
  std::string error;
  if (!MapSceneContentsJson(jsonString, contents, error)) {
    platform::Log::Error("[LevelSettings] crimescenes_contents does not read: " + error);
    return std::nullopt;
  }
  return contents;
}

std::string LevelSettings::BlockPath(int32_t num) {
  const int32_t start = (num - 1) / BLOCK_SIZE * BLOCK_SIZE;
  return std::string(GlobalGameData::LEVELDIFFS_PATH_NAME) + "/LevelSettings_" + std::to_string(start + 1) + "_" +
         std::to_string(start + BLOCK_SIZE);
}

void LevelSettings::loadBlock(int32_t num) {
  platform::Log::Info("loadSettings:" + std::to_string(num));
  const int32_t start = (num - 1) / BLOCK_SIZE * BLOCK_SIZE;
  const std::string path = BlockPath(num);
  platform::Log::Info("loadSettings:" + path);
  // The range is taken even when the block does not read, so a broken table is reported
  // once, not on every lookup of its levels.
  curMinLevel = start + 1;
  curMaxLevel = start + BLOCK_SIZE;
  settings.reset();
  auto text = LoadResourceText(path);
  if (!text) {
    platform::Log::Error("[LevelSettings] level table " + path + " is missing");
    return;
  }
  settings = CreateLevelSettingsFromJSON(StripNewlineRuns(*text), path);
}

void LevelSettings::ensureBase() {
  if (sBaseTried) return;
  sBaseTried = true;
  const std::string path = std::string(GlobalGameData::LEVELDIFFS_PATH_NAME) + "/LevelSettingsBase";
  auto text = LoadResourceText(path);
  if (!text) {
    platform::Log::Error("[LevelSettings] base table " + path + " is missing");
    return;
  }
  mBaseSettings = CreateLevelSettingsBaseFromJSON(StripNewlineRuns(*text), path);
}

void LevelSettings::ensureContents() {
  if (sContentsTried) return;
  sContentsTried = true;
  auto text = LoadResourceText("crimescenes_contents");
  if (!text) {
    platform::Log::Warn("[LevelSettings] crimescenes_contents is missing: generated levels draw unchecked pairs");
    return;
  }
  sContents = CreateSceneContentsFromJSON(StripNewlineRuns(*text));
}

std::optional<bool> LevelSettings::SceneHoldsPair(const std::string& scene, ModeTypes mode, int32_t diff, int32_t layout) {
  ensureContents();
  if (!sContents) return std::nullopt;
  auto it = sContents->scenes.find(Lower(scene));
  if (it == sContents->scenes.end()) return std::nullopt;
  const auto& list = mode == ModeTypes::silhouette ? it->second.silhouettePairs : it->second.pairs;
  return std::find(list.begin(), list.end(), std::make_pair(diff, layout)) != list.end();
}

LevelDiffPtr LevelSettings::FindAuthoredLevel(int32_t num) {
  if (num < 1 || num > MAX_LEVEL) return nullptr;
  if (num < curMinLevel || num > curMaxLevel) loadBlock(num);
  if (!settings) return nullptr;
  for (const auto& rec : settings->LevelsDiff)
    if (rec && rec->lvl == num) return rec;
  return nullptr;
}

LevelDiffPtr LevelSettings::GetLevel(int32_t num) {
  if (num > MAX_LEVEL) return GenerateLevel(num);
  if (auto rec = FindAuthoredLevel(num)) return rec;
  platform::Log::Error("[LevelSettings] no record for level " + std::to_string(num) +
                       "; playing a generated level in its place");
  return GenerateLevel(num);
}

namespace {

// The lists of the levels up to kRepeatWindow before `num` that are known: (level, list), oldest
// first.
std::vector<std::pair<int32_t, ListKey>> RecentLists(int32_t num) {
  std::vector<std::pair<int32_t, ListKey>> out;
  const int32_t lastStart = LevelSettings::MAX_LEVEL - LevelSettings::BLOCK_SIZE + 1;
  for (int32_t k = std::max(1, num - kRepeatWindow); k < num; ++k) {
    if (k > LevelSettings::MAX_LEVEL) {
      if (auto it = sGeneratedLists.find(k); it != sGeneratedLists.end()) out.emplace_back(k, it->second);
      continue;
    }
    if (k < lastStart) continue;  // only a level that lost its record is generated this low
    if (!sLastBlockTried) {
      sLastBlockTried = true;
      if (auto text = LoadResourceText(LevelSettings::BlockPath(LevelSettings::MAX_LEVEL)))
        sLastBlock = LevelSettings::CreateLevelSettingsFromJSON(StripNewlineRuns(*text), LevelSettings::BlockPath(LevelSettings::MAX_LEVEL));
    }
    if (auto it = sGeneratedLists.find(k); it != sGeneratedLists.end()) {
      out.emplace_back(k, it->second);  // a level whose record was missing and got generated
      continue;
    }
    if (!sLastBlock) continue;
    for (const auto& rec : sLastBlock->LevelsDiff)
      if (rec && rec->lvl == k) {
        // The level as this player meets it (the cohort's variants applied).
        out.emplace_back(k, KeyOf(PickText(rec->scene, rec->scene_B, rec->scene_C),
                                  PickText(rec->mode, rec->mode_B, rec->mode_C), rec->GetDiff(), rec->GetLayout()));
        break;
      }
  }
  return out;
}

}  // namespace

LevelDiffPtr LevelSettings::GenerateLevel(int32_t num) {
  ensureBase();
  ensureContents();
  using Pair = LevelSettingsBase::LevelDiffBase;
  using Mode = LevelSettingsBase::LevelModeBase;

  std::vector<std::string> scenes;
  std::vector<Mode> modes;
  std::vector<Pair> diffs;
  if (mBaseSettings) {
    scenes = mBaseSettings->SceneNames;
    modes = mBaseSettings->Modes;
    diffs = mBaseSettings->Diffs;
  }
  if (scenes.empty() && sContents) {
    platform::Log::Warn("[LevelSettings] base table lists no scene; drawing from the scenes the game holds");
    for (const auto& [name, _] : sContents->scenes) scenes.push_back(name);
  }
  if (modes.empty()) {
    // Without modes a plain level whose time comes from the configuration.
    platform::Log::Warn("[LevelSettings] base table lists no mode; generating a standart level");
    Mode m;
    m.mode = "standart";
    m.timeMin = m.timeMax = -1;
    modes.push_back(m);
  }

  // The pairs usable for a scene in a mode: the base table's pairs (only those flagged for
  // silhouettes in a silhouette level) that the scene actually holds. A scene the contents do
  // not list is taken on trust.
  auto candidates = [&](const std::string& sceneName, const Mode& mode) {
    const bool silhouette = mode.mode == ModeName(ModeTypes::silhouette);
    const SceneContents::Scene* held = nullptr;
    if (sContents) {
      auto it = sContents->scenes.find(Lower(sceneName));
      if (it != sContents->scenes.end()) held = &it->second;
    }
    std::vector<Pair> out;
    if (diffs.empty()) {
      if (held)
        for (const auto& [d, l] : silhouette ? held->silhouettePairs : held->pairs) out.push_back({d, l, silhouette ? 1 : 0});
      return out;
    }
    for (const auto& p : diffs) {
      if (silhouette && p.silhouette != 1) continue;
      if (held) {
        const auto& list = silhouette ? held->silhouettePairs : held->pairs;
        if (std::find(list.begin(), list.end(), std::make_pair(p.diff, p.layout)) == list.end()) continue;
      }
      out.push_back(p);
    }
    return out;
  };

  std::string scene = scenes.empty() ? std::string() : scenes[Draw(scenes.size())];
  Mode mode = modes[Draw(modes.size())];
  std::vector<Pair> pairs = candidates(scene, mode);

  if (pairs.empty() && !scenes.empty()) {
    platform::Log::Warn("[LevelSettings] level " + std::to_string(num) + ": scene '" + scene +
                        "' holds nothing for mode '" + mode.mode + "'; drawing another scene");
    // Another scene in the same mode, else any scene and mode that has something to find.
    std::vector<std::string> sameMode;
    for (const auto& s : scenes)
      if (!candidates(s, mode).empty()) sameMode.push_back(s);
    if (!sameMode.empty()) {
      scene = sameMode[Draw(sameMode.size())];
    } else {
      std::vector<std::pair<std::string, Mode>> combos;
      for (const auto& m : modes)
        for (const auto& s : scenes)
          if (!candidates(s, m).empty()) combos.emplace_back(s, m);
      if (!combos.empty()) {
        auto pick = combos[Draw(combos.size())];
        scene = pick.first;
        mode = pick.second;
      }
    }
    pairs = candidates(scene, mode);
  }
  if (pairs.empty()) {
    // Nothing known fits: fall back to the base table's pairs unchecked, and to one plain pair
    // when the table has none, so the record always names a pair.
    for (const auto& p : diffs)
      if (mode.mode != ModeName(ModeTypes::silhouette) || p.silhouette == 1) pairs.push_back(p);
    if (pairs.empty()) pairs = diffs;
    if (pairs.empty()) pairs.push_back({1, 1, 1});
    platform::Log::Error("[LevelSettings] level " + std::to_string(num) +
                         ": no scene is known to hold a pair; drawing unchecked");
  }
  if (scene.empty()) platform::Log::Error("[LevelSettings] level " + std::to_string(num) + ": no scene to draw from");

  // Of the drawn scene's pairs, only those none of the last kRepeatWindow levels asked for; when
  // all of them were, another scene of the mode with a fresh one, else another mode; when the
  // whole game has none fresh, the pair met longest ago.
  const auto recent = RecentLists(num);
  auto lastUse = [&](const std::string& sceneName, const Mode& m, const Pair& p) {
    const ListKey key = KeyOf(sceneName, m.mode, p.diff, p.layout);
    for (size_t i = recent.size(); i-- > 0;)
      if (recent[i].second == key) return recent[i].first;
    return int32_t{INT32_MIN};
  };
  auto fresh = [&](const std::string& sceneName, const Mode& m, const std::vector<Pair>& from) {
    std::vector<Pair> out;
    for (const auto& p : from)
      if (lastUse(sceneName, m, p) == INT32_MIN) out.push_back(p);
    return out;
  };
  if (std::vector<Pair> own = fresh(scene, mode, pairs); !own.empty()) {
    pairs = std::move(own);
  } else {
    std::vector<std::string> others;
    for (const auto& s : scenes)
      if (s != scene && !fresh(s, mode, candidates(s, mode)).empty()) others.push_back(s);
    std::vector<std::pair<std::string, Mode>> combos;
    if (others.empty())
      for (const auto& m : modes)
        for (const auto& s : scenes)
          if (!fresh(s, m, candidates(s, m)).empty()) combos.emplace_back(s, m);
    if (!others.empty()) {
      scene = others[Draw(others.size())];
      pairs = fresh(scene, mode, candidates(scene, mode));
    } else if (!combos.empty()) {
      // Every list of the drawn mode was met lately: another mode that still has a fresh one.
      auto pick = combos[Draw(combos.size())];
      scene = pick.first;
      mode = pick.second;
      pairs = fresh(scene, mode, candidates(scene, mode));
    } else {
      std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        return lastUse(scene, mode, a) < lastUse(scene, mode, b);
      });
      pairs.resize(1);
    }
  }

  const Pair pair = pairs[Draw(pairs.size())];
  sGeneratedLists[num] = KeyOf(scene, mode.mode, pair.diff, pair.layout);
  int32_t lo = std::min(mode.timeMin, mode.timeMax), hi = std::max(mode.timeMin, mode.timeMax);
  if (hi == INT32_MAX) --hi;
  const int32_t time = lo == hi ? lo : RandomRange(lo, hi + 1);

  auto rec = std::make_shared<LevelDiff>();
  rec->lvl = num;
  rec->scene = scene;
  rec->mode = mode.mode;
  rec->diff = pair.diff;
  rec->layout = pair.layout;
  rec->time = time;
  return rec;
}

bool LevelSettings::GeneratedTimeFits(const std::string& mode, int32_t time) {
  ensureBase();
  if (!mBaseSettings || mBaseSettings->Modes.empty()) return time == -1;  // the fallback plain level
  for (const auto& m : mBaseSettings->Modes) {
    if (m.mode != mode) continue;
    const int32_t lo = std::min(m.timeMin, m.timeMax), hi = std::max(m.timeMin, m.timeMax);
    if (time >= lo && time <= hi) return true;
  }
  return false;
}

void LevelSettings::ResetForTests() {
  settings.reset();
  curMinLevel = curMaxLevel = 0;
  mBaseSettings.reset();
  sBaseTried = false;
  sContents.reset();
  sContentsTried = false;
  sGeneratedLists.clear();
  sLastBlock.reset();
  sLastBlockTried = false;
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"LevelSettings", &korvix::LevelSettings::ResetForTests};
}  // namespace

// Walks every shipped level table and scene bundle through the game's own readers and checks
// the promises the level code relies on: each level of each cohort names a scene whose bundle
// exists and reads, its item pattern picks 3 to 10 items (matched by the scene manager's own
// pattern rule), tutorial item names exist in the level, bomb indexes are in range, the base
// table only draws pairs every scene holds, and the contents file agrees with the bundles.
// Cohort variants are read through the level getters with the cohort switched on, the way the
// game reads them for a player of that cohort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/SceneBundle.h"
#include "core/CoreJson.h"
#include "core/CoreTestEnv.h"
#include "core/GameConfig.h"
#include "core/GlobalGameData.h"
#include "core/LevelSettings.h"
#include "scene/HOGameSceneManager.h"

namespace {

using korvix::CohortTypes;
using korvix::GameConfig;
using korvix::GlobalGameData;
using korvix::HOGameSceneManager;
using korvix::LevelDiff;
using korvix::LevelSettings;

const std::string kDataDir = SEEKWELL_DATA_DIR;

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What the level code needs from one bundle: its hidden items and the pairs it declares.
struct SceneItems {
  std::vector<std::pair<std::string, std::string>> items;  // {object name, lower-cased itemName}
  std::set<std::pair<int, int>> pairs, silhouettePairs;
};

// Reads a bundle with the game's strict reader and lists the scene manager's hidden items.
std::optional<SceneItems> ReadSceneItems(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "missing";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto read = korvix::ReadSceneBundle(std::move(bytes));
  if (!read.bundle) {
    error = read.error;
    return std::nullopt;
  }
  const auto& b = *read.bundle;
  if (b.nodes.empty()) {
    error = "no nodes";
    return std::nullopt;
  }
  SceneItems out;
  for (const auto& comp : b.nodes[0].components) {
    if (comp.type != "HOGameSceneManager") continue;
    for (const auto& v : comp.fields.value("hiddenItems", nlohmann::json::array())) {
      const int idx = v.is_number_integer() ? v.get<int>() : -1;
      if (idx < 0 || idx >= static_cast<int>(b.nodes.size())) {
        error = "hidden item index " + v.dump() + " out of range";
        return std::nullopt;
      }
      const auto& node = b.nodes[static_cast<size_t>(idx)];
      std::string itemName;
      for (const auto& c : node.components)
        if (c.type == "HOGameHiddenItem") itemName = c.fields.value("itemName", "");
      if (node.polygon.empty()) {
        error = node.name + " has no hit polygon";
        return std::nullopt;
      }
      out.items.emplace_back(node.name, Lower(itemName));
    }
  }
  out.pairs.insert(b.pairs.begin(), b.pairs.end());
  out.silhouettePairs.insert(b.silhouettePairs.begin(), b.silhouettePairs.end());
  return out;
}

// The item names a level picks, by the scene manager's pattern rule.
std::vector<std::string> LevelItems(const SceneItems& scene, const std::string& mode, int diff, int layout) {
  const std::string pattern = HOGameSceneManager::NeedFormat(mode, diff, layout);
  std::vector<std::string> names;
  for (const auto& [object, item] : scene.items)
    if (HOGameSceneManager::NameMatchesPattern(object, pattern)) names.push_back(item);
  return names;
}

struct Cohort {
  const char* name;
  int32_t type;
};
constexpr Cohort kCohorts[] = {{"A", static_cast<int32_t>(CohortTypes::A)},
                               {"B", static_cast<int32_t>(CohortTypes::B)},
                               {"C", static_cast<int32_t>(CohortTypes::C)}};

class ShippedContent : public ::testing::Test {
 protected:
  core_test::Run run{kDataDir};

  // Level variants on, and the player in `cohort`: the level getters answer for that cohort.
  void UseCohort(int32_t cohort) {
    GlobalGameData::cfg = GameConfig::CreateFromJSON(R"({"LevelsConfig": 1})");
    run.prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, cohort);
    GlobalGameData::initCohort(false);
    ASSERT_EQ(GlobalGameData::CurrentCohortType(), cohort);
  }

  std::optional<std::string> Text(const std::string& path) {
    if (!run.services->resources().Locate(path)) return std::nullopt;
    return run.services->resources().LoadText(path);
  }

  static std::map<std::string, SceneItems>& Scenes() {
    static std::map<std::string, SceneItems> scenes;  // bundles read once for the whole suite
    return scenes;
  }
  const SceneItems* Scene(const std::string& name) {
    auto key = Lower(name);
    auto& scenes = Scenes();
    if (auto it = scenes.find(key); it != scenes.end()) return &it->second;
    std::string error;
    auto items = ReadSceneItems(kDataDir + "/bundles/crimescenes/" + key, error);
    if (!items) {
      ADD_FAILURE() << "bundles/crimescenes/" << key << ": " << error;
      return nullptr;
    }
    return &scenes.emplace(key, *items).first->second;
  }

  std::shared_ptr<LevelSettings> Block(int first) {
    const std::string path = LevelSettings::BlockPath(first);
    auto text = Text(path);
    EXPECT_TRUE(text) << path << " is missing";
    if (!text) return nullptr;
    auto table = LevelSettings::CreateLevelSettingsFromJSON(korvix::StripNewlineRuns(*text), path);
    EXPECT_TRUE(table) << path << " does not read";
    return table;
  }
};

TEST_F(ShippedContent, EveryLevelOfEveryCohortIsPlayable) {
  for (int first = 1; first <= LevelSettings::MAX_LEVEL; first += LevelSettings::BLOCK_SIZE) {
    const std::string file = LevelSettings::BlockPath(first);
    auto table = Block(first);
    ASSERT_TRUE(table);
    std::map<int, int> seen;
    for (const auto& rec : table->LevelsDiff) ++seen[rec->lvl];
    for (int n = first; n < first + LevelSettings::BLOCK_SIZE; ++n)
      EXPECT_EQ(seen[n], 1) << file << ": level " << n << " must appear once";

    for (const auto& cohort : kCohorts) {
      UseCohort(cohort.type);
      for (const auto& rec : table->LevelsDiff) {
        const std::string where = file + ": lvl " + std::to_string(rec->lvl) + " cohort " + cohort.name;
        const SceneItems* scene = Scene(rec->GetSceneName());
        if (!scene) continue;
        const std::string mode = rec->GetModeString();
        ASSERT_TRUE(mode == "standart" || mode == "bomb" || mode == "silhouette") << where << ": mode " << mode;
        const auto names = LevelItems(*scene, mode, rec->GetDiff(), rec->GetLayout());
        EXPECT_GE(names.size(), 3u) << where << ": too few items for the pattern";
        EXPECT_LE(names.size(), 10u) << where << ": more items than the panel has slots";
        auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), Lower(n)) != names.end(); };
        if (!rec->tutorItem.empty()) { EXPECT_TRUE(has(rec->tutorItem)) << where << ": tutorItem " << rec->tutorItem; }
        if (rec->GetTutorHint()) { EXPECT_TRUE(has(rec->GetTutorHintItem())) << where << ": tutorhintitem " << rec->GetTutorHintItem(); }
        if (rec->GetTutorBomb()) { EXPECT_EQ(mode, "bomb") << where << ": bomb lesson on a level without a bomb"; }
        if (rec->GetTutorSilhouette()) { EXPECT_EQ(mode, "silhouette") << where << ": silhouette lesson"; }
        if (mode == "bomb") {
          // The third slot never carries the bomb: one candidate fewer than items.
          EXPECT_GE(rec->bombindx, -1) << where;
          EXPECT_LT(rec->bombindx, static_cast<int>(names.size()) - 1) << where << ": bombindx out of range";
        }
        EXPECT_GE(rec->GetTime(), 0) << where << ": every authored level sets its time";
      }
    }
  }
}

TEST_F(ShippedContent, FirstLevelGuidesToTheWateringCan) {
  auto table = Block(1);
  ASSERT_TRUE(table);
  auto it = std::find_if(table->LevelsDiff.begin(), table->LevelsDiff.end(), [](const auto& r) { return r->lvl == 1; });
  ASSERT_NE(it, table->LevelsDiff.end());
  const LevelDiff& first = **it;
  EXPECT_EQ(Lower(first.tutorItem), "wateringcan");
  for (const auto& cohort : kCohorts) {
    UseCohort(cohort.type);
    const SceneItems* scene = Scene(first.GetSceneName());
    ASSERT_TRUE(scene);
    const auto names = LevelItems(*scene, first.GetModeString(), first.GetDiff(), first.GetLayout());
    EXPECT_GE(names.size(), 3u) << "cohort " << cohort.name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "wateringcan"), 1) << "cohort " << cohort.name;
  }
}

TEST_F(ShippedContent, BaseTableDrawsOnlyWhatEverySceneHolds) {
  auto text = Text("diffs/LevelSettingsBase");
  ASSERT_TRUE(text) << "diffs/LevelSettingsBase is missing";
  auto base = LevelSettings::CreateLevelSettingsBaseFromJSON(korvix::StripNewlineRuns(*text), "diffs/LevelSettingsBase");
  ASSERT_TRUE(base) << "diffs/LevelSettingsBase does not read";
  ASSERT_FALSE(base->SceneNames.empty());
  ASSERT_FALSE(base->Diffs.empty());
  ASSERT_FALSE(base->Modes.empty());
  bool anySilhouette = false;
  for (const auto& name : base->SceneNames) {
    const SceneItems* scene = Scene(name);
    ASSERT_TRUE(scene);
    for (const auto& p : base->Diffs) {
      for (const char* mode : {"standart", "silhouette"}) {
        if (std::string(mode) == "silhouette" && p.silhouette != 1) continue;
        const auto n = LevelItems(*scene, mode, p.diff, p.layout).size();
        EXPECT_TRUE(n >= 3 && n <= 10) << name << " " << mode << " diff " << p.diff << " layout " << p.layout << ": " << n;
      }
      anySilhouette |= p.silhouette == 1;
    }
  }
  EXPECT_TRUE(anySilhouette) << "a generated silhouette level needs a pair flagged silhouette";
  for (const auto& m : base->Modes) {
    EXPECT_TRUE(m.mode == "standart" || m.mode == "bomb" || m.mode == "silhouette") << m.mode;
    EXPECT_GT(m.timeMin, 0) << m.mode;
    EXPECT_LE(m.timeMin, m.timeMax) << m.mode;
  }
}

TEST_F(ShippedContent, ContentsFileMatchesTheBundles) {
  auto text = Text("crimescenes_contents");
  ASSERT_TRUE(text) << "crimescenes_contents is missing";
  auto contents = LevelSettings::CreateSceneContentsFromJSON(korvix::StripNewlineRuns(*text));
  ASSERT_TRUE(contents) << "crimescenes_contents does not read";
  EXPECT_GE(contents->scenes.size(), 8u);
  for (const auto& [name, listed] : contents->scenes) {
    const SceneItems* scene = Scene(name);
    if (!scene) continue;
    const std::set<std::pair<int, int>> pairs(listed.pairs.begin(), listed.pairs.end());
    const std::set<std::pair<int, int>> sil(listed.silhouettePairs.begin(), listed.silhouettePairs.end());
    EXPECT_EQ(pairs, scene->pairs) << name;
    EXPECT_EQ(sil, scene->silhouettePairs) << name;
    // Item names are unique in a scene: two look-alike objects would make a fair search impossible.
    std::set<std::string> unique;
    for (const auto& [object, item] : scene->items) EXPECT_TRUE(unique.insert(item).second) << name << ": " << item;
  }
}

}  // namespace

// Walks every shipped level table and scene bundle and checks the promises the level code relies
// on: each level of each cohort names a scene whose bundle exists, its item pattern picks 3 to
// 10 items (matched the way the scene manager matches them), tutorial item names exist in the
// level, bomb indexes are in range, and the base table only draws pairs every scene holds.
// The tables are mapped onto the game's own records (korvix::LevelDiff, LevelSettingsBase) the
// way the game maps them: a missing key keeps the record's default. The bundles' item names come
// from their JSON headers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/LevelSettings.h"

namespace {

using korvix::LevelDiff;
using korvix::LevelSettings;

const std::string kDataDir = SEEKWELL_DATA_DIR;

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string StripNewlines(const std::string& s) { return std::regex_replace(s, std::regex("\n+"), ""); }

template <typename T>
void Get(const nlohmann::json& j, const char* key, T& out) {
  if (j.contains(key)) out = j.at(key).get<T>();
}

// One table file onto LevelDiff records; nullopt when the text or a value does not map.
std::optional<std::vector<LevelDiff>> MapTable(const std::string& text) {
  try {
    auto doc = nlohmann::json::parse(StripNewlines(text));
    std::vector<LevelDiff> out;
    for (const auto& j : doc.value("LevelsDiff", nlohmann::json::array())) {
      LevelDiff r;
      Get(j, "lvl", r.lvl);
#define SW_FIELD3(f) Get(j, #f, r.f); Get(j, #f "_B", r.f##_B); Get(j, #f "_C", r.f##_C);
      SW_FIELD3(diff) SW_FIELD3(scene) SW_FIELD3(mode) SW_FIELD3(layout) SW_FIELD3(time)
      SW_FIELD3(tutortimer) SW_FIELD3(tutorhint) SW_FIELD3(tutorhintitem) SW_FIELD3(tutorbomb)
      SW_FIELD3(tutorsilhouette) SW_FIELD3(tutorswipe)
#undef SW_FIELD3
      Get(j, "bombindx", r.bombindx);
      Get(j, "tutorItem", r.tutorItem);
      out.push_back(r);
    }
    return out;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string BlockFile(int start) {
  return "diffs/LevelSettings_" + std::to_string(start) + "_" + std::to_string(start + LevelSettings::BLOCK_SIZE - 1) +
         ".json";
}

// The hidden items of a bundle: object name and itemName, read from the bundle's JSON header.
struct SceneItems {
  std::vector<std::pair<std::string, std::string>> items;  // {object name, itemName}
  std::set<std::pair<int, int>> pairs, silhouettePairs;     // from the "contents" object
};

std::optional<SceneItems> ReadSceneItems(const std::string& path, std::string& error) {
  auto data = ReadFile(path);
  if (!data) {
    error = "missing";
    return std::nullopt;
  }
  const std::string& d = *data;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, d.data() + at, 4);
    return v;
  };
  if (d.size() < 20 || d.compare(0, 8, "SWBUNDLE") != 0) {
    error = "bad magic";
    return std::nullopt;
  }
  const uint64_t headerStart = 20 + 16ull * u32(16), headerLen = u32(12);
  if (headerStart + headerLen > d.size()) {
    error = "header runs past the end";
    return std::nullopt;
  }
  auto header = nlohmann::json::parse(d.substr(headerStart, headerLen), nullptr, false);
  if (header.is_discarded() || !header.contains("nodes")) {
    error = "header is not a scene";
    return std::nullopt;
  }
  SceneItems out;
  const auto& nodes = header["nodes"];
  for (const auto& comp : nodes.at(0).value("components", nlohmann::json::array())) {
    if (comp.value("type", "") != "HOGameSceneManager") continue;
    for (int idx : comp.value("hiddenItems", std::vector<int>{})) {
      if (idx < 0 || idx >= static_cast<int>(nodes.size())) continue;
      std::string itemName;
      for (const auto& c : nodes[idx].value("components", nlohmann::json::array()))
        if (c.value("type", "") == "HOGameHiddenItem") itemName = c.value("itemName", "");
      out.items.emplace_back(nodes[idx].value("name", ""), Lower(itemName));
    }
  }
  if (header.contains("contents")) {
    for (const auto& p : header["contents"].value("pairs", nlohmann::json::array())) out.pairs.emplace(p[0], p[1]);
    for (const auto& p : header["contents"].value("silhouettePairs", nlohmann::json::array()))
      out.silhouettePairs.emplace(p[0], p[1]);
  }
  return out;
}

// The item names a level picks: the scene manager's pattern, matched on lower-cased object names.
std::vector<std::string> LevelItems(const SceneItems& scene, const std::string& mode, int diff, int layout) {
  const std::string pattern = mode == "silhouette"
                                  ? "_silhouette_" + std::to_string(diff) + "_" + std::to_string(layout)
                                  : "_item01_diff" + std::to_string(diff) + "_layout_" + std::to_string(layout);
  std::vector<std::string> names;
  for (const auto& [object, item] : scene.items)
    if (Lower(object).find(pattern) != std::string::npos) names.push_back(item);
  return names;
}

// The level variant rule for one cohort ('A' = base values).
struct Effective {
  std::string scene, mode, tutorhintitem;
  int diff, layout, time, tutorhint, tutorbomb, tutorsilhouette;
};

Effective View(const LevelDiff& r, char cohort) {
  auto pickS = [&](const std::string& base, const std::string& b, const std::string& c) {
    const std::string& v = cohort == 'B' ? b : cohort == 'C' ? c : base;
    return v.empty() ? base : v;
  };
  auto pickI = [&](int base, int b, int c) {
    int v = cohort == 'B' ? b : cohort == 'C' ? c : base;
    return v == -1 ? base : v;
  };
  return {pickS(r.scene, r.scene_B, r.scene_C),
          pickS(r.mode, r.mode_B, r.mode_C),
          pickS(r.tutorhintitem, r.tutorhintitem_B, r.tutorhintitem_C),
          pickI(r.diff, r.diff_B, r.diff_C),
          pickI(r.layout, r.layout_B, r.layout_C),
          pickI(r.time, r.time_B, r.time_C),
          pickI(r.tutorhint, r.tutorhint_B, r.tutorhint_C),
          pickI(r.tutorbomb, r.tutorbomb_B, r.tutorbomb_C),
          pickI(r.tutorsilhouette, r.tutorsilhouette_B, r.tutorsilhouette_C)};
}

class ShippedContent : public ::testing::Test {
 protected:
  static std::map<std::string, SceneItems>& Scenes() {
    static std::map<std::string, SceneItems> scenes;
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
};

TEST_F(ShippedContent, EveryLevelOfEveryCohortIsPlayable) {
  for (int start = 1; start <= LevelSettings::MAX_LEVEL; start += LevelSettings::BLOCK_SIZE) {
    const std::string file = BlockFile(start);
    auto text = ReadFile(kDataDir + "/" + file);
    ASSERT_TRUE(text) << file << " is missing";
    auto table = MapTable(*text);
    ASSERT_TRUE(table) << file << " does not read";
    std::map<int, int> seen;
    for (const auto& rec : *table) ++seen[rec.lvl];
    for (int n = start; n < start + LevelSettings::BLOCK_SIZE; ++n)
      EXPECT_EQ(seen[n], 1) << file << ": level " << n << " must appear once";

    for (const auto& rec : *table) {
      for (char cohort : {'A', 'B', 'C'}) {
        const Effective v = View(rec, cohort);
        const std::string where = file + ": lvl " + std::to_string(rec.lvl) + " cohort " + cohort;
        const SceneItems* scene = Scene(v.scene);
        if (!scene) continue;
        ASSERT_TRUE(v.mode == "standart" || v.mode == "bomb" || v.mode == "silhouette") << where << ": mode " << v.mode;
        const auto names = LevelItems(*scene, v.mode, v.diff, v.layout);
        EXPECT_GE(names.size(), 3u) << where << ": too few items for the pattern";
        EXPECT_LE(names.size(), 10u) << where << ": more items than the panel has slots";
        auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), Lower(n)) != names.end(); };
        if (!rec.tutorItem.empty()) EXPECT_TRUE(has(rec.tutorItem)) << where << ": tutorItem " << rec.tutorItem;
        if (v.tutorhint == 1) EXPECT_TRUE(has(v.tutorhintitem)) << where << ": tutorhintitem " << v.tutorhintitem;
        if (v.tutorbomb == 1) EXPECT_EQ(v.mode, "bomb") << where << ": bomb lesson on a level without a bomb";
        if (v.tutorsilhouette == 1) EXPECT_EQ(v.mode, "silhouette") << where << ": silhouette lesson";
        if (v.mode == "bomb") {
          // The third slot never carries the bomb: one candidate fewer than items.
          EXPECT_GE(rec.bombindx, -1) << where;
          EXPECT_LT(rec.bombindx, static_cast<int>(names.size()) - 1) << where << ": bombindx out of range";
        }
        EXPECT_GE(v.time, 0) << where << ": every authored level sets its time";
      }
    }
  }
}

TEST_F(ShippedContent, FirstLevelGuidesToTheWateringCan) {
  auto text = ReadFile(kDataDir + "/diffs/LevelSettings_1_50.json");
  ASSERT_TRUE(text);
  auto table = MapTable(*text);
  ASSERT_TRUE(table);
  auto it = std::find_if(table->begin(), table->end(), [](const auto& r) { return r.lvl == 1; });
  ASSERT_NE(it, table->end());
  for (char cohort : {'A', 'B', 'C'}) {
    const Effective v = View(*it, cohort);
    const SceneItems* scene = Scene(v.scene);
    ASSERT_TRUE(scene);
    const auto names = LevelItems(*scene, v.mode, v.diff, v.layout);
    EXPECT_GE(names.size(), 3u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "wateringcan"), 1) << "cohort " << cohort;
    EXPECT_EQ(Lower(it->tutorItem), "wateringcan");
  }
}

TEST_F(ShippedContent, BaseTableDrawsOnlyWhatEverySceneHolds) {
  auto text = ReadFile(kDataDir + "/diffs/LevelSettingsBase.json");
  ASSERT_TRUE(text);
  std::optional<korvix::LevelSettingsBase> base;
  try {
    auto doc = nlohmann::json::parse(StripNewlines(*text));
    base.emplace();
    Get(doc, "SceneNames", base->SceneNames);
    for (const auto& j : doc.value("Diffs", nlohmann::json::array())) {
      korvix::LevelSettingsBase::LevelDiffBase p;
      Get(j, "diff", p.diff);
      Get(j, "layout", p.layout);
      Get(j, "silhouette", p.silhouette);
      base->Diffs.push_back(p);
    }
    for (const auto& j : doc.value("Modes", nlohmann::json::array())) {
      korvix::LevelSettingsBase::LevelModeBase m;
      Get(j, "mode", m.mode);
      Get(j, "timeMin", m.timeMin);
      Get(j, "timeMax", m.timeMax);
      base->Modes.push_back(m);
    }
  } catch (const nlohmann::json::exception& e) {
    FAIL() << "diffs/LevelSettingsBase.json does not read: " << e.what();
  }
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
  auto text = ReadFile(kDataDir + "/crimescenes_contents.json");
  ASSERT_TRUE(text);
  auto doc = nlohmann::json::parse(StripNewlines(*text), nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << "crimescenes_contents.json does not read";
  const auto& listedScenes = doc.value("scenes", nlohmann::json::object());
  EXPECT_GE(listedScenes.size(), 8u);
  for (const auto& [name, listed] : listedScenes.items()) {
    const SceneItems* scene = Scene(name);
    if (!scene) continue;
    std::set<std::pair<int, int>> pairs, sil;
    for (const auto& p : listed.value("pairs", nlohmann::json::array())) pairs.emplace(p[0], p[1]);
    for (const auto& p : listed.value("silhouettePairs", nlohmann::json::array())) sil.emplace(p[0], p[1]);
    EXPECT_EQ(pairs, scene->pairs) << name;
    EXPECT_EQ(sil, scene->silhouettePairs) << name;
    // Item names are unique in a scene: two look-alike objects would make a fair search impossible.
    std::set<std::string> unique;
    for (const auto& [object, item] : scene->items) EXPECT_TRUE(unique.insert(item).second) << name << ": " << item;
  }
}

}  // namespace

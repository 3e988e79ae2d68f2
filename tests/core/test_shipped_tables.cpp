// Every shipped table the core reads, through the game's own readers. Each must be in the data
// folder (a missing one is a failure: the game would run on defaults), read, and keep the rules
// the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CoreTestEnv.h"
#include "core/CoreJson.h"
#include "core/GameConfig.h"
#include "core/LevelSettings.h"

using korvix::GameConfig;
using korvix::LevelSettings;

namespace {

// gtest builds a new fixture for each TEST_F, so every test here starts its own run on the shipped
// data folder and shares no state with the others.
class ShippedTables : public ::testing::Test {
 protected:
  core_test::Run run{SEEKWELL_DATA_DIR};
  // Tells a table that is absent from one that is there but cannot be read, and reports each with
  // its path. Both reports are non-fatal and leave the result empty, so a caller must check it
  // before use, either stopping or moving on to the next table.
  std::optional<std::string> Text(const std::string& path) {
    if (!run.services->resources().Locate(path)) {
      ADD_FAILURE() << path << " is not in the data folder " << SEEKWELL_DATA_DIR;
      return std::nullopt;
    }
    auto text = run.services->resources().LoadText(path);
    EXPECT_TRUE(text) << path << " exists but cannot be read";
    return text;
  }
};

// An exact, case-sensitive match. "standart" is the spelling the tables must use, so "standard"
// fails, and so does an empty name.
bool IsModeName(const std::string& m) { return m == "standart" || m == "bomb" || m == "silhouette"; }

}  // namespace

TEST_F(ShippedTables, Configuration) {
  auto text = Text("GameConfig.config");
  ASSERT_TRUE(text);
  auto cfg = GameConfig::CreateFromJSON(korvix::StripNewlineRuns(*text));
  ASSERT_TRUE(cfg) << "GameConfig.config does not map";
  EXPECT_GT(cfg->ParamsOnStart.GetMaxLifeCount(), 0);
  EXPECT_GT(cfg->ParamsOnStart.GetNextLifeSecs(), 0);
  EXPECT_GT(cfg->ParamsOnStart.GetbombSecs(), 0);
  EXPECT_GE(cfg->CohortAllTypes_UsersPercentage, 0);
  EXPECT_LE(cfg->CohortAllTypes_UsersPercentage, 100);
  EXPECT_GE(cfg->CohortMainParamsCount, 0);
}

TEST_F(ShippedTables, AuthoredLevelBlocks) {
  int shipped = 0;
  // `first` is the lowest level of each block: 1, then 1 + BLOCK_SIZE, and so on up to MAX_LEVEL.
  for (int first = 1; first <= LevelSettings::MAX_LEVEL; first += LevelSettings::BLOCK_SIZE) {
    const std::string path = LevelSettings::BlockPath(first);
    auto text = Text(path);
    // Carrying on lets one run report every missing block; the count after the loop then falls
    // short too.
    if (!text) continue;  // reported by Text
    ++shipped;
    auto table = LevelSettings::CreateLevelSettingsFromJSON(korvix::StripNewlineRuns(*text));
    ASSERT_TRUE(table) << path << " does not map";
    std::set<int> seen;
    for (const auto& rec : table->LevelsDiff) {
      EXPECT_GE(rec->lvl, first) << path;
      EXPECT_LT(rec->lvl, first + LevelSettings::BLOCK_SIZE) << path;
      // `seen` starts empty for each block. That is enough, because the range checks above already
      // fail a level that sits in another block's file.
      EXPECT_TRUE(seen.insert(rec->lvl).second) << path << ": level " << rec->lvl << " twice";
      EXPECT_FALSE(rec->scene.empty()) << path << ": level " << rec->lvl;
      EXPECT_TRUE(IsModeName(rec->mode)) << path << ": level " << rec->lvl << " mode '" << rec->mode << "'";
      // The variant modes are optional, so empty passes here, while the main mode must be named.
      for (const auto* variant : {&rec->mode_B, &rec->mode_C})
        EXPECT_TRUE(variant->empty() || IsModeName(*variant)) << path << ": level " << rec->lvl;
      // The authored pair must have something to find in its scene (when the contents know it).
      const auto holds = LevelSettings::SceneHoldsPair(rec->scene, korvix::ModeFromName(rec->mode), rec->diff, rec->layout);
      // Only a definite false fails. An empty result, for a scene the contents don't know, differs
      // from optional(false) and passes just as true does.
      EXPECT_NE(holds, std::optional<bool>(false))
          << path << ": level " << rec->lvl << " " << rec->scene << " " << rec->mode << " " << rec->diff << "/" << rec->layout;
    }
  }
  // The division is exact only if MAX_LEVEL is a multiple of BLOCK_SIZE. With 25 levels in blocks
  // of 10 the loop would visit 1, 11 and 21, three blocks, against a quotient of 2.
  EXPECT_EQ(shipped, LevelSettings::MAX_LEVEL / LevelSettings::BLOCK_SIZE) << "authored level tables shipped";
}

TEST_F(ShippedTables, BaseTableAndSceneContents) {
  auto baseText = Text("diffs/LevelSettingsBase");
  auto contentsText = Text("crimescenes_contents");
  ASSERT_TRUE(contentsText);
  {
    auto contents = LevelSettings::CreateSceneContentsFromJSON(korvix::StripNewlineRuns(*contentsText));
    ASSERT_TRUE(contents) << "crimescenes_contents does not map";
    EXPECT_FALSE(contents->scenes.empty());
  }
  // Asserted only after the contents block, so a missing base table doesn't keep the scene
  // contents from being checked.
  ASSERT_TRUE(baseText);
  auto base = LevelSettings::CreateLevelSettingsBaseFromJSON(korvix::StripNewlineRuns(*baseText));
  ASSERT_TRUE(base) << "diffs/LevelSettingsBase does not map";
  EXPECT_FALSE(base->SceneNames.empty());
  EXPECT_FALSE(base->Diffs.empty());
  EXPECT_FALSE(base->Modes.empty());
  for (const auto& m : base->Modes) {
    EXPECT_TRUE(IsModeName(m.mode)) << m.mode;
    EXPECT_LE(m.timeMin, m.timeMax) << m.mode;
  }
  // Generated levels always name a pair their scene holds (when the contents say what they hold).
  auto contents = contentsText ? LevelSettings::CreateSceneContentsFromJSON(korvix::StripNewlineRuns(*contentsText))
                               : std::nullopt;
  // Covers levels 301 to 500, the upper bound being excluded.
  for (int n = 301; n < 501; ++n) {
    auto rec = LevelSettings::GetLevel(n);
    ASSERT_TRUE(rec);
    EXPECT_FALSE(rec->scene.empty());
    if (!contents) continue;
    std::string key = rec->scene;
    // The lookup below uses the scene name in lower case. The lambda takes unsigned char because
    // tolower is undefined for negative char values.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = contents->scenes.find(key);
    if (it == contents->scenes.end()) continue;
    // Silhouette levels draw on their own list of pairs; the other two modes share one.
    const auto& list = rec->mode == "silhouette" ? it->second.silhouettePairs : it->second.pairs;
    EXPECT_NE(std::find(list.begin(), list.end(), std::make_pair(rec->diff, rec->layout)), list.end())
        << "level " << n << ": " << rec->scene << " " << rec->mode << " " << rec->diff << "/" << rec->layout;
  }
}

/*
 * Checks how a level number becomes a playable record, either read from authored tables in blocks
 * of fifty or generated by drawing from a base table and checking the draw against the scenes'
 * contents. The fixture tests share a default run of the test environment, while most generator
 * tests write a tiny data folder and start a run on it. The code under test is reached through
 * static calls, so the run comes first, then cohort or scripted draws, then the level request. Log
 * capture brackets just the calls whose messages matter.
 */
#include "core/LevelSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "CoreTestEnv.h"

using korvix::GameConfig;
using korvix::GlobalGameData;
using korvix::LevelDiff;
using korvix::LevelSettings;
using korvix::ModeTypes;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so each of these tests starts with its
// own run.
class LevelSettingsTest : public ::testing::Test {
 protected:
  core_test::Run run;
};

// Writes a small data folder for the generator: a base table and (optionally) the contents.
struct GenData {
  // Tests declare GenData before their Run, so the run is destroyed first and the folder outlives
  // it.
  core_test::TempDir dir;
  // An empty argument leaves that file out altogether instead of writing an empty one, which is
  // how tests set up a missing table.
  GenData(const std::string& base, const std::string& contents) {
    // Opening an ofstream does not create folders, so this must come before the writes. Each
    // stream is a temporary that closes at the end of its statement, so the data is on disk before
    // a run reads it.
    std::filesystem::create_directories(dir.path / "diffs");
    if (!base.empty()) std::ofstream(dir.path / "diffs" / "LevelSettingsBase.json") << base;
    if (!contents.empty()) std::ofstream(dir.path / "crimescenes_contents.json") << contents;
  }
};

}  // namespace

TEST_F(LevelSettingsTest, BlocksLoadByFiftyAndOnlyOneIsHeld) {
  platform::Log::StartCapture();
  auto l1 = LevelSettings::GetLevel(1);
  ASSERT_TRUE(l1);
  EXPECT_TRUE(platform::Log::CapturedContains("loadSettings:1"));
  EXPECT_TRUE(platform::Log::CapturedContains("loadSettings:diffs/LevelSettings_1_50"));
  EXPECT_EQ(LevelSettings::CurMinLevel(), 1);
  EXPECT_EQ(LevelSettings::CurMaxLevel(), 50);
  platform::Log::StopCapture();

  // Starting a new capture drops the messages of the first one; otherwise the loading lines logged
  // for level 1 would break the check below.
  platform::Log::StartCapture();
  EXPECT_EQ(LevelSettings::GetLevel(50)->scene, "Attic");
  EXPECT_FALSE(platform::Log::CapturedContains("loadSettings:"));  // same block
  EXPECT_EQ(LevelSettings::GetLevel(1), l1);                        // shared with the cache
  platform::Log::StopCapture();

  // Level 51 is the first of the next block, so asking for it moves the held range from 1..50 to
  // 51..100.
  EXPECT_EQ(LevelSettings::GetLevel(51)->time, 75);
  EXPECT_EQ(LevelSettings::CurMinLevel(), 51);
  EXPECT_EQ(LevelSettings::CurMaxLevel(), 100);
  EXPECT_EQ(LevelSettings::GetLevel(300)->mode, "bomb");
  EXPECT_EQ(LevelSettings::CurMinLevel(), 251);
  EXPECT_NE(LevelSettings::GetLevel(1), l1);  // block 1 was replaced and read again
}

TEST_F(LevelSettingsTest, BlockPaths) {
  // The cases sit on block edges. The first level of a block is (n - 1) / 50 * 50 + 1 in whole
  // numbers: 50 gives 1, 51 gives 51, and 300 gives 5 * 50 + 1 = 251.
  const std::pair<int, const char*> cases[] = {{1, "diffs/LevelSettings_1_50"},
                                               {50, "diffs/LevelSettings_1_50"},
                                               {51, "diffs/LevelSettings_51_100"},
                                               {300, "diffs/LevelSettings_251_300"}};
  for (auto [n, path] : cases) EXPECT_EQ(LevelSettings::BlockPath(n), path) << n;
}

TEST_F(LevelSettingsTest, RecordFieldsAndDefaults) {
  auto l1 = LevelSettings::GetLevel(1);
  EXPECT_EQ(l1->GetSceneName(), "Kitchen");
  EXPECT_EQ(l1->GetMode(), ModeTypes::standart);
  // A stored 0 is a real time and must stay distinct from the -1 that level 2 shows for an absent
  // one.
  EXPECT_EQ(l1->GetTime(), 0);
  EXPECT_TRUE(l1->GetTutorSwipe());
  EXPECT_FALSE(l1->GetTutorTimer());
  EXPECT_EQ(l1->tutorItem, "cup");
  EXPECT_EQ(l1->bombindx, -1);
  auto l2 = LevelSettings::GetLevel(2);
  EXPECT_EQ(l2->GetMode(), ModeTypes::bomb);
  EXPECT_EQ(l2->bombindx, 3);
  EXPECT_TRUE(l2->GetTutorBomb());
  EXPECT_EQ(l2->time, -1);  // absent: the mode's time from the configuration
  EXPECT_EQ(LevelSettings::GetLevel(3)->GetMode(), ModeTypes::standart);  // "Bomb" is not a mode name
  EXPECT_EQ(LevelSettings::GetLevel(50)->GetMode(), ModeTypes::silhouette);
}

TEST_F(LevelSettingsTest, LevelVariantRule) {
  // Level 3: diff 2 / diff_C 3, time 90 / time_B -1 / time_C 0, tutorhint 1 / tutorhint_C 0,
  // tutorhintitem "key" / _B "lamp"; level 2: scene_B "Garage".
  auto l3 = LevelSettings::GetLevel(3);
  // Both records are fetched once, before any cohort is set, and then read under each case. The
  // variant is therefore chosen when a getter runs, not when the block is loaded.
  auto l2 = LevelSettings::GetLevel(2);
  struct Case {
    bool levelsConfig;
    int32_t cohort;
    int diff, time;
    bool hint;
    const char* hintItem;
    const char* scene2;
  };
  // Rows one and two use the same cohort 0 and differ only in the configuration switch. In the
  // cohort 1 row, diff_C 3 replaces 2, time_C 0 replaces 90 and tutorhint_C 0 turns the hint off,
  // while the hint item stays "key" because there is no C text for it.
  const Case cases[] = {
      {false, 0, 2, 90, true, "key", "Kitchen"},   // variants off: base for everyone
      {true, 0, 2, 90, true, "lamp", "Garage"},    // B: -1 and "" fall back to base
      {true, 1, 3, 0, false, "key", "Kitchen"},    // C: 0 is a real value (no time limit)
      {true, 100, 2, 90, true, "key", "Kitchen"},  // A: base
  };
  for (const auto& c : cases) {
    GlobalGameData::cfg = GameConfig::CreateFromJSON(c.levelsConfig ? R"({"LevelsConfig": 1})" : "{}");
    run.prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, c.cohort);
    // The configuration and the stored cohort are set first, so that this call works from the
    // values of the current case.
    GlobalGameData::initCohort(false);
    EXPECT_EQ(l3->GetDiff(), c.diff) << c.cohort;
    EXPECT_EQ(l3->GetTime(), c.time) << c.cohort;
    EXPECT_EQ(l3->GetTutorHint(), c.hint) << c.cohort;
    EXPECT_EQ(l3->GetTutorHintItem(), c.hintItem) << c.cohort;
    EXPECT_EQ(l2->GetSceneName(), c.scene2) << c.cohort;
  }
}

// GetLevel falls back to a generated record whatever the reason the authored one cannot be had,
// while FindAuthoredLevel returns null for the same number. Callers that must tell the two apart
// need the latter.
TEST_F(LevelSettingsTest, MissingOrUnreadableRecordsBecomePlayableGeneratedLevels) {
  struct Case {
    int level;
    const char* log;
  };
  const Case cases[] = {
      {4, "no record for level 4"},                                  // block lacks it
      {101, "[LevelsData::CreateFromJSON] Wrong json format!!!"},    // block does not map
      {151, "level table diffs/LevelSettings_151_200 is missing"},   // block file absent
      {0, "no record for level 0"},
  };
  for (const auto& c : cases) {
    platform::Log::StartCapture();
    auto rec = LevelSettings::GetLevel(c.level);
    EXPECT_TRUE(platform::Log::CapturedContains(c.log)) << c.level;
    platform::Log::StopCapture();
    ASSERT_TRUE(rec) << c.level;
    EXPECT_EQ(rec->lvl, c.level);
    EXPECT_FALSE(rec->scene.empty());
    EXPECT_FALSE(rec->mode.empty());
    EXPECT_EQ(LevelSettings::FindAuthoredLevel(c.level), nullptr);
  }
}

TEST_F(LevelSettingsTest, GeneratedLevelsDrawFromTheBaseTableAndOnlyPairsTheSceneHolds) {
  // Each pair is {diff, layout}. Standart and bomb levels draw on the same pairs, while
  // silhouettes have their own, smaller sets: Kitchen's {1, 2} is fine for a bomb level but not
  // for a silhouette one.
  const std::set<std::pair<int, int>> kitchen = {{1, 1}, {1, 2}}, garage = {{2, 2}}, attic = {{2, 1}};
  const std::set<std::pair<int, int>> kitchenSil = {{1, 1}}, atticSil = {{2, 1}};
  std::set<std::string> scenes, modes;
  for (int i = 0; i < 400; ++i) {
    const int before = LevelSettings::CurMinLevel();
    auto rec = LevelSettings::GetLevel(301 + i);
    ASSERT_TRUE(rec);
    EXPECT_EQ(LevelSettings::CurMinLevel(), before);  // never touches the block cache
    EXPECT_EQ(rec->lvl, 301 + i);
    scenes.insert(rec->scene);
    modes.insert(rec->mode);
    const std::pair<int, int> pair{rec->diff, rec->layout};
    if (rec->mode == "silhouette") {
      // Without this check a Garage silhouette would be compared with the Attic set below and
      // could be reported misleadingly.
      EXPECT_NE(rec->scene, "Garage") << "garage holds no silhouettes";
      EXPECT_TRUE((rec->scene == "Kitchen" ? kitchenSil : atticSil).count(pair)) << rec->scene;
      EXPECT_GE(rec->time, 130);
      EXPECT_LE(rec->time, 150);
    } else {
      const auto& held = rec->scene == "Kitchen" ? kitchen : rec->scene == "Garage" ? garage : attic;
      EXPECT_TRUE(held.count(pair)) << rec->scene << " " << pair.first << "/" << pair.second;
      if (rec->mode == "standart") {
        EXPECT_GE(rec->time, 100);
        EXPECT_LE(rec->time, 120);
      } else {
        EXPECT_EQ(rec->mode, "bomb");
        EXPECT_EQ(rec->time, 80);
      }
    }
    // Generated records carry no tutorial flags and keep the same -1 bombindx as an authored level
    // without one.
    EXPECT_EQ(rec->bombindx, -1);
    EXPECT_TRUE(rec->tutorItem.empty());
    EXPECT_FALSE(rec->GetTutorBomb() || rec->GetTutorHint() || rec->GetTutorTimer() || rec->GetTutorSwipe() ||
                 rec->GetTutorSilhouette());
  }
  // Seeing three scenes and three modes also proves that the branches in the loop were really
  // exercised.
  EXPECT_EQ(scenes.size(), 3u);
  EXPECT_EQ(modes.size(), 3u);
  // Each call draws anew.
  EXPECT_NE(LevelSettings::GetLevel(400), LevelSettings::GetLevel(400));
}

// The answer has three states: yes, no, and nullopt for a scene the contents do not list. Scene
// names match regardless of letter case.
TEST_F(LevelSettingsTest, SceneHoldsPairAnswersFromTheContents) {
  EXPECT_EQ(LevelSettings::SceneHoldsPair("Kitchen", ModeTypes::standart, 1, 2), true);
  EXPECT_EQ(LevelSettings::SceneHoldsPair("kitchen", ModeTypes::silhouette, 1, 2), false);
  EXPECT_EQ(LevelSettings::SceneHoldsPair("Garage", ModeTypes::bomb, 2, 2), true);
  EXPECT_EQ(LevelSettings::SceneHoldsPair("Cellar", ModeTypes::standart, 1, 1), std::nullopt);
}

// Times are drawn from 100 to 120 with both ends included, which is 21 values. Only standart
// records count, so fewer than 300 draws contribute.
TEST_F(LevelSettingsTest, GeneratedTimeCoversBothEnds) {
  std::set<int> times;
  for (int i = 0; i < 300; ++i) {
    auto rec = LevelSettings::GenerateLevel(500);
    if (rec->mode == "standart") times.insert(rec->time);
  }
  EXPECT_TRUE(times.count(100));
  EXPECT_TRUE(times.count(120));
}

TEST(LevelGeneration, SceneWithNothingForTheModeGivesWayToAnother) {
  // Only the "garage" scene is listed in the base table for silhouettes, and it holds none:
  // the generator must not hand out a level with nothing to find.
  GenData data(R"({"SceneNames": ["Garage", "Kitchen"], "Diffs": [{"diff": 1, "layout": 1, "silhouette": 1}],
                   "Modes": [{"mode": "silhouette", "timeMin": 10, "timeMax": 10}]})",
               R"({"scenes": {"garage": {"pairs": [[1, 1]]}, "kitchen": {"pairs": [[1, 1]], "silhouettePairs": [[1, 1]]}}})");
  core_test::Run run(data.dir.path.string());
  // Zeros pick the first entry, so the scene is Garage, which has a plain pair but no silhouette
  // pairs. Kitchen then takes over and the drawn mode is kept.
  core_test::ScriptedRandom draws({0, 0, 0, 0});  // first draw: Garage
  platform::Log::StartCapture();
  auto rec = LevelSettings::GenerateLevel(301);
  EXPECT_TRUE(platform::Log::CapturedContains("holds nothing for mode 'silhouette'"));
  platform::Log::StopCapture();
  EXPECT_EQ(rec->scene, "Kitchen");
  EXPECT_EQ(rec->mode, "silhouette");
  EXPECT_EQ(rec->diff, 1);
  EXPECT_EQ(rec->layout, 1);
}

// The first draw of a mode gives silhouette, but the only pair has its silhouette flag at 0 and
// there is no other scene to try. The time of 7, not 5, shows that it is taken from the mode
// finally used.
TEST(LevelGeneration, NoSilhouetteAnywhereSwitchesMode) {
  GenData data(R"({"SceneNames": ["Garage"], "Diffs": [{"diff": 2, "layout": 2, "silhouette": 0}],
                   "Modes": [{"mode": "silhouette", "timeMin": 5, "timeMax": 5}, {"mode": "bomb", "timeMin": 7, "timeMax": 7}]})",
               "");  // no contents file: only the silhouette flags can be checked
  core_test::Run run(data.dir.path.string());
  core_test::ScriptedRandom draws({0, 0, 0, 0, 0});
  auto rec = LevelSettings::GenerateLevel(302);
  EXPECT_EQ(rec->mode, "bomb");
  EXPECT_EQ(rec->time, 7);
  EXPECT_EQ(rec->diff, 2);
}

// Contents that do not list a scene give no answer, which is not a refusal, so the base table's
// pair 3/4 stands.
TEST(LevelGeneration, UnlistedSceneIsTakenOnTrust) {
  GenData data(R"({"SceneNames": ["Cellar"], "Diffs": [{"diff": 3, "layout": 4}],
                   "Modes": [{"mode": "standart", "timeMin": 20, "timeMax": 30}]})",
               R"({"scenes": {"kitchen": {"pairs": [[1, 1]]}}})");
  core_test::Run run(data.dir.path.string());
  auto rec = LevelSettings::GenerateLevel(303);
  EXPECT_EQ(rec->scene, "Cellar");
  EXPECT_EQ(rec->diff, 3);
  EXPECT_EQ(rec->layout, 4);
}

TEST(LevelGeneration, EmptyOrMissingBaseListsStillGiveARecordWithAPair) {
  struct Case {
    const char* base;
    const char* contents;
    const char* scene;
    int diff, layout;
  };
  const Case cases[] = {
      // No pairs in the base table: the scene's own pairs.
      {R"({"SceneNames": ["Kitchen"], "Diffs": [], "Modes": [{"mode": "standart", "timeMin": 1, "timeMax": 1}]})",
       R"({"scenes": {"kitchen": {"pairs": [[2, 3]]}}})", "Kitchen", 2, 3},
      // No scenes in the base table: the scenes the game holds.
      {R"({"Diffs": [{"diff": 1, "layout": 2}]})", R"({"scenes": {"attic": {"pairs": [[1, 2]]}}})", "attic", 1, 2},
      // No base table and no contents: a record all the same (logged).
      {"", "", "", 1, 1},
  };
  for (const auto& c : cases) {
    GenData data(c.base, c.contents);
    // Folder and run are created anew inside the loop, so no case sees the tables of another.
    core_test::Run run(data.dir.path.string());
    auto rec = LevelSettings::GetLevel(310);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->scene, c.scene);
    EXPECT_EQ(rec->diff, c.diff);
    EXPECT_EQ(rec->layout, c.layout);
    EXPECT_FALSE(rec->mode.empty());
  }
  // Without modes the level's time comes from the configuration.
  GenData noModes(R"({"SceneNames": ["Kitchen"], "Diffs": [{"diff": 1, "layout": 1}]})", "");
  core_test::Run run(noModes.dir.path.string());
  EXPECT_EQ(LevelSettings::GetLevel(311)->time, -1);
}

TEST(LevelGeneration, ContentsThatDoNotReadAreReported) {
  GenData data(R"({"SceneNames": ["Kitchen"], "Diffs": [{"diff": 1, "layout": 1}]})",
               R"({"scenes": {"kitchen": {"pairs": [[1]]}}})");
  core_test::Run run(data.dir.path.string());
  platform::Log::StartCapture();
  auto rec = LevelSettings::GetLevel(320);
  EXPECT_TRUE(platform::Log::CapturedContains("crimescenes_contents does not read"));
  platform::Log::StopCapture();
  EXPECT_EQ(rec->scene, "Kitchen");
}

TEST(LevelGeneration, NoSearchListComesBackWithinFiftyLevels) {
  // The shipped tables: levels 301..800 as each cohort meets them, after the authored 251..300.
  using Key = std::tuple<std::string, bool, int, int>;
  for (int32_t cohort : {100, 0, 1}) {  // A, B, C
    core_test::Run run(std::string(SEEKWELL_SOURCE_DIR) + "/content/data");
    GlobalGameData::cfg = GameConfig::CreateFromJSON(R"({"LevelsConfig": 1})");
    run.prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, cohort);
    GlobalGameData::initCohort(false);
    std::map<int, Key> met;
    // Reads through the getters, so the cohort's variants are what gets compared. Lower-casing
    // stops two spellings of one scene from passing as different.
    auto keyOf = [](const korvix::LevelDiffPtr& rec) {
      std::string scene = rec->GetSceneName();
      for (auto& ch : scene) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return Key{scene, rec->GetMode() == ModeTypes::silhouette, rec->GetDiff(), rec->GetLayout()};
    };
    // Fills the window for level 301, which looks back at 251..300. FindAuthoredLevel is used so
    // that a missing record fails here instead of being replaced by a generated one.
    for (int n = 251; n <= 300; ++n) {
      auto rec = LevelSettings::FindAuthoredLevel(n);
      ASSERT_TRUE(rec) << n;
      met[n] = keyOf(rec);
    }
    std::set<std::string> modes;
    for (int n = 301; n <= 800; ++n) {
      auto rec = LevelSettings::GetLevel(n);
      const Key key = keyOf(rec);
      // Going upwards and storing each key after its check keeps all fifty earlier entries
      // present; operator[] would otherwise insert an empty key and compare against that.
      for (int m = n - 50; m < n; ++m)
        EXPECT_NE(met[m], key) << "cohort " << cohort << ": level " << n << " repeats the list of level " << m << " ("
                               << rec->scene << " " << rec->mode << " " << rec->diff << "/" << rec->layout << ")";
      met[n] = key;
      modes.insert(rec->mode);
    }
    // Guards against meeting the no-repeat rule by dropping a mode.
    EXPECT_EQ(modes.size(), 3u) << "every mode still comes up";
  }
}

/*
 * Checks how a configuration is parsed, how its getters choose between base and variant values,
 * and how it is loaded. CreateFromJSON gives null as soon as one field has the wrong type, while
 * CreateFromFile repairs field by field from BuiltIn and logs what it replaced. LoadCnfg tries the
 * stored text first, then the shipped file, and hands the result to a callback. The getters depend
 * on the static cohort selection as well as on the record, so static state is reset around the
 * tests, and those that need preferences or frames create a Run.
 */
#include "core/GameConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreTestEnv.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

using korvix::GameConfig;
using korvix::GlobalGameData;
using korvix::ModeTypes;
using Group = GameConfig::ParamGroupTypes;

namespace {

class GameConfigTest : public ::testing::Test {
 protected:
  // The parser tests need no app or services, so the fixture resets only the static state. Tests
  // that build a Run get a further reset from its constructor and destructor.
  void SetUp() override { platform::StaticState::ResetAll(); }
  void TearDown() override { platform::StaticState::ResetAll(); }
};

// Puts the user into a cohort the way initCohort leaves it.
void SetCohort(int32_t cohort, Group group, platform::Prefs& prefs) {
  prefs.SetInt(GlobalGameData::COHORTMAIN_TYPE, cohort);
  prefs.SetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, static_cast<int32_t>(group));
  // Passing false restores the two keys just written instead of drawing, so the keys have to be
  // set before this call.
  GlobalGameData::initCohort(false);
}

}  // namespace

TEST_F(GameConfigTest, MapsKeysKeepsDefaultsAndIgnoresUnknown) {
  // The unknown key holds an array, so the parser has to skip a whole nested value and not just a
  // number. StarsCoeff is written as the integer 2 and must still land in a float field.
  auto cfg = GameConfig::CreateFromJSON(R"({
    "ConfigVersion": 4, "StarsCoeff": 2, "TimeCoeff": 0.25, "Unknown": [1, 2],
    "ParamsOnStart": {"LifeCount": 4, "NextLifeSecs_B": 30},
    "ModesTime": {"bomb_time": 70}
  })");
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->ConfigVersion, 4);
  EXPECT_FLOAT_EQ(cfg->StarsCoeff, 2.f);
  EXPECT_FLOAT_EQ(cfg->TimeCoeff, 0.25f);
  EXPECT_EQ(cfg->ParamsOnStart.LifeCount, 4);
  // Base and variant are separate fields: setting NextLifeSecs_B to 30 leaves NextLifeSecs at its
  // default 60, checked below.
  EXPECT_EQ(cfg->ParamsOnStart.NextLifeSecs_B, 30);
  EXPECT_EQ(cfg->ModesTime.bomb_time, 70);
  // Untouched keys keep the record's defaults, nested records included.
  EXPECT_EQ(cfg->RatePopupShowLevel, 2);
  EXPECT_EQ(cfg->AdShowIntervalInterstitial, 90);
  EXPECT_EQ(cfg->CoinsForReward, 200);
  EXPECT_EQ(cfg->ParamsOnStart.NextLifeSecs, 60);
  EXPECT_EQ(cfg->ParamsOnStart.MaxLifeCount, 3);
  EXPECT_EQ(cfg->InterstitialsLevelStart.ADStartShowOnLevel_PauseResumeRestart, 3);
  EXPECT_EQ(cfg->InterstitialsLevelStart.ADStartShowOnLevel_GameRestart_C, -1);
  EXPECT_EQ(cfg->ModesTime.standart_time, 0);
}

TEST_F(GameConfigTest, TextThatDoesNotMapGivesNullAndTheLogLine) {
  // The texts fail for different reasons: nothing to parse, broken syntax, an array as root, a
  // string for an integer, a number for a record, a fraction for an integer, a boolean for a
  // float. One such field is enough to reject the whole text.
  const char* bad[] = {"", "{not json", "[1,2]", R"({"ConfigVersion": "7"})", R"({"ParamsOnStart": 5})",
                       R"({"ModesTime": {"bomb_time": 1.5}})", R"({"StarsCoeff": true})"};
  for (const char* text : bad) {
    platform::Log::StartCapture();
    EXPECT_EQ(GameConfig::CreateFromJSON(text), nullptr) << text;
    EXPECT_TRUE(platform::Log::CapturedContains("[LevelsData::CreateFromJSON] Wrong json format!!!")) << text;
    platform::Log::StopCapture();
  }
}

TEST_F(GameConfigTest, VariantRuleBySelectedGroupAndCohort) {
  core_test::Run run;
  GlobalGameData::cfg = GameConfig::CreateFromJSON(R"({
    "RatePopupShowLevel": 5, "RatePopupShowLevel_B": 8, "RatePopupShowLevel_C": -1,
    "ComboScale": 1, "ComboScale_B": 0,
    "ModesTime": {"standart_time": 120, "standart_time_B": -1, "bomb_time": 60, "bomb_time_B": 90}
  })");
  // One parsed configuration serves the whole table: the getters look at the selected cohort and
  // group when called, so SetCohort alone changes their answers.
  auto& cfg = *GlobalGameData::cfg;
  struct Case {
    int32_t cohort;
    Group group;
    int rate, standart, bomb;
    bool combo;
  };
  // A variant applies only when its group is selected and its value is not -1. ComboScale_B is 0,
  // which is a real value, so cohort 0 in ComboScale_group reads false; with not_in_cohort_group
  // the same cohort 0 reads base values throughout.
  const Case cases[] = {
      {0, Group::RatePopupShowLevel_group, 8, 120, 60, true},    // B in the rate group
      {1, Group::RatePopupShowLevel_group, 5, 120, 60, true},    // C: its variant is -1
      {100, Group::RatePopupShowLevel_group, 5, 120, 60, true},  // A: base
      {0, Group::ModesTime_group, 5, 120, 90, true},             // -1 keeps base, 90 applies
      {0, Group::ComboScale_group, 5, 120, 60, false},
      {0, Group::not_in_cohort_group, 5, 120, 60, true},
  };
  for (const auto& c : cases) {
    SetCohort(c.cohort, c.group, run.prefs());
    EXPECT_EQ(cfg.GetRatePopupShowLevel(), c.rate);
    EXPECT_EQ(cfg.GetTimeForMode(ModeTypes::standart), c.standart);
    EXPECT_EQ(cfg.GetTimeForMode(ModeTypes::bomb), c.bomb);
    EXPECT_EQ(cfg.GetComboScale(), c.combo);
  }
  // The cast forces a mode that has no time of its own; the getter answers 0 instead of another
  // mode's time.
  EXPECT_EQ(cfg.GetTimeForMode(static_cast<ModeTypes>(7)), 0);
}

TEST_F(GameConfigTest, AvailableGroupsLookOnlyAtBVariantsInFixedOrder) {
  auto none = GameConfig::CreateFromJSON("{}");
  // With no variants the list holds one placeholder group and is not empty, so a draw by index
  // still has an element to take.
  EXPECT_EQ(none->GetAvailableParamGroups(), std::vector<Group>{Group::not_in_cohort_group});

  // LifeCount_B and the _C values alone make nothing available.
  auto lifeOnly = GameConfig::CreateFromJSON(
      R"({"ParamsOnStart": {"LifeCount_B": 9, "MaxLifeCount_B": 9, "hintCount_C": 4}, "TutorEnabled_C": 1})");
  EXPECT_EQ(lifeOnly->GetAvailableParamGroups(), std::vector<Group>{Group::not_in_cohort_group});

  // The keys stand in exactly the reverse of the expected order, so a list built in file order
  // would fail. The order matters because the cohort draw picks a group by its index. Several
  // variants are 0, which still makes their group available, and one variant in a nested record
  // such as ModesTime is enough.
  auto many = GameConfig::CreateFromJSON(R"({
    "LevelsConfig_B": 1, "TutorEnabled_B": 0, "ComboScale_B": 0, "WinpopupCloseButtonDelay_B": 0,
    "ModesTime": {"silhouette_time_B": 0}, "BannerAdsShowAtLevel_B": 4,
    "AdShowIntervalInterstitialByRewarded_B": 30, "AdShowIntervalInterstitial_B": 0,
    "RatePopupShowInFirstSession_B": 0, "RatePopupShowLevel_B": 3,
    "InterstitialsLevelStart": {"ADStartShowOnLevel_StartLevelStart_B": 0},
    "ParamsOnStart": {"tutorBombSecs_B": 0}
  })");
  const std::vector<Group> expected = {
      Group::ParamsOnStart_group,         Group::ADStartShowOnLevelParams_group,
      Group::RatePopupShowLevel_group,    Group::RatePopupShowInFirstSession_group,
      Group::AdShowIntervalInterstitial_group, Group::AdShowIntervalInterstitialByRewarded_group,
      Group::BannerAdsShowAtLevel_group,  Group::ModesTime_group,
      Group::WinpopupCloseButtonDelay_group, Group::ComboScale_group,
      Group::TutorEnabled_group,          Group::LevelsConfig_group};
  EXPECT_EQ(many->GetAvailableParamGroups(), expected);
}

TEST_F(GameConfigTest, LoadPrefersAStoredConfigurationAndDeliversAtOnce) {
  core_test::Run run;
  run.prefs().SetString(GlobalGameData::SAVEDATA_FIREBASE_GAMECONFIG, R"({"ConfigVersion": 99})");
  GameConfig::ConfigPtr got;
  int calls = 0;
  GameConfig::LoadCnfg(
      [&](GameConfig::ConfigPtr c) {
        got = c;
        ++calls;
      },
      [](GameConfig::ConfigPtr) { ADD_FAILURE() << "update callback is never called"; });
  // No frame has run since LoadCnfg, so a count of 1 means that the callback ran inside the call.
  // Version 99 can only come from the stored text, as the fixture's file says 7.
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(got->ConfigVersion, 99);
}

TEST_F(GameConfigTest, LoadFallsBackToTheShippedFileOnAFrame) {
  core_test::Run run;
  // Stored text that does not parse must not end the loading: it is passed over and the shipped
  // file is used.
  run.prefs().SetString(GlobalGameData::SAVEDATA_FIREBASE_GAMECONFIG, "{broken");
  GameConfig::ConfigPtr got;
  int calls = 0;
  platform::Log::StartCapture();
  GameConfig::LoadCnfg(
      [&](GameConfig::ConfigPtr c) {
        got = c;
        ++calls;
      },
      nullptr);
  // The file's content arrives on a later frame, unlike stored text, so the app has to be stepped
  // before the callback can be expected.
  run.app->Frames(3);
  EXPECT_TRUE(platform::Log::CapturedContains("got streamin' json config:{"));
  platform::Log::StopCapture();
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ConfigVersion, 7);  // the fixture's shipped file
  EXPECT_EQ(got->ParamsOnStart.NextLifeSecs, 1800);
}

TEST_F(GameConfigTest, LoadDeliversNullWhenNothingCanBeRead) {
  // Declared before the Run and so destroyed after it: the folder still exists while the services
  // that point to it are alive.
  core_test::TempDir empty;
  core_test::Run run(empty.path.string());
  int calls = 0;
  // Starts from a configuration and not from null, so that the null found at the end must have
  // come through the callback.
  GameConfig::ConfigPtr got = GameConfig::SafeDefault();
  GameConfig::LoadCnfg(
      [&](GameConfig::ConfigPtr c) {
        got = c;
        ++calls;
      },
      nullptr);
  run.app->Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, nullptr);
}

// --- The configuration file as the game reads it ----------------------------------------------

namespace {

// Log lines of the reader that name a field of the file.
size_t LinesNaming(const std::vector<std::string>& lines, const std::string& what) {
  // Counts lines, not occurrences, by plain substring. A short text therefore also matches longer
  // field names: "ParamsOnStart.bombSecs" is found in a line about bombSecs_B too.
  size_t n = 0;
  for (const auto& l : lines)
    if (l.find(what) != std::string::npos) ++n;
  return n;
}

}  // namespace

// A file that parses but says almost nothing: a new player still gets lives, coins, hints and
// bombs that take their time, and each missing field is named once (variants are absent by
// design and stay quiet).
TEST_F(GameConfigTest, AFileWithoutItsKeysPlaysOnTheBuiltInValuesAndNamesEachMissingField) {
  platform::Log::StartCapture();
  auto cfg = GameConfig::CreateFromFile(R"({"x": 1})", "GameConfig.config");
  const auto lines = platform::Log::StopCapture();
  ASSERT_TRUE(cfg);
  const GameConfig builtIn = GameConfig::BuiltIn();
  // Comparing with BuiltIn alone would also pass if the built-in values were themselves zero, so
  // the counts and times are checked against zero as well.
  EXPECT_GE(cfg->ParamsOnStart.GetLifeCount(), 1);
  EXPECT_EQ(cfg->ParamsOnStart.GetLifeCount(), builtIn.ParamsOnStart.LifeCount);
  EXPECT_GT(cfg->ParamsOnStart.GetCoinsOnStart(), 0);
  EXPECT_GT(cfg->ParamsOnStart.GethintCount(), 0);
  EXPECT_GT(cfg->ParamsOnStart.GetbombSecs(), 0);
  EXPECT_GT(cfg->ParamsOnStart.GettutorBombSecs(), 0);
  EXPECT_GT(cfg->ParamsOnStart.GetrewardTime_standartMode(), 0);
  EXPECT_GE(cfg->ParamsOnStart.GetMaxLifeCount(), cfg->ParamsOnStart.GetLifeCount());
  for (const char* field : {"GameConfig.config: ParamsOnStart.LifeCount is missing",
                            "GameConfig.config: ParamsOnStart.bombSecs is missing", "GameConfig.config: StarsCoeff is missing",
                            "GameConfig.config: ModesTime.standart_time is missing"})
    EXPECT_EQ(LinesNaming(lines, field), 1u) << field;
  EXPECT_EQ(LinesNaming(lines, "_B is missing"), 0u);
  // This shorter text would also match a line about LifeCount_B or a second complaint about
  // LifeCount, so a count of 1 rules both out. "ParamsOnStart.MaxLifeCount" does not contain it.
  EXPECT_EQ(LinesNaming(lines, "ParamsOnStart.LifeCount"), 1u);
}

TEST_F(GameConfigTest, EachUnusableFieldTakesItsBuiltInValueAndIsNamed) {
  struct Case {
    const char* json;
    const char* field;  // as the log line names it
    std::function<bool(const GameConfig&)> holds;
  };
  // The predicates in the table capture this record by reference, so it has to be declared before
  // the table and outlive it.
  const GameConfig b = GameConfig::BuiltIn();
  // A bad base value becomes the built-in one, while a bad variant becomes -1, unset: bombSecs_B 0
  // turns into -1 and its neighbour bombSecs_C keeps 25. Several cases carry a good field beside
  // the bad one to show that the repair stays local. When a whole record has the wrong type, its
  // fields fall back together and one line names the record.
  const std::vector<Case> cases = {
      {R"({"ParamsOnStart": {"LifeCount": -1, "bombSecs": 30}})", "ParamsOnStart.LifeCount",
       [&](const GameConfig& c) { return c.ParamsOnStart.LifeCount == b.ParamsOnStart.LifeCount && c.ParamsOnStart.bombSecs == 30; }},
      {R"({"ParamsOnStart": {"bombSecs": 0}})", "ParamsOnStart.bombSecs",
       [&](const GameConfig& c) { return c.ParamsOnStart.bombSecs == b.ParamsOnStart.bombSecs; }},
      {R"({"ParamsOnStart": {"bombSecs_B": 0, "bombSecs_C": 25}})", "ParamsOnStart.bombSecs_B",
       [](const GameConfig& c) { return c.ParamsOnStart.bombSecs_B == -1 && c.ParamsOnStart.bombSecs_C == 25; }},
      {R"({"ParamsOnStart": {"NextLifeSecs": "soon"}})", "ParamsOnStart.NextLifeSecs",
       [&](const GameConfig& c) { return c.ParamsOnStart.NextLifeSecs == b.ParamsOnStart.NextLifeSecs; }},
      {R"({"ParamsOnStart": 3, "StarsCoeff": 2})", "ParamsOnStart is not an object",
       [&](const GameConfig& c) { return c.ParamsOnStart.LifeCount == b.ParamsOnStart.LifeCount && c.StarsCoeff == 2.0f; }},
      {R"({"StarsCoeff": -1.5})", "StarsCoeff", [&](const GameConfig& c) { return c.StarsCoeff == b.StarsCoeff; }},
      {R"({"ModesTime": {"bomb_time": -5, "standart_time": 90}})", "ModesTime.bomb_time",
       [&](const GameConfig& c) { return c.ModesTime.bomb_time == b.ModesTime.bomb_time && c.ModesTime.standart_time == 90; }},
      {R"({"FinishRewardMultiplierKoeff": 0})", "FinishRewardMultiplierKoeff",
       [&](const GameConfig& c) { return c.FinishRewardMultiplierKoeff == b.FinishRewardMultiplierKoeff; }},
      {R"({"CohortAllTypes_UsersPercentage": 250})", "CohortAllTypes_UsersPercentage",
       [&](const GameConfig& c) { return c.CohortAllTypes_UsersPercentage == b.CohortAllTypes_UsersPercentage; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    platform::Log::StartCapture();
    auto cfg = GameConfig::CreateFromFile(c.json, "GameConfig.config");
    const auto lines = platform::Log::StopCapture();
    ASSERT_TRUE(cfg);
    EXPECT_TRUE(c.holds(*cfg));
    EXPECT_EQ(LinesNaming(lines, std::string("GameConfig.config: ") + c.field), 1u);
  }
  // Not an object at all: no configuration (the store then plays on the built-in values).
  for (const char* text : {"[1, 2]", "{\"x\": ", "17"}) {
    platform::Log::StartCapture();
    EXPECT_EQ(GameConfig::CreateFromFile(text, "GameConfig.config"), nullptr) << text;
    EXPECT_TRUE(platform::Log::CapturedContains("[LevelsData::CreateFromJSON] Wrong json format!!!")) << text;
    platform::Log::StopCapture();
  }
}

// The whole start-up on a shipped file that lacks its keys: a new player who can play.
TEST_F(GameConfigTest, ANewPlayerOnAFileWithoutItsKeysGetsLivesCoinsHintsAndRealBombs) {
  // The file must be in the folder before InitStore reads it, and the folder is declared before
  // the Run so that it outlives it.
  core_test::TempDir data;
  testing_support::WriteFile((data.path / "GameConfig.config").string(), R"({"x": 1})");
  core_test::Run run(data.path.string());
  ASSERT_TRUE(run.InitStore());
  const GameConfig b = GameConfig::BuiltIn();
  EXPECT_EQ(GlobalGameData::LifeCount(), b.ParamsOnStart.LifeCount);
  EXPECT_EQ(GlobalGameData::CoinsCount(), b.ParamsOnStart.CoinsOnStart);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), b.ParamsOnStart.hintCount);
  // bombSecs is a static of the store, so this shows that start-up carried the repaired value out
  // of the configuration into the field that the game uses.
  EXPECT_EQ(GlobalGameData::bombSecs, b.ParamsOnStart.bombSecs);
  EXPECT_GT(GlobalGameData::bombSecs, 0);
  EXPECT_GT(GlobalGameData::LifeCount(), 0);
}

#include "core/GameConfig.h"

#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "platform/StaticState.h"

using korvix::GameConfig;
using korvix::GlobalGameData;
using korvix::ModeTypes;
using Group = GameConfig::ParamGroupTypes;

namespace {

class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::StaticState::ResetAll(); }
  void TearDown() override { platform::StaticState::ResetAll(); }
};

// Puts the user into a cohort the way initCohort leaves it.
void SetCohort(int32_t cohort, Group group, platform::Prefs& prefs) {
  prefs.SetInt(GlobalGameData::COHORTMAIN_TYPE, cohort);
  prefs.SetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, static_cast<int32_t>(group));
  GlobalGameData::initCohort(false);
}

}  // namespace

TEST_F(GameConfigTest, MapsKeysKeepsDefaultsAndIgnoresUnknown) {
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
  auto& cfg = *GlobalGameData::cfg;
  struct Case {
    int32_t cohort;
    Group group;
    int rate, standart, bomb;
    bool combo;
  };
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
  EXPECT_EQ(cfg.GetTimeForMode(static_cast<ModeTypes>(7)), 0);
}

TEST_F(GameConfigTest, AvailableGroupsLookOnlyAtBVariantsInFixedOrder) {
  auto none = GameConfig::CreateFromJSON("{}");
  EXPECT_EQ(none->GetAvailableParamGroups(), std::vector<Group>{Group::not_in_cohort_group});

  // LifeCount_B and the _C values alone make nothing available.
  auto lifeOnly = GameConfig::CreateFromJSON(
      R"({"ParamsOnStart": {"LifeCount_B": 9, "MaxLifeCount_B": 9, "hintCount_C": 4}, "TutorEnabled_C": 1})");
  EXPECT_EQ(lifeOnly->GetAvailableParamGroups(), std::vector<Group>{Group::not_in_cohort_group});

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
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(got->ConfigVersion, 99);
}

TEST_F(GameConfigTest, LoadFallsBackToTheShippedFileOnAFrame) {
  core_test::Run run;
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
  run.app->Frames(3);
  EXPECT_TRUE(platform::Log::CapturedContains("got streamin' json config:{"));
  platform::Log::StopCapture();
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ConfigVersion, 7);  // the fixture's shipped file
  EXPECT_EQ(got->ParamsOnStart.NextLifeSecs, 1800);
}

TEST_F(GameConfigTest, LoadDeliversNullWhenNothingCanBeRead) {
  core_test::TempDir empty;
  core_test::Run run(empty.path.string());
  int calls = 0;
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

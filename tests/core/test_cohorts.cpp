/*
 * Puts users into an experiment through GlobalGameData::initCohort and checks what it stores, logs
 * and selects. Tests load a JSON configuration into the static cfg, script the random draws, call
 * initCohort, then read the outcome from the preferences, the static selection and the cfg
 * getters. Passing true leads to a new draw, passing false restores what the preferences hold.
 * Scripted draws are used in order: percentage, cohort, index into the list of available groups,
 * so they must be installed before initCohort runs.
 */
#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "core/GameConfig.h"

using korvix::GameConfig;
using korvix::GlobalGameData;
using Group = GameConfig::ParamGroupTypes;

namespace {

// Three groups have a usable B value here, which gives the stored list "3;7;11". ComboScale_B
// counts although it is 0, because only -1 means unset; ModesTime counts through bomb_time_B
// alone.
constexpr const char* kConfigWithVariants = R"({
  "CohortAllTypes_UsersPercentage": 30, "CohortMainParamsCount": 2,
  "RatePopupShowLevel_B": 8, "ComboScale_B": 0,
  "ModesTime": {"standart_time": 120, "standart_time_B": -1, "bomb_time": 60, "bomb_time_B": 90}
})";

class CohortTest : public ::testing::Test {
 protected:
  core_test::Run run;
  void UseConfig(const char* json) { GlobalGameData::cfg = GameConfig::CreateFromJSON(json); }
  platform::Prefs& prefs() { return run.prefs(); }
};

}  // namespace

TEST_F(CohortTest, NotDrawnWhenThePercentageIsBelowTheDraw) {
  UseConfig(kConfigWithVariants);  // 30 %
  // A draw of 31 is above 30, so the user stays out. The test with a draw of 30 shows that the
  // limit itself is still in.
  core_test::ScriptedRandom draws({31});
  GlobalGameData::initCohort(true);
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::COHORTMAIN_TYPE));
  // The list of groups is stored even for a user who was not drawn; only the cohort type key stays
  // absent.
  EXPECT_EQ(prefs().GetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS), "3;7;11");
  EXPECT_EQ(GlobalGameData::AvailableCohortGroupString(),
            "RatePopupShowLevel_group:A/ModesTime_group:A/ComboScale_group:A");
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 100);
  EXPECT_EQ(GameConfig::selectedGroupForCohort, Group::not_in_cohort_group);
  EXPECT_EQ(GlobalGameData::cfg->GetTimeForMode(korvix::ModeTypes::bomb), 60);
}

TEST_F(CohortTest, ZeroPercentStoresNothing) {
  UseConfig(R"({"CohortAllTypes_UsersPercentage": 0, "ComboScale_B": 0})");
  // Even a draw of 1 leaves the user out at 0 %, and unlike a failed draw at 30 % the group list
  // is not written either.
  core_test::ScriptedRandom draws({1});
  GlobalGameData::initCohort(true);
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS));
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::COHORTMAIN_TYPE));
  EXPECT_EQ(GlobalGameData::AvailableCohortGroupString(), "");
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 100);
}

TEST_F(CohortTest, DrawnUserGetsCohortAndOneGroup) {
  UseConfig(kConfigWithVariants);
  // r = 30 (drawn), cohort 0 (B), group index 1 of [3, 7, 11] -> ModesTime_group.
  core_test::ScriptedRandom draws({30, 0, 1});
  platform::Log::StartCapture();
  GlobalGameData::initCohort(true);
  EXPECT_TRUE(platform::Log::CapturedContains(
      "[COHORT] Main Added; new name:RatePopupShowLevel_group:A"));
  EXPECT_TRUE(platform::Log::CapturedContains("[COHORT] Main Added; new name:ModesTime_group:B"));
  platform::Log::StopCapture();
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 0);
  EXPECT_EQ(GameConfig::selectedGroupForCohort, Group::ModesTime_group);
  EXPECT_EQ(prefs().GetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS), "3;7;11");
  EXPECT_EQ(GlobalGameData::AvailableCohortGroupString(),
            "RatePopupShowLevel_group:A/ModesTime_group:B/ComboScale_group:A");
  // standart_time_B is -1 (base), bomb_time_B applies; other groups stay on base.
  EXPECT_EQ(GlobalGameData::cfg->GetTimeForMode(korvix::ModeTypes::standart), 120);
  EXPECT_EQ(GlobalGameData::cfg->GetTimeForMode(korvix::ModeTypes::bomb), 90);
  // The configuration has RatePopupShowLevel_B 8, but the user's group is ModesTime_group, so the
  // base default 2 is returned.
  EXPECT_EQ(GlobalGameData::cfg->GetRatePopupShowLevel(), 2);
}

TEST_F(CohortTest, HundredPercentDrawsEveryone) {
  UseConfig(R"({"CohortAllTypes_UsersPercentage": 100, "CohortMainParamsCount": 2})");
  // A draw of 100 still passes at 100 %. The 1 then picks cohort C, and 0 is the index into a list
  // of one group.
  core_test::ScriptedRandom draws({100, 1, 0});
  GlobalGameData::initCohort(true);
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 1);
  // No _B value anywhere: the only group is not_in_cohort_group, so everyone sees base values.
  EXPECT_EQ(GameConfig::selectedGroupForCohort, Group::not_in_cohort_group);
  EXPECT_EQ(prefs().GetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS), "0");
}

TEST_F(CohortTest, CohortCWithOnlyBVariantsSeesBase) {
  UseConfig(R"({"CohortAllTypes_UsersPercentage": 100, "CohortMainParamsCount": 2, "RatePopupShowLevel": 4,
                "RatePopupShowLevel_B": 8})");
  core_test::ScriptedRandom draws({1, 1, 0});
  GlobalGameData::initCohort(true);
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 1);
  EXPECT_EQ(GameConfig::selectedGroupForCohort, Group::RatePopupShowLevel_group);
  // The group is the right one, but cohort C reads the _C value, which is absent. The answer falls
  // back to the base 4, not to B's 8.
  EXPECT_EQ(GlobalGameData::cfg->GetRatePopupShowLevel(), 4);
}

TEST_F(CohortTest, NegativeParamsCountDrawsCohortB) {
  UseConfig(R"({"CohortAllTypes_UsersPercentage": 100, "CohortMainParamsCount": -3, "ComboScale_B": 0})");
  core_test::ScriptedRandom draws({50, 0});
  GlobalGameData::initCohort(true);
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 0);
  EXPECT_EQ(GameConfig::selectedGroupForCohort, Group::ComboScale_group);
  EXPECT_FALSE(GlobalGameData::cfg->GetComboScale());
}

TEST_F(CohortTest, WithoutVersionChangeTheStoredCohortIsRestored) {
  UseConfig(kConfigWithVariants);
  prefs().SetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS, "1;9");
  prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, 0);
  prefs().SetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, 9);
  // Had a draw taken place, these values would give cohort 1 and group index 1, ModesTime_group,
  // so the stored cohort 0 and group 9 below could not appear.
  core_test::ScriptedRandom draws({1, 1, 1});  // nothing may be drawn
  GlobalGameData::initCohort(false);
  EXPECT_EQ(GlobalGameData::AvailableCohortGroupString(), "ParamsOnStart_group:A/LevelsConfig_group:B");
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 0);
  EXPECT_EQ(GameConfig::selectedGroupForCohort, Group::LevelsConfig_group);
  EXPECT_EQ(prefs().GetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS), "1;9");
}

TEST_F(CohortTest, VersionChangeLogsTheOldCohortAndRedraws) {
  UseConfig(kConfigWithVariants);
  prefs().SetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS, "11");
  prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, 0);
  prefs().SetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, 11);
  core_test::ScriptedRandom draws({99});  // not drawn this time
  platform::Log::StartCapture();
  GlobalGameData::initCohort(true);
  EXPECT_TRUE(platform::Log::CapturedContains("[COHORT] Main removed; last name:ComboScale_group:B"));
  platform::Log::StopCapture();
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::COHORTMAIN_TYPE));
  // The type key is removed, but the selected group is written as 0, not_in_cohort_group. The
  // default -1 tells a stored 0 from a missing key.
  EXPECT_EQ(prefs().GetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, -1), 0);
  EXPECT_EQ(GlobalGameData::CurrentCohortType(), 100);
  EXPECT_TRUE(GlobalGameData::cfg->GetComboScale());
}

TEST_F(CohortTest, StoredGroupListWithBadPiecesKeepsTheGoodOnes) {
  // Only 1 and 9 are known group numbers: "x" and the empty piece are no numbers, 300 and -2 match
  // no group. With no cohort stored, both survivors are reported as A.
  prefs().SetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS, "1;x;;300;-2;9");
  platform::Log::StartCapture();
  GlobalGameData::checkAvailableCohortGroups();
  EXPECT_TRUE(platform::Log::CapturedContains("[COHORT] stored group list"));
  platform::Log::StopCapture();
  EXPECT_EQ(GlobalGameData::AvailableCohortGroupString(), "ParamsOnStart_group:A/LevelsConfig_group:A");
}

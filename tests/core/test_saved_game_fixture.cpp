// A player's prefs.db written by an earlier build of the game keeps its level, coins, lives,
// hints and settings when the current game opens it, and a save keeps them too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CoreTestEnv.h"
#include "core/GlobalGameData.h"
#include "platform/TempDir.h"

namespace {

using korvix::GlobalGameData;

// The file was written at 2026-12-25 12:00:00 UTC; it is opened ten seconds later.
constexpr platform::Ticks kOpened = platform::kUnixEpochTicks + 1798200010LL * platform::kTicksPerSecond;
// The next life as the file has it: 12:20:00 UTC (and a little).
constexpr platform::Ticks kNextLife = 639337980000970772LL;

std::filesystem::path Fixture() { return std::filesystem::path(SEEKWELL_TEST_FIXTURES) / "core/saved_game/prefs.db"; }

void ExpectThePlayersState(const std::string& when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(GlobalGameData::Level(), 17);
  ASSERT_TRUE(GlobalGameData::LevelDifficulty());
  EXPECT_EQ(GlobalGameData::LevelDifficulty()->lvl, 17);
  EXPECT_EQ(GlobalGameData::CurrentGameState, GlobalGameData::GameStates::Other);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 1234);
  EXPECT_EQ(GlobalGameData::LifeCount(), 3);
  EXPECT_EQ(GlobalGameData::NextLifeDate(), kNextLife);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 7);
  EXPECT_TRUE(GlobalGameData::MusicEnabled());
  EXPECT_TRUE(GlobalGameData::SoundsEnabled());
  EXPECT_FALSE(GlobalGameData::VibroEnabled());
}

}  // namespace

TEST(SavedGameFromAnEarlierBuild, LevelCoinsLivesHintsAndSettingsSurviveOpeningAndSaving) {
  testing_support::TempDir dir;
  std::filesystem::copy_file(Fixture(), dir / "prefs.db");
  {
    core_test::Run run(SEEKWELL_DATA_DIR, dir.path(), kOpened);
    ASSERT_TRUE(run.InitStore());
    run.app->Frames(2);  // the lives clock has read its due date
    ExpectThePlayersState("opened");
    // The saves of a session: on focus loss, and with a level record in place.
    GlobalGameData::SaveImportant();
    GlobalGameData::SaveData();
  }
  {
    core_test::Run run(SEEKWELL_DATA_DIR, dir.path(), kOpened + 5 * platform::kTicksPerSecond);
    ASSERT_TRUE(run.InitStore());
    run.app->Frames(2);
    ExpectThePlayersState("opened again after a save");
    // The keys keep their kinds: an earlier build reading the file back finds what it wrote.
    auto& p = run.prefs();
    EXPECT_EQ(p.GetInt(GlobalGameData::LEVEL, 0), 17);
    EXPECT_EQ(p.GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, 0), 1234);
    EXPECT_EQ(p.GetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, 0), 3);
    EXPECT_EQ(p.GetInt(GlobalGameData::BOOSTER_HINT, 0), 7);
    EXPECT_EQ(p.GetInt(GlobalGameData::MUSIC_ON, 0), 1);
    EXPECT_EQ(p.GetInt(GlobalGameData::VIBRO_ON, 1), 0);
    EXPECT_EQ(p.GetString(GlobalGameData::SAVEDATA_LIFE_COUNTER_NEXT_DATE, ""), std::to_string(kNextLife));
  }
}

// The player's file written by an earlier build (tests/fixtures/core/saved_game), opened by the
// real game: scene "main" comes up on the player's level with their coins, hints and sound
// settings, and the lives that fell due while the game was closed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "MainSceneTestSupport.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "screens/CurrencyPanels.h"
#include "screens/UIManager.h"
#include "util/AudioManager.h"

using korvix::GlobalGameData;

TEST(SavedGameInPlay, TheStartScreenOpensOnThePlayersLevelWithTheirCoinsAndSettings) {
  testing_support::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(SEEKWELL_TEST_FIXTURES) / "core/saved_game/prefs.db", dir / "prefs.db");
  {
    // The run's clock stands years after the file was written: the three lives have become
    // the five of the cap.
    mainscene_test::GameRun g(dir.path());
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
    EXPECT_EQ(GlobalGameData::Level(), 17);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 1234);
    EXPECT_EQ(GlobalGameData::BoosterHintCount(), 7);
    EXPECT_EQ(GlobalGameData::LifeCount(), GlobalGameData::LifeCountMax);
    ASSERT_NE(g.info.startPause->startContinueBtnTexts(), nullptr);
    EXPECT_NE(g.info.startPause->startContinueBtnTexts()->GetText().find("17"), std::string::npos)
        << g.info.startPause->startContinueBtnTexts()->GetText();
    auto* coins = korvix::ui::UIManager::GetCoinsPanel();
    ASSERT_NE(coins, nullptr);
    EXPECT_TRUE(g.Until([&] { return coins->countText && coins->countText->GetText() == "1234"; }, 300))
        << (coins->countText ? coins->countText->GetText() : std::string("no text"));
    // Music and sounds on, as the player had them.
    EXPECT_FALSE(g.app->audio().MusicMuted());
    auto* manager = korvix::AudioManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->Sources(korvix::AudioType::CLICK_BTN).empty());
    EXPECT_FALSE(manager->Sources(korvix::AudioType::CLICK_BTN).front()->Muted());
    EXPECT_FALSE(GlobalGameData::VibroEnabled());
  }
}

// The same file, locked by another program for the whole start (a full disk or a folder that
// cannot be written make the same failure): the game plays on the player's own progress, says
// once that it cannot save right now, and what is earned meanwhile reaches the file at the
// first save after the lock is gone.
TEST(SavedGameInPlay, ASaveThatCannotBeWrittenIsPlayedOnToldOnceAndWrittenLater) {
  testing_support::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(SEEKWELL_TEST_FIXTURES) / "core/saved_game/prefs.db", dir / "prefs.db");
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM prefs;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  const std::string notice = korvix::MainController::kSavingFailsKey;
  {
    platform::Log::StartCapture();
    mainscene_test::GameRun g(dir.path());
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
    EXPECT_EQ(GlobalGameData::Level(), 17);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 1234);
    EXPECT_EQ(GlobalGameData::BoosterHintCount(), 7);
    GlobalGameData::IncreaseCoins(66);
    g.app->OnApplicationFocus.Invoke(false);  // saves, and fails
    g.Frames(120);
    const std::string text = korvix::localization::LocalizationManager::GetLoca(notice);
    ASSERT_NE(text, notice) << "the notice has a text";
    size_t told = 0;
    for (const auto& line : platform::Log::StopCapture())
      if (line.find("[Nivra] " + text) != std::string::npos) ++told;
    EXPECT_EQ(told, 1u);

    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    g.app->OnApplicationFocus.Invoke(false);
    EXPECT_FALSE(g.prefs().SavingFails());
  }
  platform::Prefs saved(dir.path());
  EXPECT_EQ(saved.GetInt(korvix::Wallet::SAVEDATA_COINS_COUNTER), 1300);
  EXPECT_EQ(saved.GetInt(korvix::SavedGame::LEVEL), 17);
}

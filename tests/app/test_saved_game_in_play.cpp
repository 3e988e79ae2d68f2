// The player's file written by an earlier build (tests/fixtures/core/saved_game), opened by the
// real game: scene "main" comes up on the player's level with their coins, hints and sound
// settings, and the lives that fell due while the game was closed.
#include <gtest/gtest.h>

#include <filesystem>

#include "MainSceneTestSupport.h"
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

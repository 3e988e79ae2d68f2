// One reset brings every piece of process-wide state back to a fresh start: each owner registers
// its reset, so a test fixture that calls platform::StaticState::ResetAll() cannot forget one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/FileUtils.h"
#include "content/Localization.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/PublisherBridge.h"
#include "platform/StaticState.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameSceneManager.h"
#include "scene/SceneFeedback.h"
#include "screens/BaseScreen.h"
#include "screens/FinishReward.h"
#include "shop/AdsManager.h"
#include "shop/NivraAdManager.h"
#include "shop/ShopManager.h"
#include "util/BrixTools.h"

namespace {

using korvix::GlobalGameData;

// One row of the table below: a piece of global state with a way to spoil it and a way to tell
// that it is back. The two callables take no arguments and reach the state through its globals, so
// the rows share nothing else and their order carries no meaning.
struct Piece {
  const char* what;
  // Must leave a value that `fresh` rejects, or the row would pass whatever the reset did: coins
  // become 1234 where fresh means -1.
  std::function<void()> dirty;
  // Asked only after the reset. Some rows compare with the exact starting value, others, such as
  // the timeouts and the screen width, only require that the dirty value is gone.
  std::function<bool()> fresh;
};

}  // namespace

TEST(FreshGame, OneResetBringsEveryPieceOfProcessWideStateBack) {
  // Earlier tests in the same process may have left state behind, so the rows start from a reset
  // too.
  platform::StaticState::ResetAll();
  // The random source row needs two draws: the dirty source answers hi - 1, so 999 for (0, 1000),
  // every time, while a real one may hit 999 once by chance but hardly twice running.
  const Piece pieces[] = {
      {"settings listeners", [] { GlobalGameData::OnSettingsChangedEvent.AddAnonymous([] {}); },
       [] { return GlobalGameData::OnSettingsChangedEvent.Empty(); }},
      {"coins", [] { GlobalGameData::SetCoinsCount(1234); }, [] { return GlobalGameData::CoinsCount() == -1; }},
      {"hints", [] { GlobalGameData::SetBoosterHintCount(4); }, [] { return GlobalGameData::BoosterHintCount() == -1; }},
      {"lives", [] { GlobalGameData::SetLifeCount(3); }, [] { return GlobalGameData::LifeCount() == -1; }},
      {"lives cap", [] { GlobalGameData::LifeCountMax = 5; }, [] { return GlobalGameData::LifeCountMax == -1; }},
      {"level", [] { GlobalGameData::SetLevel(17); }, [] { return GlobalGameData::Level() == 1 && !GlobalGameData::LevelDifficulty(); }},
      {"pause",
       [] {
         // Static, so the hold is still alive when the reset runs; a local one would be destroyed
         // as the lambda returns.
         static platform::Hold leftOver;
         leftOver = GlobalGameData::Pause.Take("test: left over");
       },
       [] { return !GlobalGameData::Pause; }},
      {"game state", [] { GlobalGameData::CurrentGameState = GlobalGameData::GameStates::InGame; },
       [] { return GlobalGameData::CurrentGameState == GlobalGameData::GameStates::Other; }},
      {"timer", [] { GlobalGameData::SetTimer(40); }, [] { return GlobalGameData::Timer() == 0; }},
      {"configuration", [] { GlobalGameData::cfg = korvix::GameConfig::SafeDefault(); }, [] { return !GlobalGameData::cfg; }},
      {"application version", [] { GlobalGameData::SetApplicationVersion("9.9"); },
       [] { return GlobalGameData::ApplicationVersion() == "1.0"; }},
      {"random source", [] { korvix::SetRandomRangeForTests([](int, int hi) { return hi - 1; }); },
       [] { return korvix::RandomRange(0, 1000) != 999 || korvix::RandomRange(0, 1000) != 999; }},
      {"cohort group", [] { korvix::GameConfig::SetParamsGroupForCohort(korvix::GameConfig::ParamGroupTypes::ComboScale_group); },
       [] { return korvix::GameConfig::selectedGroupForCohort == korvix::GameConfig::ParamGroupTypes::not_in_cohort_group; }},
      {"screen size", [] { brixtools::BrixTools::SetScreenSizeForTests(123, 456); },
       [] { return brixtools::BrixTools::ScreenWidth() != 123; }},
      {"screen shell hook", [] { korvix::ui::ScreenShell::setHuTui = [](bool) {}; },
       [] { return !korvix::ui::ScreenShell::setHuTui; }},
      {"scene input",
       [] {
         // Kept alive as in the pause row, but the check is the other way round: `canInput` must
         // read true again, whereas `Pause` must read false.
         static platform::Hold leftOver;
         leftOver = korvix::HOGameSceneManager::canInput.Take("test: left over");
       },
       [] { return static_cast<bool>(korvix::HOGameSceneManager::canInput); }},
      {"camera listeners", [] { korvix::HOGameCam::OnCamPosChangedEvent.AddAnonymous([] {}); },
       [] { return korvix::HOGameCam::OnCamPosChangedEvent.Empty(); }},
      {"scene sounds", [] { korvix::SceneFeedback::playSound = [](const std::string&) {}; },
       [] { return !korvix::SceneFeedback::playSound; }},
      {"content server", [] { korvix::FileUtils::SetContentServer("https://example.com"); },
       [] { return korvix::FileUtils::ContentServer().empty(); }},
      {"advert timeout", [] { korvix::ads::AdsManager::ResultTimeoutSecs = 1; },
       [] { return korvix::ads::AdsManager::ResultTimeoutSecs != 1; }},
      {"publisher debug", [] { Nivra::AdManager::IsDebug = true; }, [] { return !Nivra::AdManager::IsDebug; }},
      {"store timeout", [] { korvix::ShopManager::StoreTimeoutSecs = 1; }, [] { return korvix::ShopManager::StoreTimeoutSecs != 1; }},
  };
  // Everything is spoiled before the single reset, so one call has to bring all of it back
  // together.
  for (const auto& p : pieces) p.dirty();
  platform::StaticState::ResetAll();
  // EXPECT rather than ASSERT lets the loop go on, so one run names every piece that survived.
  for (const auto& p : pieces) EXPECT_TRUE(p.fresh()) << p.what << " survived the reset";
}

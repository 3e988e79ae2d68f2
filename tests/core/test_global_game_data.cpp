/*
 * Checks the static store GlobalGameData: counters and their events, rewards, the clock that gives
 * lives back, and saving and restoring across starts. Time comes from a manual clock that moves
 * only when a test advances it, while the lives task wakes on app frames, so tests either step
 * both or call NextLifeCheckStep directly. A restart is played by resetting static state over the
 * same preferences, or by a second Run on the same save folder. Preferences written before
 * InitStore act as the save of an earlier run, and handlers added before it see the start-up
 * events.
 */
#include "core/GlobalGameData.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CoreTestEnv.h"
#include "platform/StaticState.h"

using core_test::kSec;
using core_test::kStart;
using korvix::GameConfig;
using korvix::GlobalGameData;
using GameStates = GlobalGameData::GameStates;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  core_test::Run run;
  platform::Prefs& prefs() { return run.prefs(); }
  // The lives clock as the configuration sets it, without a whole start-up.
  void Lives(int cap, int lives, int intervalSecs) {
    // The helper sets no due date. A test that needs one calls NextLifeDateUpdate(true)
    // afterwards, which counts from the clock's present time with the interval set here.
    GlobalGameData::LifeCountMax = cap;
    GlobalGameData::NextLifeAddSecsValue = intervalSecs;
    GlobalGameData::SetLifeCount(lives);
  }
};

}  // namespace

// --- Counters and events ---------------------------------------------------------------------

TEST_F(StoreTest, SettersRaiseOnlyOnChangeAndClampAtZero) {
  std::vector<int> coins, lives, timer, stars, hints;
  GlobalGameData::OnCoinsCountChangedEvent.Add(this, [&](int v) { coins.push_back(v); });
  GlobalGameData::OnLifeCountChangedEvent.Add(this, [&](int v) { lives.push_back(v); });
  GlobalGameData::OnTimerUpdateEvent.Add(this, [&](int v) { timer.push_back(v); });
  GlobalGameData::OnStarsScoreChangedEvent.Add(this, [&](int v) { stars.push_back(v); });
  GlobalGameData::OnBoosterHintCountChangedEvent.Add(this, [&](int v) { hints.push_back(v); });

  GlobalGameData::SetCoinsCount(0);
  GlobalGameData::SetCoinsCount(0);   // same value: nothing
  GlobalGameData::SetCoinsCount(-5);  // stores 0, still raised with 0
  GlobalGameData::SetLifeCount(2);
  GlobalGameData::SetLifeCount(2);
  GlobalGameData::SetLifeCount(-1);
  GlobalGameData::SetTimer(0);  // already 0
  GlobalGameData::SetTimer(-3);
  GlobalGameData::SetTimer(30);
  GlobalGameData::StarsScoreIncrease(4);
  GlobalGameData::StarsScoreIncrease(0);
  GlobalGameData::SetBoosterHintCount(0);
  GlobalGameData::DecreaseBoosterHint();  // at 0: nothing
  GlobalGameData::IncreaseBoosterHint(2);

  // The argument is compared with the stored value before it is clamped: -5 differs from 0, so the
  // event goes out a second time with 0. On a fresh store the first 0 counts as a change for coins
  // and hints, but not for the timer.
  EXPECT_EQ(coins, (std::vector<int>{0, 0}));
  EXPECT_EQ(lives, (std::vector<int>{2, 0}));
  EXPECT_EQ(timer, (std::vector<int>{0, 30}));
  EXPECT_EQ(stars, (std::vector<int>{4}));
  EXPECT_EQ(hints, (std::vector<int>{0, 2}));
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 2);
}

TEST_F(StoreTest, DecreaseCoinsNeedsEnough) {
  struct Case {
    int have, take;
    bool ok;
    int left;
  };
  // Spending is all or nothing: with 99 coins a price of 100 takes none of them, and with exactly
  // 100 it succeeds and leaves 0.
  const Case cases[] = {{99, 100, false, 99}, {100, 100, true, 0}, {150, 20, true, 130}};
  for (const auto& c : cases) {
    GlobalGameData::SetCoinsCount(c.have);
    EXPECT_EQ(GlobalGameData::DecreaseCoins(c.take, "test"), c.ok) << c.have;
    EXPECT_EQ(GlobalGameData::CoinsCount(), c.left) << c.have;
  }
}

TEST_F(StoreTest, LevelChangeFetchesTheRecordAndAnnouncesTheStarsReset) {
  // Set before the handlers are added, so that starsEvents counts only the reset caused by the
  // level change.
  GlobalGameData::SetStarsScore(12);
  int starsEvents = 0;
  korvix::LevelDiffPtr seen;
  GlobalGameData::OnStarsScoreChangedEvent.Add(this, [&](int) { ++starsEvents; });
  GlobalGameData::OnLevelChangedEvent.Add(this, [&](int lvl) {
    EXPECT_EQ(lvl, 2);
    seen = GlobalGameData::LevelDifficulty();  // the new record is in place already
  });
  GlobalGameData::LevelIncrease();
  EXPECT_EQ(GlobalGameData::Level(), 2);
  EXPECT_EQ(GlobalGameData::StarsScore(), 0);
  EXPECT_EQ(starsEvents, 1) << "the stars label must not keep the last level's score";
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->lvl, 2);
  // Drops the first handler so that the count below belongs to the new one alone. Setting the
  // level already held must raise nothing.
  GlobalGameData::OnLevelChangedEvent.Clear();
  int levelEvents = 0;
  GlobalGameData::OnLevelChangedEvent.Add(this, [&](int) { ++levelEvents; });
  GlobalGameData::SetLevel(2);
  EXPECT_EQ(levelEvents, 0);
}

TEST_F(StoreTest, SettingsWriteThroughAndAlwaysRaise) {
  EXPECT_FALSE(GlobalGameData::MusicEnabled());
  EXPECT_FALSE(GlobalGameData::SoundsEnabled());
  EXPECT_TRUE(GlobalGameData::VibroEnabled());
  int events = 0;
  GlobalGameData::OnSettingsChangedEvent.Add(this, [&] { ++events; });
  GlobalGameData::SetVibroEnabled(true);  // unchanged, still written and raised
  GlobalGameData::SetMusicEnabled(true);
  GlobalGameData::SetSoundsEnabled(false);
  // Two of the three calls change nothing, vibration to true and sounds to false, and still raise.
  // Listeners cannot take this event as proof of a change.
  EXPECT_EQ(events, 3);
  // The default -1 tells a key that was written from one that is missing; otherwise the stored 0
  // for sounds could not be told from no entry.
  EXPECT_EQ(prefs().GetInt(GlobalGameData::VIBRO_ON, -1), 1);
  EXPECT_EQ(prefs().GetInt(GlobalGameData::MUSIC_ON, -1), 1);
  EXPECT_EQ(prefs().GetInt(GlobalGameData::SOUNDS_ON, -1), 0);
  EXPECT_TRUE(GlobalGameData::MusicEnabled());
}

TEST_F(StoreTest, RewardRoundsHalvesToEven) {
  GlobalGameData::cfg = GameConfig::CreateFromJSON(R"({"StarsCoeff": 1.5, "TimeCoeff": 1, "FinishRewardMultiplierKoeff": 3})");
  struct Case {
    int stars, timer, forStars, forTimer;
  };
  // A tie goes to the even neighbour: 5 stars * 1.5 = 7.5 gives 8, but 3 stars * 1.5 = 4.5 gives
  // 4, where rounding halves up would give 5.
  const Case cases[] = {{5, 37, 8, 37}, {3, 0, 4, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    GlobalGameData::SetStarsScore(c.stars);
    GlobalGameData::SetTimer(c.timer);
    EXPECT_EQ(GlobalGameData::RewardCoinsForLevel(), c.forStars + c.forTimer);
    auto r = GlobalGameData::CalculateRewardData();
    EXPECT_EQ(r.CoinsForStars, c.forStars) << c.stars;
    EXPECT_EQ(r.CoinsForTimer, c.forTimer) << c.timer;
  }
  GlobalGameData::SetStarsScore(5);
  GlobalGameData::SetTimer(37);
  GlobalGameData::CalculateRewardData();
  GlobalGameData::SetCoinsCount(10);
  // 8 coins for stars and 37 for time make 45, and the multiplier 3 makes 135. GetReward(false)
  // adds the plain 45 to the 10 coins; GetReward(true) adds the multiplied 135 in place of the 45,
  // not on top of it.
  EXPECT_EQ(GlobalGameData::FinishScreenRewardValue(), 45 * 3);
  GlobalGameData::GetReward(false);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 55);
  GlobalGameData::GetReward(true);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 55 + 135);
}

TEST_F(StoreTest, RewardNeverTakesCoinsAway) {
  struct Case {
    const char* cfg;
    // Coins added by GetReward(false) and by GetReward(true).
    int plain, doubled;
  };
  // 4 stars, 10 seconds left.
  const Case cases[] = {
      {R"({"StarsCoeff": 1, "TimeCoeff": 1, "FinishRewardMultiplierKoeff": 0})", 14, 14},
      {R"({"StarsCoeff": 1, "TimeCoeff": 1, "FinishRewardMultiplierKoeff": -2})", 14, 14},
      {R"({"StarsCoeff": -5, "TimeCoeff": 1, "FinishRewardMultiplierKoeff": 2})", 0, 0},
  };
  // The plain reward is 4 + 10 = 14, and a multiplier of 0 or -2 leaves it at 14. With StarsCoeff
  // -5 the sum is -20 + 10 = -10, which is held at 0; clamping the star part alone would give 10.
  for (const auto& c : cases) {
    // CreateFromJSON checks types and not ranges, so the negative StarsCoeff gets through to the
    // reward code. CreateFromFile would have put the built-in value in its place.
    GlobalGameData::cfg = GameConfig::CreateFromJSON(c.cfg);
    GlobalGameData::SetStarsScore(4);
    GlobalGameData::SetTimer(10);
    GlobalGameData::CalculateRewardData();
    GlobalGameData::SetCoinsCount(100);
    GlobalGameData::GetReward(false);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 100 + c.plain) << c.cfg;
    // Coins go back to 100 so that the second reward is measured from the same start as the first.
    GlobalGameData::SetCoinsCount(100);
    GlobalGameData::GetReward(true);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 100 + c.doubled) << c.cfg;
    EXPECT_EQ(GlobalGameData::FinishScreenRewardValue(), c.doubled) << c.cfg;
  }
}

TEST_F(StoreTest, SpendingANegativeAmountIsRefused) {
  GlobalGameData::SetCoinsCount(10);
  // Plain subtraction would turn this into a gift: 10 - (-50) = 60 coins.
  EXPECT_FALSE(GlobalGameData::DecreaseCoins(-50, "test"));
  EXPECT_EQ(GlobalGameData::CoinsCount(), 10);
}

TEST_F(StoreTest, PassThroughsAnswerSafelyWithoutConfiguration) {
  // Neither Init nor a configuration has been set up in this test, so the getters have to answer
  // from their own fallbacks. The popup level 2 equals the record's default.
  EXPECT_TRUE(GlobalGameData::ComboScaleShow());
  EXPECT_EQ(GlobalGameData::GameConfigVersion(), 0);
  EXPECT_FALSE(GlobalGameData::LevelsConfigCohortEnabled());
  EXPECT_EQ(GlobalGameData::RatePopupShowLevel(), 2);
  EXPECT_EQ(GlobalGameData::LevelTime(), 0);
}

TEST_F(StoreTest, LevelTimeAndBombSecondsComeFromRecordOrMode) {
  GlobalGameData::cfg = GameConfig::CreateFromJSON(R"({"ModesTime": {"standart_time": 120, "bomb_time": 100}})");
  GlobalGameData::bombSecs = 40;
  GlobalGameData::tutorBombSecs = 60;
  struct Case {
    int level, time, bomb;
    bool infinite;
  };
  // 1: time 0 (no limit); 2: bomb without time -> mode time, tutorial bomb; 3: 90 seconds.
  const Case cases[] = {{2, 100, 60, false}, {3, 90, 40, false}, {1, 0, 40, true}};
  // Level 1 comes last: a fresh store already stands at 1, and setting an equal level is not a
  // change, so arriving there from level 3 makes it a real one.
  for (const auto& c : cases) {
    GlobalGameData::SetLevel(c.level);
    EXPECT_EQ(GlobalGameData::LevelTime(), c.time) << c.level;
    EXPECT_EQ(GlobalGameData::IsInfiniteTimeMode(), c.infinite) << c.level;
    EXPECT_EQ(GlobalGameData::BombSecs(), c.bomb) << c.level;
  }
}

// --- Lives clock -----------------------------------------------------------------------------

TEST_F(StoreTest, LossAtTheCapRestartsTheClockBelowItDoesNot) {
  Lives(5, 2, 600);
  GlobalGameData::NextLifeDateUpdate(true);
  const auto due = GlobalGameData::NextLifeDate();
  run.clock->AdvanceSeconds(100);
  // Going from 2 lives to 1 happens below the cap of 5, where the clock is already running. The
  // date stays, so the 100 seconds already waited are not lost.
  GlobalGameData::DecreaseLifeCount();
  EXPECT_EQ(GlobalGameData::LifeCount(), 1);
  EXPECT_EQ(GlobalGameData::NextLifeDate(), due);

  GlobalGameData::SetLifeCount(5);
  GlobalGameData::DecreaseLifeCount();
  EXPECT_EQ(GlobalGameData::LifeCount(), 4);
  // At the cap nothing was being waited for, so the loss from 5 to 4 starts a full 600 seconds
  // from now instead of using the old date.
  EXPECT_EQ(GlobalGameData::NextLifeDate(), run.clock->Now() + 600 * kSec);

  // A gift above the cap stays; a loss that leaves lives at or above the cap keeps the date.
  GlobalGameData::SetLifeCount(7);
  const auto before = GlobalGameData::NextLifeDate();
  run.clock->AdvanceSeconds(50);
  GlobalGameData::DecreaseLifeCount();
  GlobalGameData::DecreaseLifeCount();
  EXPECT_EQ(GlobalGameData::LifeCount(), 5);
  EXPECT_EQ(GlobalGameData::NextLifeDate(), before);
}

TEST_F(StoreTest, CatchUpAddsDueLivesAndCarriesTheRest) {
  // A returning player: cap 3, one life, the due date 1.5 intervals in the past.
  prefs().SetInt(GlobalGameData::GAME_STATE, 1);
  prefs().SetInt(GlobalGameData::LEVEL, 1);
  prefs().SetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, 1);
  // With intervals of 100 seconds, lives fell due 150 and 50 seconds ago, and the next date is 50
  // seconds ahead. Half an interval is carried over, not restarted.
  prefs().SetString(GlobalGameData::SAVEDATA_LIFE_COUNTER_NEXT_DATE, platform::TicksToText(kStart - 150 * kSec));
  // The stored app version and configuration version both match what this start will find, so Init
  // takes it for an ordinary start and not for an update.
  prefs().SetString(GlobalGameData::APP_VER, GlobalGameData::ApplicationVersion());
  prefs().SetInt(GlobalGameData::CONFIG_VER, 7);
  prefs().SetString(GlobalGameData::SAVEDATA_FIREBASE_GAMECONFIG,
                    R"({"ConfigVersion": 7, "ParamsOnStart": {"MaxLifeCount": 3, "NextLifeSecs": 100}})");
  std::vector<double> secs;
  std::vector<int> lives;
  // The handlers are added before InitStore so that they record the start-up events in order.
  GlobalGameData::OnNextLifeSecsChanged.Add(this, [&](double s) { secs.push_back(s); });
  GlobalGameData::OnLifeCountChangedEvent.Add(this, [&](int v) { lives.push_back(v); });
  ASSERT_TRUE(run.InitStore());
  // Start value 3 (the configuration gives no start lives: a full set at its cap), the saved 1,
  // then two lives that fell due.
  EXPECT_EQ(lives, (std::vector<int>{3, 1, 2, 3}));
  EXPECT_EQ(GlobalGameData::NextLifeDate(), kStart + 50 * kSec);
  ASSERT_EQ(secs.size(), 1u);
  EXPECT_DOUBLE_EQ(secs[0], 50.0);
  // At the cap the clock stands still: nothing fires, the date stays.
  for (int i = 0; i < 5; ++i) {
    // Frames wake the lives task but do not move the manual clock, so both have to be stepped for
    // a second to pass in the game.
    run.clock->AdvanceSeconds(1);
    run.OneSecond();
  }
  EXPECT_EQ(secs.size(), 1u);
  EXPECT_EQ(GlobalGameData::NextLifeDate(), kStart + 50 * kSec);
  // The first loss at the cap starts a full interval, and the clock reports again.
  GlobalGameData::DecreaseLifeCount();
  EXPECT_EQ(GlobalGameData::NextLifeDate(), run.clock->Now() + 100 * kSec);
  run.OneSecond();
  // 61 frames may wake the task once or twice, so only a lower bound holds for the count. The
  // manual clock has not moved since the loss, hence the full 100 seconds in the first new report.
  ASSERT_GE(secs.size(), 2u);
  EXPECT_DOUBLE_EQ(secs[1], 100.0);
}

TEST_F(StoreTest, ClockTicksEverySecondWhileBelowTheCap) {
  Lives(5, 4, 10);
  GlobalGameData::NextLifeDateUpdate(true);
  std::vector<double> secs;
  GlobalGameData::OnNextLifeSecsChanged.Add(this, [&](double s) { secs.push_back(s); });
  for (int i = 0; i < 12; ++i) {
    // Called directly instead of through frames, which gives exactly one check per second. Checks
    // 1 to 10 report 10 down to 1, check 11 adds the life and reports 10 once more, and check 12
    // is silent at the cap: 11 reports in all.
    GlobalGameData::NextLifeCheckStep();
    run.clock->AdvanceSeconds(1);
  }
  EXPECT_EQ(GlobalGameData::LifeCount(), 5);
  // 10 .. 1 seconds; the life arrives at the cap, the seconds towards the (stopped) next one
  // are reported once more, then nothing.
  ASSERT_EQ(secs.size(), 11u);
  EXPECT_DOUBLE_EQ(secs.front(), 10.0);
  EXPECT_DOUBLE_EQ(secs[9], 1.0);
  EXPECT_DOUBLE_EQ(secs.back(), 10.0);
}

TEST_F(StoreTest, ClockSetBackNeverGivesFreeLivesNorAnEndlessWait) {
  Lives(5, 1, 600);
  GlobalGameData::NextLifeDateUpdate(true);  // due in 600 s
  // The due date is now 18000 + 600 = 18600 seconds ahead. Taken as it stands, the player would
  // wait over five hours for one life.
  run.clock->AdvanceSeconds(-5 * 3600);       // the device clock jumps back five hours
  std::vector<double> secs;
  GlobalGameData::OnNextLifeSecsChanged.Add(this, [&](double s) { secs.push_back(s); });
  platform::Log::StartCapture();
  GlobalGameData::NextLifeCheckStep();
  EXPECT_TRUE(platform::Log::CapturedContains("clock set back"));
  platform::Log::StopCapture();
  EXPECT_EQ(GlobalGameData::LifeCount(), 1);
  ASSERT_EQ(secs.size(), 1u);
  EXPECT_DOUBLE_EQ(secs[0], 600.0);  // one interval from the new now, not five hours
  // The shortened wait has to be a real one: after one interval on the new clock the life arrives,
  // and only one.
  run.clock->AdvanceSeconds(600);
  GlobalGameData::NextLifeCheckStep();
  EXPECT_EQ(GlobalGameData::LifeCount(), 2);
}

// The device's clock moved while the game runs: whichever way, lives come back no faster than
// the time that really passed (here 5 minutes of play on a 10-minute life).
TEST(StoreLivesClock, ClockMovedDuringPlayNeverHandsOutLivesFasterThanRealTime) {
  struct Move {
    const char* name;
    std::vector<int64_t> jumps;  // seconds, each followed by a minute of play; right again = real time
  };
  const int64_t day = 24 * 3600;
  const std::vector<Move> moves = {
      {"back 30 days and left there", {-30 * day}},
      {"back 30 days, then right again", {-30 * day, 30 * day}},
      {"back a day, back another, then right again", {-day, -day, 2 * day}},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    // A Run for each move puts the clock and the static store back to the start, so the settings
    // below must come after it.
    core_test::Run fresh;
    GlobalGameData::LifeCountMax = 5;
    GlobalGameData::NextLifeAddSecsValue = 600;
    GlobalGameData::SetLifeCount(1);
    GlobalGameData::NextLifeDateUpdate(true);  // due in 10 minutes
    int64_t played = 0;
    for (int64_t jump : m.jumps) {
      fresh.clock->AdvanceSeconds(static_cast<double>(jump));
      // The check right after the jump lets the store meet the moved clock before any playing time
      // is added; the check after the minute then has just 60 real seconds to account for.
      GlobalGameData::NextLifeCheckStep();
      fresh.clock->AdvanceSeconds(60);
      played += 60;
      GlobalGameData::NextLifeCheckStep();
    }
    // Tops every case up to the same 300 seconds: one jump leaves four minutes to add, three jumps
    // leave two.
    while (played < 300) {
      fresh.clock->AdvanceSeconds(60);
      played += 60;
      GlobalGameData::NextLifeCheckStep();
    }
    // Five of the ten minutes have passed, so no life is due and about 300 seconds remain,
    // whichever way the clock was moved.
    EXPECT_EQ(GlobalGameData::LifeCount(), 1);
    EXPECT_NEAR(GlobalGameData::NextLifeCountSecs(), 300.0, 1.0);
  }
}

TEST_F(StoreTest, LivesDroppingFromAboveTheCapStartAFullInterval) {
  // The clock stopped at the cap with a due date in the past; then lives fell from above the
  // cap to below it in one step (no pass through the cap).
  Lives(3, 1, 100);
  GlobalGameData::NextLifeDateUpdate(true);
  run.clock->AdvanceSeconds(500);
  // Lives were due at +100 and +200 seconds, which fills 1 up to the cap of 3. The date is left at
  // +300 while the clock shows +500.
  GlobalGameData::NextLifeCheckStep();  // catch-up stops at the cap, date still in the past
  EXPECT_EQ(GlobalGameData::LifeCount(), 3);
  GlobalGameData::SetLifeCount(6);
  GlobalGameData::SetLifeCount(0);
  // Going on from the old date of +300, this check at +500 would add the lives for +300, +400 and
  // +500 and refill the player at once. A full interval has to start here instead.
  GlobalGameData::NextLifeCheckStep();
  EXPECT_EQ(GlobalGameData::LifeCount(), 0);  // no stale lives
  EXPECT_EQ(GlobalGameData::NextLifeDate(), run.clock->Now() + 100 * kSec);
  run.clock->AdvanceSeconds(100);
  GlobalGameData::NextLifeCheckStep();
  EXPECT_EQ(GlobalGameData::LifeCount(), 1);
}

TEST_F(StoreTest, IntervalBelowOneSecondIsOneSecond) {
  // With an interval of 0 the due date would not move forward when a life is added. Counted as one
  // second, three seconds give three lives, and the huge cap makes sure that it is not the cap
  // that stops the count.
  Lives(1000000, 0, 0);
  GlobalGameData::NextLifeDateUpdate(true);
  run.clock->AdvanceSeconds(3);
  GlobalGameData::NextLifeCheckStep();
  EXPECT_EQ(GlobalGameData::LifeCount(), 3);
}

// --- Start-up --------------------------------------------------------------------------------

TEST_F(StoreTest, FirstStartEver) {
  // Both flags are true before Init, as the preferences hold nothing yet. They turn false once it
  // has finished and the version is stored.
  EXPECT_TRUE(GlobalGameData::IsInstallSession());
  EXPECT_TRUE(GlobalGameData::IsUpdateSession());
  std::vector<int> lives, coins, hints;
  GlobalGameData::OnLifeCountChangedEvent.Add(this, [&](int v) { lives.push_back(v); });
  GlobalGameData::OnCoinsCountChangedEvent.Add(this, [&](int v) { coins.push_back(v); });
  GlobalGameData::OnBoosterHintCountChangedEvent.Add(this, [&](int v) { hints.push_back(v); });
  platform::Log::StartCapture();
  bool done = false;
  GlobalGameData::Init([&] { done = true; });
  for (int i = 0; i < 10 && !done; ++i) run.app->Frames(1);
  ASSERT_TRUE(done);
  EXPECT_TRUE(platform::Log::CapturedContains("DAY_1_SESSION"));
  EXPECT_TRUE(platform::Log::CapturedContains("[GlobalGameData::Init] cfg loaded ver:7"));
  platform::Log::StopCapture();

  EXPECT_EQ(prefs().GetString(GlobalGameData::SAVEDATA_INSTALL_DATE), platform::TicksToText(kStart));
  EXPECT_EQ(prefs().GetString(GlobalGameData::SAVEDATA_LAST_DAY_SESSION), platform::TicksToText(kStart));
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::SAVEDATA_DAY1_RETENTION_SENDED));
  EXPECT_EQ(prefs().GetString(GlobalGameData::APP_VER), GlobalGameData::ApplicationVersion());
  EXPECT_EQ(prefs().GetInt(GlobalGameData::CONFIG_VER), 7);
  EXPECT_FALSE(GlobalGameData::IsInstallSession());
  EXPECT_FALSE(GlobalGameData::IsUpdateSession());

  // One event per counter, carrying the configured start value, with no passing 0 that a label
  // would show. The fixture starts with 2 lives although the cap is 5.
  EXPECT_EQ(lives, (std::vector<int>{2}));
  EXPECT_EQ(coins, (std::vector<int>{150}));
  EXPECT_EQ(hints, (std::vector<int>{3}));
  EXPECT_EQ(GlobalGameData::LifeCountMax, 5);
  EXPECT_EQ(GlobalGameData::NextLifeAddSecsValue, 1800);
  EXPECT_EQ(GlobalGameData::MissClickTimePenalty, 5);
  EXPECT_EQ(GlobalGameData::Level(), 1);
  ASSERT_TRUE(GlobalGameData::LevelDifficulty());
  EXPECT_EQ(GlobalGameData::LevelDifficulty()->lvl, 1);
  EXPECT_TRUE(GlobalGameData::LivesClockRunning());
  EXPECT_EQ(GlobalGameData::ColdStartLevelNumber(), 1);
}

TEST_F(StoreTest, DayOneMarkBetween24And48Hours) {
  struct Case {
    int hoursSinceInstall;
    bool marked;
  };
  // The window includes 24 hours and excludes 48.
  const Case cases[] = {{23, false}, {24, true}, {47, true}, {48, false}};
  for (const auto& c : cases) {
    // The cases share one Run, so static state and preferences are both emptied here; a mark left
    // by the 24-hour case would otherwise still be found in the 48-hour case.
    platform::StaticState::ResetAll();
    prefs().DeleteAll();
    // The stored version and install date stand for a player who already has the game, so Init
    // measures from that date instead of writing a new one.
    prefs().SetString(GlobalGameData::APP_VER, "0.9");
    prefs().SetString(GlobalGameData::SAVEDATA_INSTALL_DATE,
                      platform::TicksToText(run.clock->Now() - c.hoursSinceInstall * 3600 * kSec));
    ASSERT_TRUE(run.InitStore());
    EXPECT_EQ(prefs().HasKey(GlobalGameData::SAVEDATA_DAY1_RETENTION_SENDED), c.marked) << c.hoursSinceInstall;
  }
}

TEST_F(StoreTest, LevelInProgressIsResumedExactly) {
  ASSERT_TRUE(run.InitStore());
  GlobalGameData::SetLevel(3);
  GlobalGameData::CurrentGameState = GameStates::InGame;
  GlobalGameData::SetStarsScore(17);
  GlobalGameData::SetTimer(44);
  GlobalGameData::SetCoinsCount(321);
  GlobalGameData::SaveData();
  EXPECT_EQ(prefs().GetString(GlobalGameData::CURGAME_SCENENAME), "Garage");
  EXPECT_EQ(prefs().GetString(GlobalGameData::CURGAME_MODE), "Bomb");
  // Pretend the saved level was generated differently (as a level above 300 would be).
  prefs().SetString(GlobalGameData::CURGAME_SCENENAME, "Attic");
  // Scene and difficulty now differ from the level table, where level 3 is "Garage". Reading
  // "Attic" and 5 after the restart shows that the saved level wins over the table.
  prefs().SetInt(GlobalGameData::CURGAME_DIFF, 5);

  // Clears the store in memory but leaves the preferences, which is what a restart on one device
  // amounts to.
  platform::StaticState::ResetAll();
  ASSERT_TRUE(run.InitStore());
  EXPECT_EQ(GlobalGameData::CurrentGameState, GameStates::InGame);
  EXPECT_EQ(GlobalGameData::Level(), 3);
  EXPECT_EQ(GlobalGameData::StarsScore(), 17);
  EXPECT_EQ(GlobalGameData::Timer(), 44);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 321);
  const auto& rec = *GlobalGameData::LevelDifficulty();
  EXPECT_EQ(rec.scene, "Attic");
  // The saved scene is copied into the variant fields too, so the resumed level looks the same
  // whichever cohort's field is read.
  EXPECT_EQ(rec.scene_B, "Attic");
  EXPECT_EQ(rec.scene_C, "Attic");
  EXPECT_EQ(rec.diff_C, 5);
  EXPECT_EQ(rec.GetDiff(), 5);
}

TEST_F(StoreTest, NewVersionDoesNotResumeTheLevelInProgress) {
  ASSERT_TRUE(run.InitStore());
  GlobalGameData::SetLevel(3);
  GlobalGameData::CurrentGameState = GameStates::InGame;
  GlobalGameData::SetStarsScore(17);
  GlobalGameData::SetTimer(44);
  GlobalGameData::SaveData();

  platform::StaticState::ResetAll();
  // Has to stand between the reset and InitStore, because Init compares this version with the one
  // saved before.
  GlobalGameData::SetApplicationVersion("2.0");
  ASSERT_TRUE(run.InitStore());
  // 1 is the stored form of GameStates::Other. The level number survives the update, but its
  // stars, timer and saved scene do not.
  EXPECT_EQ(prefs().GetInt(GlobalGameData::GAME_STATE), 1);
  EXPECT_EQ(GlobalGameData::CurrentGameState, GameStates::Other);
  EXPECT_EQ(GlobalGameData::Level(), 3);  // progress kept
  EXPECT_EQ(GlobalGameData::StarsScore(), 0);
  EXPECT_EQ(GlobalGameData::Timer(), 0);
  EXPECT_EQ(GlobalGameData::LevelDifficulty()->scene, "Garage");
}

// The command line's --level: this run starts at the given level, the saved counters stay and
// the level saved in progress (another level's) is not resumed; the same level still is.
TEST_F(StoreTest, AStartLevelReplacesTheSavedLevelButKeepsTheCounters) {
  ASSERT_TRUE(run.InitStore());
  GlobalGameData::SetLevel(3);
  GlobalGameData::CurrentGameState = GameStates::InGame;
  GlobalGameData::SetStarsScore(17);
  GlobalGameData::SetCoinsCount(321);
  GlobalGameData::SetBoosterHintCount(6);
  GlobalGameData::SaveData();
  struct Case {
    int startLevel;
    int level;
    GameStates state;
    int stars;
  };
  // A start level of 5 differs from the saved 3, so its progress is left aside; 3 equals it and
  // resumes; 0 means no start level was given. The cases share the preferences, so the second also
  // shows that the run at level 5 did not overwrite the saved progress.
  const Case cases[] = {{5, 5, GameStates::Other, 0}, {3, 3, GameStates::InGame, 17}, {0, 3, GameStates::InGame, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startLevel);
    platform::StaticState::ResetAll();
    GlobalGameData::SetStartLevel(c.startLevel);
    ASSERT_TRUE(run.InitStore());
    EXPECT_EQ(GlobalGameData::Level(), c.level);
    ASSERT_TRUE(GlobalGameData::LevelDifficulty());
    EXPECT_EQ(GlobalGameData::LevelDifficulty()->lvl, c.level);
    EXPECT_EQ(GlobalGameData::CurrentGameState, c.state);
    EXPECT_EQ(GlobalGameData::StarsScore(), c.stars);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 321);
    EXPECT_EQ(GlobalGameData::BoosterHintCount(), 6);
  }
}

TEST_F(StoreTest, SaveOperationsWriteTheirKeys) {
  GlobalGameData::SaveData();  // no record yet: nothing
  GlobalGameData::SaveImportant();
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::GAME_STATE));
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::SAVEDATA_COINS_COUNTER));

  ASSERT_TRUE(run.InitStore());
  GlobalGameData::SetCoinsCount(70);
  GlobalGameData::SaveImportant();
  EXPECT_EQ(prefs().GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER), 70);
  // SaveImportant writes the counters but not the game state, so it cannot by itself make the next
  // start resume a level.
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::GAME_STATE));

  GlobalGameData::CurrentGameState = GameStates::Other;
  GlobalGameData::SaveDataFinishScreen();
  // The finish screen stores the next level, 2, while the level in memory stays 1. A game closed
  // on that screen therefore goes on after the level that was won.
  EXPECT_EQ(prefs().GetInt(GlobalGameData::LEVEL), 2);
  EXPECT_EQ(prefs().GetInt(GlobalGameData::GAME_STATE), 1);
  EXPECT_FALSE(prefs().HasKey(GlobalGameData::STARS));
  EXPECT_EQ(GlobalGameData::Level(), 1);

  GlobalGameData::CurrentGameState = GameStates::InGame;
  // Saves a level in progress first, so that DebugSetNewLevel has progress keys to remove. A
  // leftover scene or timer would otherwise belong to a different level than the stored 9.
  GlobalGameData::SaveData();
  GlobalGameData::DebugSetNewLevel(9);
  EXPECT_EQ(GlobalGameData::Level(), 9);
  EXPECT_EQ(prefs().GetInt(GlobalGameData::LEVEL), 9);
  EXPECT_EQ(prefs().GetInt(GlobalGameData::GAME_STATE), 1);
  for (const char* key : {GlobalGameData::STARS, GlobalGameData::TIMER, GlobalGameData::CURGAME_SCENENAME,
                          GlobalGameData::CURGAME_MODE, GlobalGameData::CURGAME_DIFF,
                          GlobalGameData::CURGAME_LAYOUT, GlobalGameData::BOOSTER_HINT})
    EXPECT_FALSE(prefs().HasKey(key)) << key;
  GlobalGameData::UpdateColdStartLevelNumber();
  EXPECT_EQ(GlobalGameData::ColdStartLevelNumber(), 9);
}

TEST_F(StoreTest, WonLevelProgressDoesNotFollowIntoTheNextLevel) {
  ASSERT_TRUE(run.InitStore());
  GlobalGameData::SetLevel(3);
  GlobalGameData::CurrentGameState = GameStates::InGame;  // a caller that has not cleared it yet
  GlobalGameData::SetStarsScore(17);
  GlobalGameData::SetTimer(44);
  GlobalGameData::SaveDataFinishScreen();
  EXPECT_EQ(prefs().GetInt(GlobalGameData::LEVEL), 4);
  // The state in memory is still InGame, yet 1 (Other) is stored. Storing InGame would make the
  // next start resume level 4 with the 17 stars of level 3.
  EXPECT_EQ(prefs().GetInt(GlobalGameData::GAME_STATE), 1);
  platform::StaticState::ResetAll();
  ASSERT_TRUE(run.InitStore());
  EXPECT_EQ(GlobalGameData::Level(), 4);
  EXPECT_EQ(GlobalGameData::CurrentGameState, GameStates::Other);
  EXPECT_EQ(GlobalGameData::StarsScore(), 0);
  EXPECT_EQ(GlobalGameData::LevelDifficulty()->lvl, 4);
}

TEST_F(StoreTest, BrokenStoredValuesStartSoundly) {
  // With matching versions this counts as an ordinary start, and the state 0 (InGame) below asks
  // for a resume, so the broken progress values are really read.
  prefs().SetString(GlobalGameData::APP_VER, GlobalGameData::ApplicationVersion());
  prefs().SetInt(GlobalGameData::CONFIG_VER, 7);
  prefs().SetInt(GlobalGameData::GAME_STATE, 0);
  prefs().SetInt(GlobalGameData::LEVEL, -4);
  prefs().SetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, -3);
  prefs().SetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, -10);
  prefs().SetInt(GlobalGameData::BOOSTER_HINT, -2);
  prefs().SetString(GlobalGameData::STARS, "many");  // wrong kind: reads its default
  // An integer where the date is kept as text.
  prefs().SetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER_NEXT_DATE, 5);
  prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, 55);
  prefs().SetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, 99);
  prefs().SetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS, "a;b");
  ASSERT_TRUE(run.InitStore());
  // Values below their range are raised to the lowest valid one: level -4 becomes 1, while
  // negative lives, coins and hints become 0 and not the start amounts.
  EXPECT_EQ(GlobalGameData::Level(), 1);
  EXPECT_EQ(GlobalGameData::LifeCount(), 0);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 0);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 0);
  EXPECT_EQ(GlobalGameData::StarsScore(), 0);
  ASSERT_TRUE(GlobalGameData::LevelDifficulty());
  EXPECT_EQ(GlobalGameData::LevelDifficulty()->lvl, 1);
  // An unknown cohort and group select nothing: base values.
  EXPECT_EQ(GlobalGameData::cfg->GetTimeForMode(korvix::ModeTypes::standart), 120);
  EXPECT_EQ(GlobalGameData::AvailableCohortGroupString(), "");
  // The broken date gives neither a life at once nor a wait beyond one interval of 1800 seconds.
  EXPECT_GT(GlobalGameData::NextLifeCountSecs(), 0.0);
  EXPECT_LE(GlobalGameData::NextLifeCountSecs(), 1800.0);
}

// A save of level 17, 2 lives, 1234 coins and 3 hints with one value broken as a person with the
// sqlite3 shell or a damaged file may leave it: the broken value is repaired with one log line
// naming it, never to more than the player had; the others are read as they are.
TEST(StoreStoredValues, EachBrokenValueIsRepairedOnceAndNeverGrantsMore) {
  struct Case {
    const char* name;
    const char* key;
    // Breaks one value in an otherwise sound save; the numbers after it are what the store must
    // show once started.
    std::function<void(platform::Prefs&)> store;
    int32_t level, lives, coins, hints;
    bool logged;
  };
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  using G = GlobalGameData;
  // A value at the int32 limit is not trimmed to something large: lives and coins drop to 0, and
  // the level falls back to the last started one. Text "4" and the float 1200 still hold a clear
  // number, so that number is kept, but the wrong kind is logged. The last case breaks nothing and
  // must log nothing.
  const std::vector<Case> cases = {
      {"lives at the int32 limit", G::SAVEDATA_LIFE_COUNTER, [&](auto& p) { p.SetInt(G::SAVEDATA_LIFE_COUNTER, kMax); },
       17, 0, 1234, 3, true},
      {"coins at the int32 limit", G::SAVEDATA_COINS_COUNTER,
       [&](auto& p) { p.SetInt(G::SAVEDATA_COINS_COUNTER, kMax); }, 17, 2, 0, 3, true},
      {"level at the int32 limit: the level last started", G::LEVEL, [&](auto& p) { p.SetInt(G::LEVEL, kMax); }, 16, 2,
       1234, 3, true},
      {"negative lives", G::SAVEDATA_LIFE_COUNTER, [](auto& p) { p.SetInt(G::SAVEDATA_LIFE_COUNTER, -3); }, 17, 0,
       1234, 3, true},
      {"negative coins", G::SAVEDATA_COINS_COUNTER, [](auto& p) { p.SetInt(G::SAVEDATA_COINS_COUNTER, -10); }, 17, 2,
       0, 3, true},
      {"negative hints", G::BOOSTER_HINT, [](auto& p) { p.SetInt(G::BOOSTER_HINT, -2); }, 17, 2, 1234, 0, true},
      {"lives as text that is no number: not a full refill", G::SAVEDATA_LIFE_COUNTER,
       [](auto& p) { p.SetString(G::SAVEDATA_LIFE_COUNTER, "full"); }, 17, 0, 1234, 3, true},
      {"lives as text of a number", G::SAVEDATA_LIFE_COUNTER,
       [](auto& p) { p.SetString(G::SAVEDATA_LIFE_COUNTER, "4"); }, 17, 4, 1234, 3, true},
      {"coins as a whole float", G::SAVEDATA_COINS_COUNTER,
       [](auto& p) { p.SetFloat(G::SAVEDATA_COINS_COUNTER, 1200.0f); }, 17, 2, 1200, 3, true},
      {"nothing broken", G::LEVEL, [](auto&) {}, 17, 2, 1234, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core_test::Run run;
    auto& p = run.prefs();
    p.SetString(G::APP_VER, G::ApplicationVersion());
    p.SetInt(G::GAME_STATE, 1);
    p.SetInt(G::LEVEL, 17);
    // One below the saved level, so that a fallback to this number can be told from the saved 17.
    p.SetInt(G::SAVEDATA_COLDSTART_LEVEL_NUMBER, 16);
    p.SetInt(G::SAVEDATA_LIFE_COUNTER, 2);
    p.SetInt(G::SAVEDATA_COINS_COUNTER, 1234);
    p.SetInt(G::BOOSTER_HINT, 3);
    // Has to come after the sound values, since it overwrites one of them, and before InitStore,
    // which reads them.
    c.store(p);
    platform::Log::StartCapture();
    ASSERT_TRUE(run.InitStore());
    size_t lines = 0;
    for (const auto& line : platform::Log::StopCapture())
      if (line.find(std::string("stored ") + c.key + " is") != std::string::npos) ++lines;
    EXPECT_EQ(lines, c.logged ? 1u : 0u);
    EXPECT_EQ(G::Level(), c.level);
    EXPECT_EQ(G::LifeCount(), c.lives);
    EXPECT_EQ(G::CoinsCount(), c.coins);
    EXPECT_EQ(G::BoosterHintCount(), c.hints);
  }
}

TEST_F(StoreTest, UnreadableConfigurationStillStartsAPlayableGame) {
  core_test::TempDir empty;
  // Built while the fixture's run still exists. Its constructor resets the static store, and the
  // test writes and reads through this run's own preferences.
  core_test::Run bare(empty.path.string());
  bare.prefs().SetString(GlobalGameData::APP_VER, GlobalGameData::ApplicationVersion());
  bare.prefs().SetInt(GlobalGameData::CONFIG_VER, 4);
  bare.prefs().SetString(GlobalGameData::COHORTMAIN_AVAILABLEGROUPS, "11");
  bare.prefs().SetInt(GlobalGameData::COHORTMAIN_TYPE, 0);
  bare.prefs().SetInt(GlobalGameData::COHORTMAIN_SELECTEDGROUP, 11);
  bare.prefs().SetInt(GlobalGameData::GAME_STATE, 0);
  bare.prefs().SetInt(GlobalGameData::LEVEL, 12);
  bare.prefs().SetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, 900);
  platform::Log::StartCapture();
  ASSERT_TRUE(bare.InitStore());
  EXPECT_TRUE(platform::Log::CapturedContains("no configuration could be read"));
  platform::Log::StopCapture();
  ASSERT_TRUE(GlobalGameData::cfg);
  // Nothing earned is lost and the experiment is not redrawn for a file that failed to read.
  EXPECT_EQ(GlobalGameData::Level(), 12);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 900);
  // The stored state 0 was InGame, and with an unchanged app version it is still resumed.
  EXPECT_EQ(GlobalGameData::CurrentGameState, GameStates::InGame);
  EXPECT_EQ(bare.prefs().GetInt(GlobalGameData::COHORTMAIN_TYPE, -1), 0);
  // The stored version stays 4: the built-in values standing in for the file are not recorded as a
  // configuration the player received.
  EXPECT_EQ(bare.prefs().GetInt(GlobalGameData::CONFIG_VER), 4);
  EXPECT_GT(GlobalGameData::LifeCountMax, 0);
  EXPECT_GT(GlobalGameData::bombSecs, 0);
  ASSERT_TRUE(GlobalGameData::LevelDifficulty());  // no tables either: still a record
}

TEST_F(StoreTest, FreshInstallStartsWithFullConfiguredLivesWhenConfigIsMissing) {
  core_test::TempDir empty;
  core_test::Run bare(empty.path.string());
  ASSERT_TRUE(bare.InitStore());
  // Without a configured number of start lives a new player gets a full set. The check compares
  // with the store's own cap, so it holds whatever the built-in cap is.
  EXPECT_EQ(GlobalGameData::LifeCount(), GlobalGameData::LifeCountMax);
}

TEST_F(StoreTest, AnalyticsSampleOnInstall) {
  prefs().SetString(GlobalGameData::SAVEDATA_FIREBASE_GAMECONFIG, R"({"ConfigVersion": 1, "Amplitude_UsersPercentage": 40})");
  {
    // A draw of 40 at 40 % is still in, so the limit is inclusive as in the cohort draw. The inner
    // scope removes the scripted draws before the second start.
    core_test::ScriptedRandom draws({40});
    ASSERT_TRUE(run.InitStore());
  }
  EXPECT_TRUE(GlobalGameData::CanSendToAmplitude());
  EXPECT_EQ(prefs().GetInt(GlobalGameData::SAVEDATA_CAN_SEND_AMPLITUDE), 1);
  // A later version change without Amplitude_Clean keeps the decision.
  platform::StaticState::ResetAll();
  // At 0 % a new draw could only say no, so a decision that is still true must be the stored one.
  prefs().SetString(GlobalGameData::SAVEDATA_FIREBASE_GAMECONFIG, R"({"ConfigVersion": 2, "Amplitude_UsersPercentage": 0})");
  ASSERT_TRUE(run.InitStore());
  EXPECT_TRUE(GlobalGameData::CanSendToAmplitude());
}

// --- Two starts of the game on one device ---------------------------------------------------

TEST(StoreAcrossStarts, LivesComeBackWhileTheGameIsClosed) {
  // Declared outside the blocks so that the folder outlives the runs. Each block ends with its Run
  // destroyed, so the next start has only the saved files to go by.
  core_test::TempDir save;
  platform::Ticks closedAt = 0;
  {
    core_test::Run first(core_test::FixtureData(), save.path.string());
    ASSERT_TRUE(first.InitStore());  // 2 lives of 5, one per 30 minutes
    EXPECT_EQ(GlobalGameData::LifeCount(), 2);
    // Ten of the thirty minutes pass, too few for a life. The loss that follows is below the cap
    // and leaves the date alone.
    first.clock->AdvanceSeconds(10 * 60);
    first.OneSecond();
    GlobalGameData::DecreaseLifeCount();  // 1 life; the due date stays 20 minutes ahead
    GlobalGameData::SaveImportant();
    closedAt = first.clock->Now();
  }
  {
    // 1 h 45 min later: lives fell due at +20, +50 and +80 minutes.
    core_test::Run second(core_test::FixtureData(), save.path.string(), closedAt + 105 * 60 * kSec);
    std::vector<double> secs;
    // There is no fixture object in a plain TEST, so the address of the vector serves as the
    // handler's owner.
    GlobalGameData::OnNextLifeSecsChanged.Add(&secs, [&](double s) { secs.push_back(s); });
    ASSERT_TRUE(second.InitStore());
    // One life was left and three fell due, which makes 4, still below the cap of 5, so the clock
    // keeps running towards the next.
    EXPECT_EQ(GlobalGameData::LifeCount(), 4);
    ASSERT_FALSE(secs.empty());
    EXPECT_DOUBLE_EQ(secs.back(), 5 * 60.0);  // the next one at +110 minutes
    GlobalGameData::SaveImportant();
    closedAt = second.clock->Now();
  }
  {
    // Ten hours later: capped at 5, no more.
    core_test::Run third(core_test::FixtureData(), save.path.string(), closedAt + 10 * 3600 * kSec);
    ASSERT_TRUE(third.InitStore());
    EXPECT_EQ(GlobalGameData::LifeCount(), 5);
    // Another hour at the cap covers two intervals, yet adds nothing.
    third.clock->AdvanceSeconds(3600);
    third.OneSecond();
    EXPECT_EQ(GlobalGameData::LifeCount(), 5);
  }
}

TEST(StoreAcrossStarts, ClockSetBackWhileClosedLosesNothing) {
  core_test::TempDir save;
  platform::Ticks closedAt = 0;
  {
    core_test::Run first(core_test::FixtureData(), save.path.string());
    ASSERT_TRUE(first.InitStore());
    GlobalGameData::SetCoinsCount(500);
    GlobalGameData::SaveImportant();
    closedAt = first.clock->Now();
  }
  {
    core_test::Run second(core_test::FixtureData(), save.path.string(), closedAt - 3 * 24 * 3600 * kSec);
    ASSERT_TRUE(second.InitStore());
    EXPECT_EQ(GlobalGameData::LifeCount(), 2);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 500);
    EXPECT_GE(GlobalGameData::NextLifeCountSecs(), 0.0);
    // Measured by the set-back clock, the saved date lies three days and half an hour ahead. The
    // wait must still not exceed one interval of 1800 seconds.
    EXPECT_LE(GlobalGameData::NextLifeCountSecs(), 1800.0);
  }
}

// The clock set back 30 days for one run and right again for the next: the set-back run must
// not leave a due date that the right clock then finds 30 days overdue (a full refill).
TEST(StoreAcrossStarts, ClockSetBackForOneRunAndRightAgainGivesOnlyTheLivesRealTimeAllows) {
  core_test::TempDir save;
  platform::Ticks t0 = 0;
  {
    core_test::Run first(core_test::FixtureData(), save.path.string());
    ASSERT_TRUE(first.InitStore());  // 2 lives of 5, the next in 30 minutes
    ASSERT_EQ(GlobalGameData::LifeCount(), 2);
    GlobalGameData::SaveImportant();
    t0 = first.clock->Now();
  }
  {
    // A minute later, the device's clock 30 days behind; ten minutes of play.
    core_test::Run setBack(core_test::FixtureData(), save.path.string(), t0 - 30 * 24 * 3600 * kSec + 60 * kSec);
    ASSERT_TRUE(setBack.InitStore());
    setBack.clock->AdvanceSeconds(600);
    setBack.OneSecond();
    EXPECT_EQ(GlobalGameData::LifeCount(), 2);
    // Saves while the clock is still wrong. This is where a due date 30 days early could reach the
    // folder, and the next run would find it overdue and fill the lives up to 5.
    GlobalGameData::SaveImportant();
  }
  // Twelve minutes after the first run in all, the clock right again: no life is due yet.
  core_test::Run right(core_test::FixtureData(), save.path.string(), t0 + 12 * 60 * kSec);
  ASSERT_TRUE(right.InitStore());
  EXPECT_EQ(GlobalGameData::LifeCount(), 2);
  EXPECT_GT(GlobalGameData::NextLifeCountSecs(), 0.0);
  // The next one comes at half an hour of real time after the first run, not later either.
  right.clock->AdvanceSeconds(18 * 60);
  right.OneSecond();
  EXPECT_EQ(GlobalGameData::LifeCount(), 3);
}

TEST(StoreAcrossStarts, StoredDateThatIsNotANumberRestartsTheClock) {
  core_test::TempDir save;
  {
    core_test::Run first(core_test::FixtureData(), save.path.string());
    ASSERT_TRUE(first.InitStore());
    GlobalGameData::SetCoinsCount(42);
    GlobalGameData::SaveImportant();
    // Written after SaveImportant, which would otherwise put the good date back over it; the Save
    // below then stores the broken text for the next run.
    first.prefs().SetString(GlobalGameData::SAVEDATA_LIFE_COUNTER_NEXT_DATE, "tomorrow");
    first.prefs().SetString(GlobalGameData::SAVEDATA_LAST_DAY_SESSION, "-");
    first.prefs().Save();
  }
  // An hour covers two intervals, so the original date would have given two lives by now, 4 in
  // all. Staying at 2 shows that the unreadable date is dropped and the wait starts afresh from
  // this run's time.
  core_test::Run second(core_test::FixtureData(), save.path.string(), core_test::kStart + 3600 * kSec);
  platform::Log::StartCapture();
  ASSERT_TRUE(second.InitStore());
  EXPECT_TRUE(platform::Log::CapturedContains("savedata_life_counter_next_date is not a date"));
  platform::Log::StopCapture();
  EXPECT_EQ(GlobalGameData::LifeCount(), 2);  // no free lives
  EXPECT_EQ(GlobalGameData::CoinsCount(), 42);
  EXPECT_DOUBLE_EQ(GlobalGameData::NextLifeCountSecs(), 1800.0);
}

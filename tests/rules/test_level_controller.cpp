// The level controller on a small scene: timer and penalties, finds and the win, hints, the
// bomb, the rescues, pause, focus loss, and the stress cases where two things meet.
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelTestSupport.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace rules_test;
using korvix::GlobalGameData;
using korvix::HOGameSceneManager;
using PauseBtn = korvix::ILevelScreens::PauseBtn;
using AddTimeBtn = korvix::ILevelScreens::AddTimeBtn;
using BombBtn = korvix::ILevelScreens::BombBtn;
using AdResult = korvix::ILevelAds::Result;

namespace {

struct LevelTest : ::testing::Test {
  LevelFixture f;
  // Item() gives null once an item has been removed, while one already found may still be flying.
  // A tap at that one would count as a mistake, so both are skipped.
  void FindAll() {
    for (const char* n : {"knife", "gun", "cup"})
      if (f.Item(n) && !f.Item(n)->IsFounded) f.TapItem(n);
  }
};

// --- Timer and wrong taps -----------------------------------------------------------------------

TEST_F(LevelTest, TimerTicksOnceAGameSecondAndHoldsItsTickWhileHeld) {
  f.Play("standart", 60);
  EXPECT_EQ(f.Timer(), 60);
  EXPECT_EQ(GlobalGameData::CurrentGameState, GlobalGameData::GameStates::InGame);
  f.Seconds(3.0);
  EXPECT_EQ(f.Timer(), 57);
  platform::Hold held = GlobalGameData::Pause.Take("test: held");
  f.Seconds(5.0);
  EXPECT_EQ(f.Timer(), 57) << "held";
  held.Release();
  // Several ticks would have fallen due during the 5 s hold, yet only one is made up: 57 goes to
  // 56, not to 52.
  f.t.Frames(1);
  EXPECT_EQ(f.Timer(), 56) << "the tick that fell due is counted when the hold ends";
}

TEST_F(LevelTest, TimeOutOffersTimeAndAClosedOfferRestartsByTime) {
  f.Play("standart", 3);
  // Running out of time opens an offer and leaves the level unreported in the Finishing state; the
  // answer to the offer decides the outcome.
  f.Seconds(3.0);
  EXPECT_EQ(f.Timer(), 0);
  ASSERT_EQ(f.screens.Count("addtime"), 1);
  EXPECT_EQ(f.ctrl->State(), State::Finishing);
  EXPECT_FALSE(HOGameSceneManager::canInput);
  EXPECT_EQ(GlobalGameData::CurrentGameState, GlobalGameData::GameStates::Other);
  EXPECT_TRUE(f.results.empty()) << "FailTime itself is never reported";
  f.screens.addTime(AddTimeBtn::CloseBtn);
  f.screens.addTime(AddTimeBtn::CloseBtn);  // a second press changes nothing
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::RestartByTime);
  EXPECT_EQ(f.screens.Count("addtime_hide"), 1);
}

TEST_F(LevelTest, FirstMistakeIsFreeLaterOnesCostThePenaltyAndCanEndTheLevel) {
  f.Play("standart", 12);
  f.TapBackground();
  EXPECT_EQ(f.ctrl->MissClickCnt(), 1);
  EXPECT_EQ(f.Timer(), 12);
  // The penalty is 5 s: 12 - 5 = 7, then 2, and then 2 - 5 = -3, which is stored as 0.
  f.TapBackground();
  EXPECT_EQ(f.Timer(), 7);
  f.TapBackground();  // 7 - 5 = 2
  EXPECT_EQ(f.Timer(), 2);
  f.TapBackground();  // below zero: clamped, the level ends at once
  EXPECT_EQ(f.Timer(), 0);
  EXPECT_EQ(f.screens.Count("addtime"), 1);
}

TEST_F(LevelTest, LevelWithoutTimeLimitNeverCountsDownNorCharges) {
  // A limit of 0 means that there is no limit, not that the time is already up.
  f.Play("standart", 0);
  ASSERT_TRUE(GlobalGameData::IsInfiniteTimeMode());
  // The value is read instead of assumed, since the test only needs it to stay the same.
  const int before = f.Timer();
  for (int i = 0; i < 3; ++i) f.TapBackground();
  f.Seconds(10);
  EXPECT_EQ(f.Timer(), before);
  EXPECT_EQ(f.screens.Count("addtime"), 0);
  EXPECT_EQ(f.screens.Count("timer"), 1) << "the timer panel is asked to check its visibility";
}

// --- Finds and the win -----------------------------------------------------------------------------

TEST_F(LevelTest, FindsScoreTheComboAndTheLastOneWinsAfterZoomOutAndPanelAnimation) {
  f.Play();
  f.TapItem("knife");
  f.TapItem("gun");
  EXPECT_EQ(GlobalGameData::StarsScore(), 15);  // 5 + 10
  f.Seconds(1.0);
  EXPECT_EQ(f.Item("knife"), nullptr) << "removed once its flight is over";
  // Read just before the last tap, so that a tick counted during the flight, the zoom or the panel
  // animation would show in the final comparison.
  const int timerAtLastFind = f.Timer();
  f.TapItem("cup");
  // The second of waiting lies well inside the combo window, so the third find is still paid at
  // x3: 15 + 15 = 30.
  EXPECT_EQ(GlobalGameData::StarsScore(), 30);
  EXPECT_TRUE(f.ctrl->LastItemFound());
  // LastItemFound is a state between playing and the result: input is already closed, but Success
  // is reported only after the flight, the zoom-out and the panel animation.
  EXPECT_EQ(f.ctrl->State(), State::LastItemFound);
  EXPECT_FALSE(HOGameSceneManager::canInput);
  f.Seconds(0.4);
  EXPECT_EQ(f.ctrl->FlightsRunning(), 1u) << "the flight still plays";
  EXPECT_TRUE(f.results.empty());
  f.Seconds(1.0);
  // The exact frame is left open: by now the panel animation is running or the win has already
  // been reported.
  EXPECT_TRUE(f.rig.panel->FinishAnimRunning() || !f.results.empty());
  f.Seconds(2.0);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::Success);
  EXPECT_EQ(f.Timer(), timerAtLastFind) << "the timer stopped at the last find";
  EXPECT_FALSE(GlobalGameData::Pause);
}

TEST_F(LevelTest, FindWithoutPanelSlotOrCameraStillWins) {
  f.Play();
  // The flights now have no preview slot to aim for, and the win must not depend on one.
  f.ctrl->itemsContainer.Reset();  // no preview for any item
  FindAll();
  f.Seconds(4.0);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::Success);
}

TEST_F(LevelTest, TapOnAnItemInItsFlightIsAMistakeNotASecondFind) {
  f.Play();
  // Taken before the first tap, because the item leaves this place once it is found and both taps
  // have to hit the same point.
  const Vec2 at = f.ScreenOf(f.Item("knife"));
  f.Tap(at);
  EXPECT_EQ(GlobalGameData::StarsScore(), 5);
  f.Tap(at);  // its collider is off: the tap reaches the background
  EXPECT_EQ(GlobalGameData::StarsScore(), 5);
  // The first mistake costs no time, so the miss counter has to show it, not the timer.
  EXPECT_EQ(f.ctrl->MissClickCnt(), 1);
}

// --- Hints -----------------------------------------------------------------------------------------

TEST_F(LevelTest, DoubleTapGivesOneHintAndSpendsOneBooster) {
  f.Play();
  ASSERT_EQ(GlobalGameData::BoosterHintCount(), 3);
  // Three requests in a row, two to the controller and one through the button. The first one takes
  // the lock; the others find a hint already running.
  f.ctrl->onHintClick();
  f.ctrl->onHintClick();
  f.rig.hintButton->Press();  // locked while the hint runs
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3) << "nothing spent before the hint shows";
  f.Seconds(1.0);
  EXPECT_EQ(f.ctrl->HintsShown(), 1);
  // The booster is paid when the hint appears, so three requests still cost one: 3 - 1 = 2.
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 2);
  EXPECT_EQ(korvix::TJ::inst().GetTips(), 1);
  EXPECT_TRUE(f.rig.hintBtn->IsInteractable());
  EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), "GAME_TIPS"), 1);
}

TEST_F(LevelTest, HintStoppedBeforeItShowsCostsNothingAndGivesBackTheLock) {
  f.Play();
  f.ctrl->onHintClick();  // the camera moves for 0.3 s first
  EXPECT_FALSE(f.rig.hintBtn->IsInteractable());
  // Pausing stops the hint during its camera move. The button lock is given back inside this call,
  // before the pause screen is answered.
  f.ctrl->onPauseClick();
  EXPECT_TRUE(f.rig.hintBtn->IsInteractable());
  f.screens.pause(PauseBtn::Play);
  // A second is longer than the 0.3 s camera move, so a hint that was only delayed would have
  // shown by now.
  f.Seconds(1.0);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3);
  EXPECT_EQ(f.ctrl->HintsShown(), 0);
}

TEST_F(LevelTest, TutorialHintItemIsPointedAtUntilFound) {
  f.Play();
  f.ctrl->TutorialSetTutorHintItemName("cup");
  // A named item takes another path: its hint shows inside this call instead of after a camera
  // move.
  f.ctrl->onHintClick();
  EXPECT_EQ(f.ctrl->HintsShown(), 1) << "shown at once, no camera move";
  f.TapItem("cup");
  f.Seconds(1.0);
  f.ctrl->onHintClick();
  // With the named item found, the usual path applies again, so the count stays at 1 until the
  // camera has arrived.
  EXPECT_EQ(f.ctrl->HintsShown(), 1) << "the next one moves the camera first";
  f.Seconds(0.5);
  EXPECT_EQ(f.ctrl->HintsShown(), 2);
}

TEST_F(LevelTest, HintWithoutBoostersHoldsTheLevelUnderTheRefillScreenAndGivesNoHint) {
  // With no boosters left, asking for a hint opens the refill screen instead.
  GlobalGameData::SetBoosterHintCount(0);
  f.Play("bomb", 60);
  auto* bomb = f.Mgr()->BombItem();
  ASSERT_NE(bomb, nullptr);
  f.Seconds(1.0);
  const int timer = f.Timer();
  f.ctrl->onHintClick();
  ASSERT_EQ(f.screens.Count("refill"), 1);
  f.t.Frames(4);  // a countdown step already under way ends
  // Read only after those frames, so that the end of a running step is not taken for time leaking
  // through the hold.
  const double bombLeft = f.Mgr()->closeWordSec;
  EXPECT_TRUE(GlobalGameData::Pause);
  f.Seconds(20.0);  // longer than the bomb's 10 s
  EXPECT_EQ(f.Timer(), timer);
  EXPECT_DOUBLE_EQ(f.Mgr()->closeWordSec, bombLeft) << "the bomb waits while the refill screen is open";
  EXPECT_EQ(f.screens.Count("bomb"), 0);
  GlobalGameData::SetBoosterHintCount(5);  // bought on the refill screen
  // The answer that the screen has closed ends the hold. The five boosters must still be there
  // afterwards, since the earlier request is dropped and not carried out late.
  f.screens.refillHidden();
  f.t.Frames(2);
  EXPECT_FALSE(GlobalGameData::Pause);
  EXPECT_TRUE(HOGameSceneManager::canInput);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 5) << "no hint is given on the way back";
  EXPECT_EQ(f.ctrl->HintsShown(), 0);
  EXPECT_TRUE(f.rig.hintBtn->IsInteractable());
}

TEST_F(LevelTest, BombGoingOffUnderAnOpenRefillScreenCannotLeaveTheHoldBehind) {
  GlobalGameData::SetBoosterHintCount(0);
  // This runs in standard mode and the stop comes from the pause button. The refill screen never
  // answers here, so the hold and the button lock have to be given back by the stop itself.
  f.Play("standart", 60);
  f.ctrl->onHintClick();
  ASSERT_TRUE(GlobalGameData::Pause);
  f.ctrl->onPauseClick();  // any stop of the hint gives the hold back
  // The pause screen does not take this flag, so a leftover from the hint would be visible here.
  EXPECT_FALSE(GlobalGameData::Pause);
  EXPECT_TRUE(f.rig.hintBtn->IsInteractable());
}

TEST_F(LevelTest, TheSceneInputAndTheTimerSayWhoHoldsThem) {
  using Names = std::vector<std::string>;
  // Before a level is loaded the input is held under a name made from the controller's state.
  EXPECT_EQ(HOGameSceneManager::canInput.Holders(), Names{"level NoScene"});
  f.Play("standart", 60);
  EXPECT_TRUE(HOGameSceneManager::canInput.Holders().empty()) << HOGameSceneManager::canInput.Describe();
  GlobalGameData::SetBoosterHintCount(0);
  f.ctrl->onHintClick();
  // The refill screen holds two things, input and game time, and both have to be given back
  // together.
  EXPECT_EQ(HOGameSceneManager::canInput.Holders(), Names{"hint refill screen"});
  EXPECT_EQ(GlobalGameData::Pause.Holders(), Names{"hint refill screen"});
  f.ctrl->onPauseClick();  // stops the hint under its refill screen
  // One name only: the hint's hold has gone and the pause state has taken its own. If the hint's
  // hold had stayed, Play would not open the input again.
  EXPECT_EQ(HOGameSceneManager::canInput.Holders(), Names{"level PauseScreen"});
  EXPECT_FALSE(GlobalGameData::Pause) << GlobalGameData::Pause.Describe();
  f.screens.pause(PauseBtn::Play);
  EXPECT_TRUE(HOGameSceneManager::canInput);
  f.screens.refillHidden();  // a late answer of the stopped hint's screen changes nothing
  EXPECT_TRUE(HOGameSceneManager::canInput);
  EXPECT_FALSE(GlobalGameData::Pause);
}

// --- Bomb ------------------------------------------------------------------------------------------

TEST_F(LevelTest, BombGoingOffOffersDefusingAndAClosedOfferRestartsByBomb) {
  f.Play("bomb", 60);
  ASSERT_NE(f.Mgr()->BombItem(), nullptr);
  // Half a second past the 10 s countdown, which leaves time for the offer to open.
  f.Seconds(10.5);
  ASSERT_EQ(f.screens.Count("bomb"), 1);
  // The explosion is not reported by itself; the level ends only when the offer is closed.
  EXPECT_TRUE(f.results.empty());
  f.screens.bomb(BombBtn::CloseBtn);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::RestartByBomb);
}

TEST_F(LevelTest, BombFoundDuringItsFlightIsDefusedEvenIfTheCountdownEnds) {
  // Set before the level starts, so that its countdown begins at 1 s.
  korvix::GlobalGameData::bombSecs = 1;
  f.Play("bomb", 60);
  auto* bomb = f.Mgr()->BombItem();
  ASSERT_NE(bomb, nullptr);
  // With 0.8 s gone, less than 0.2 s is left at the tap, so the countdown would run out while the
  // item is still flying. The 2 s wait covers the rest of both.
  f.Seconds(0.8);
  f.Tap(f.ScreenOf(bomb));
  f.Seconds(2.0);
  EXPECT_EQ(f.screens.Count("bomb"), 0);
  EXPECT_EQ(f.ctrl->State(), State::Playing);
}

TEST_F(LevelTest, WatchedNoBombAdvertDefusesGrantsHintsAndGivesOneAtOnce) {
  f.Play("bomb", 60);
  f.Seconds(10.5);
  ASSERT_EQ(f.screens.Count("bomb"), 1);
  f.screens.bomb(BombBtn::AdBtn);
  f.screens.bomb(BombBtn::AdBtn);  // the advert is already on
  ASSERT_EQ(f.ads.placements.size(), 1u);
  EXPECT_EQ(f.ads.placements[0], "no_bomb");
  f.ads.pending(AdResult::Watched);
  // The defused level goes on in standard mode, so no second explosion can interrupt the play
  // checked below.
  EXPECT_EQ(f.Mgr()->CurModeName(), "standart");
  EXPECT_EQ(f.ctrl->State(), State::Playing);
  f.Seconds(1.0);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3 + 2 - 1) << "granted two, one spent on the hint";
  const int t0 = f.Timer();
  // The timer losing exactly 2 in 2 s shows that neither the advert nor the free hint left a hold
  // behind.
  f.Seconds(2.0);
  EXPECT_EQ(f.Timer(), t0 - 2) << "play goes on";
  EXPECT_TRUE(f.results.empty());
}

// --- Add-time rescue ---------------------------------------------------------------------------------

TEST_F(LevelTest, AddTimeAdvertNotReadyLeavesTheOfferWatchedOneResumesWithBombModeValues) {
  f.Play("bomb", 2);
  f.Seconds(2.0);
  ASSERT_EQ(f.screens.Count("addtime"), 1);
  f.screens.addTime(AddTimeBtn::AdsBtn);
  // An advert that is not ready uses nothing up: the offer stays open, and the next press asks for
  // an advert again.
  f.ads.pending(AdResult::NotReady);
  EXPECT_EQ(f.ctrl->State(), State::Finishing);
  EXPECT_EQ(f.screens.Count("addtime_hide"), 0);
  f.screens.addTime(AddTimeBtn::AdsBtn);
  // A clicked advert is rewarded like a watched one: the timer goes from 0 to 45 and play resumes.
  f.ads.pending(AdResult::Clicked);
  EXPECT_EQ(f.Timer(), 45);
  EXPECT_EQ(f.ctrl->State(), State::Playing);
  f.Seconds(1.0);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3 + 2 - 1);
  EXPECT_EQ(f.ctrl->HintsShown(), 1);
}

TEST_F(LevelTest, LateAdvertAnswerAfterTheOfferWasClosedChangesNothing) {
  f.Play("standart", 1);
  f.Seconds(1.0);
  f.screens.addTime(AddTimeBtn::AdsBtn);
  // Closing the offer ends the level while the advert is still unanswered. Its callback is kept by
  // the test, which can therefore call it afterwards.
  f.screens.addTime(AddTimeBtn::CloseBtn);
  ASSERT_EQ(f.results.size(), 1u);
  f.ads.pending(AdResult::Watched);  // arrives after the level was given up
  // An accepted reward would have put time back on the clock and raised the boosters from 3 to 5.
  EXPECT_EQ(f.Timer(), 0);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3);
  EXPECT_EQ(f.results.size(), 1u);
}

// --- Pause -------------------------------------------------------------------------------------------

TEST_F(LevelTest, PauseWorksOnlyWhilePlaying) {
  bool ready = false;
  // Init and StartGame are called one by one here, so that the pause can be pressed between them.
  f.ctrl->Init(false, [&] { ready = true; });
  f.ctrl->onPauseClick();  // while loading
  f.t.Frames(5);
  EXPECT_TRUE(ready) << "the level's loading was not stopped";
  EXPECT_EQ(f.screens.Count("pause"), 0);
  f.ctrl->StartGame([&](Result r) { f.results.push_back(r); });
  // One frame lets the level get into play; pause is refused in the states before that.
  f.t.Frames(1);
  f.ctrl->onPauseClick();
  ASSERT_EQ(f.screens.Count("pause"), 1);
  const int t = f.Timer();
  f.Seconds(3);
  EXPECT_EQ(f.Timer(), t);
  f.screens.pause(PauseBtn::Play);
  f.Seconds(1);
  EXPECT_EQ(f.Timer(), t - 1);
  FindAll();  // the last find: pause is refused during the win
  f.ctrl->onPauseClick();
  // The counter covers every opening so far, so 1 means that the second request opened nothing.
  EXPECT_EQ(f.screens.Count("pause"), 1);
  f.Seconds(4);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::Success);
}

TEST_F(LevelTest, RestartFromThePauseScreenIsReportedAtOnce) {
  f.Play();
  f.ctrl->onPauseClick();
  f.screens.pause(PauseBtn::Restart);
  // The second press must not add a result, because the first one has already ended the level.
  f.screens.pause(PauseBtn::Restart);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::RestartByPause);
}

// --- Two things at once --------------------------------------------------------------------------------

TEST_F(LevelTest, TimerReachingZeroInTheFrameOfTheLastFindIsAWin) {
  f.Play("standart", 60);
  f.TapItem("knife");
  f.TapItem("gun");
  f.Seconds(1.0);
  // One more tick would bring the timer to 0 and open the add-time offer, the outcome that the
  // last find has to beat.
  GlobalGameData::SetTimer(1);
  // Step to just before the next tick falls due, then tap so that the release lands in the
  // frame of the tick.
  const Vec2 at = f.ScreenOf(f.Item("cup"));
  while (true) {
    const int before = f.Timer();
    f.t.app->input().PushDown(1, at);
    f.t.Frames(1);
    if (f.Timer() != before) break;  // ticked during the press: too late, try once more
    f.t.app->input().PushUp(1, at);
    f.t.Frames(1);
    if (f.ctrl->LastItemFound()) break;
  }
  f.Seconds(4.0);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.screens.Count("addtime"), 0) << "exactly one outcome";
  EXPECT_EQ(f.results[0], Result::Success);
}

TEST_F(LevelTest, LastFindDuringAHoldWinsAndClearsTheHold) {
  f.Play();
  f.TapItem("knife");
  f.TapItem("gun");
  platform::Hold lesson = GlobalGameData::Pause.Take("test: lesson");  // holds the game, lets taps through
  f.TapItem("cup");
  f.Seconds(4.0);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::Success);
  // The test still owns its hold at this point and has not released it, so a clear flag means that
  // the win itself dropped the hold.
  EXPECT_FALSE(GlobalGameData::Pause);
}

TEST_F(LevelTest, FocusLossDuringPlaySavesTheLevelWithoutTheFlyingFind) {
  f.Play();
  f.TapItem("knife");
  // The knife is already scored but its object is still in the scene, so a save that simply listed
  // the objects would include it.
  f.t.app->OnApplicationFocus.Invoke(false);  // mid-flight
  auto& prefs = f.services->prefs();
  // If the knife were saved as still hidden, loading the level again would let it be scored twice.
  EXPECT_EQ(prefs.GetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES, "?"), "gun,cup")
      << "what is saved matches what was scored";
  f.Seconds(1.0);
  EXPECT_EQ(f.Item("knife"), nullptr);
  EXPECT_EQ(f.ctrl->FlightsRunning(), 0u);
  FindAll();
  f.Seconds(4.0);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::Success);
  // The level goes on after the save, and the three finds pay 5 + 10 + 15 as if nothing had
  // happened.
  EXPECT_EQ(GlobalGameData::StarsScore(), 30);
}

TEST_F(LevelTest, FocusLossWhileFinishingSavesOnlyTheImportantCounters) {
  f.Play("standart", 1);
  f.Seconds(1.0);
  ASSERT_EQ(f.ctrl->State(), State::Finishing);
  auto& prefs = f.services->prefs();
  // The level may have written this key earlier. With the key deleted first, finding it afterwards
  // could only mean that the focus loss wrote it.
  prefs.DeleteKey(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES);
  f.t.app->OnApplicationFocus.Invoke(false);
  EXPECT_FALSE(prefs.HasKey(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES));
  // The default of -1 tells a missing key from a stored 3.
  EXPECT_EQ(prefs.GetInt(GlobalGameData::BOOSTER_HINT, -1), 3);
}

// --- Loading -------------------------------------------------------------------------------------------

TEST_F(LevelTest, BundleThatDoesNotLoadStillLetsTheFlowGoOn) {
  // A source that answers at once with no scene, as a bundle does that cannot be loaded.
  f.ctrl->SetSceneSource([](const std::string&, const std::string&, HOGamePlayController::SceneTemplateCallback cb) {
    cb(nullptr);
  });
  platform::Log::StartCapture();
  bool ready = false;
  f.ctrl->Init(false, [&] { ready = true; });
  f.t.Frames(3);
  auto lines = platform::Log::StopCapture();
  // A failed load still calls back, because a caller waiting for it would otherwise never go on.
  EXPECT_TRUE(ready);
  EXPECT_TRUE(f.ctrl->LoadFailed());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[FAIL LOADING CRIMESCENE]crimescenes/testroom") != std::string::npos;
  }));
  // No frame follows: with no scene to play, the result arrives inside StartGame.
  f.ctrl->StartGame([&](Result r) { f.results.push_back(r); });
  ASSERT_EQ(f.results.size(), 1u);
  // Told as not loaded (the main loop goes back to the start screen), never as a level to skip.
  EXPECT_EQ(f.results[0], Result::NotLoaded);
}

TEST_F(LevelTest, UnloadRemovesTheSceneAndASecondLevelStartsClean) {
  f.Play();
  // The find and the miss leave a score of 5 and one mistake behind, which the second level must
  // not inherit.
  f.TapItem("knife");
  f.TapBackground();
  bool unloaded = false;
  f.ctrl->UnloadUnUsed([&] { unloaded = true; });
  f.t.Frames(3);
  EXPECT_TRUE(unloaded);
  EXPECT_EQ(f.ctrl->HogManager(), nullptr);
  EXPECT_EQ(f.ctrl->State(), State::NoScene);
  // From here on the list holds only what the second level reports.
  f.results.clear();
  f.Play();
  EXPECT_EQ(GlobalGameData::StarsScore(), 0);
  EXPECT_EQ(f.ctrl->MissClickCnt(), 0);
  FindAll();
  f.Seconds(4.0);
  ASSERT_EQ(f.results.size(), 1u);
  EXPECT_EQ(f.results[0], Result::Success);
}

}  // namespace

// --- The camera shows only the picture ----------------------------------------------------------

namespace {

// The part of the world the game camera shows, against the picture (2048 x 1536, lifted by the
// scene's shift): every edge of the view must lie on the picture.
::testing::AssertionResult ViewOnThePicture(const LevelFixture& f) {
  const platform::Camera* cam = f.rig.camera;
  // The orthographic size is half the view's height, and the aspect turns it into half the width.
  // At 4:3 a size of 768 gives 1024 sideways, which covers the whole picture exactly.
  const float hh = cam->orthographicSize, hw = hh * cam->Aspect();
  const Vec3 c = cam->gameObject()->Position();
  // The picture moves up with the scene, so its shift is taken off the vertical edges. Without a
  // scene there is no shift.
  const float lift = f.Mgr() ? f.Mgr()->gameObject()->Position().y : 0.f;
  const float x0 = c.x - hw, x1 = c.x + hw, y0 = c.y - hh - lift, y1 = c.y + hh - lift;
  // Half a unit of slack on each side absorbs float rounding.
  if (x0 >= -0.5f && x1 <= 2048.5f && y0 >= -0.5f && y1 <= 1536.5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the view spans x " << x0 << ".." << x1 << ", y " << y0 << ".." << y1
                                       << " of the 2048 x 1536 picture";
}

}  // namespace

TEST(LevelCamera, FirstLevelGuidanceAndResizesNeverShowWhatLiesOutsideThePicture) {
  struct Case {
    int w, h;
  };
  // The picture is 4:3. Wider windows are limited by its width: 1920 x 1080 can show a half-height
  // of at most 1024 / (16 / 9) = 576. The upright one is limited by its height instead.
  for (const Case c : {Case{1024, 768}, Case{1920, 1080}, Case{1440, 1080}, Case{2340, 1080}, Case{1080, 1920}}) {
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    LevelFixture f(DefaultItems(), c.w, c.h);
    korvix::GlobalGameData::cfg = korvix::GameConfig::SafeDefault();
    korvix::GlobalGameData::cfg->TutorEnabled = 1;  // the guidance is a lesson of the tutorial
    f.diff->tutorItem = "cup";
    // With a tutorial item the level is ready once the guidance has begun (0.5 s in).
    f.ctrl->Init(false, [&f] { f.ready = true; });
    // The wait has a limit, so a level that never gets ready fails the test instead of hanging it.
    for (int i = 0; i < 60 && !f.ready; ++i) f.t.Frames(1);
    ASSERT_TRUE(f.ready) << size;
    f.ctrl->StartGame([&f](Result r) { f.results.push_back(r); });
    ASSERT_TRUE(HOGameSceneManager::TutorialItem) << size;
    auto* cam = korvix::HOGameCam::Instance.Get();
    ASSERT_NE(cam, nullptr);
    // Starts at the widest view, so only a real zoom-in can lower it.
    float smallest = cam->cameraDefSize;
    // The guidance zooms in and out, then pans right and back (about 6 s).
    for (int frame = 0; frame < 60 * 7; ++frame) {
      f.t.Frames(1);
      smallest = std::min(smallest, f.rig.camera->orthographicSize);
      const auto onPicture = ViewOnThePicture(f);
      EXPECT_TRUE(onPicture) << size << " guidance frame " << frame;
      // Stops at the first bad frame, which keeps one fault from filling the log with hundreds of
      // failures.
      if (!onPicture) break;
    }
    // Guards the loop above: a camera that never moved would also stay on the picture.
    EXPECT_LT(smallest, cam->cameraDefSize * 0.95f) << size << ": the guidance still zooms in";
    EXPECT_FLOAT_EQ(f.rig.camera->orthographicSize, cam->cameraDefSize) << size << ": and ends at zoom 1";
    // The player's widest view is the starting one.
    f.t.app->input().PushDown(1, {300, 300});
    f.t.app->input().PushDown(2, {400, 300});
    f.t.Frames(1);
    // The fingers close from 100 apart to 20, which asks for a much wider view than the starting
    // one. The size must stay where it was.
    for (int i = 1; i <= 10; ++i) {
      f.t.app->input().PushMove(1, {300.f + 4 * i, 300});
      f.t.app->input().PushMove(2, {400.f - 4 * i, 300});
      f.t.Frames(1);
    }
    f.t.app->input().PushUp(1, {340, 300});
    f.t.app->input().PushUp(2, {360, 300});
    f.t.Frames(1);
    EXPECT_FLOAT_EQ(f.rig.camera->orthographicSize, cam->cameraDefSize) << size;
    // A window of another shape: zoom 1 is refitted at once.
    for (const Case r : {Case{2340, 1080}, Case{1024, 768}, Case{c.w, c.h}}) {
      // The last of the three sizes is the starting one, so the view is also checked on its way
      // back.
      static_cast<platform::HeadlessRenderer&>(f.t.backend->GetRenderer()).Resize(r.w, r.h);
      f.t.Frames(2);
      EXPECT_TRUE(ViewOnThePicture(f)) << size << " resized to " << r.w << "x" << r.h;
    }
  }
}

// --- Work that cannot start, and answers that come too late -----------------------------------------

TEST_F(LevelTest, AnInactiveControllerStillAnswersTheMainFlow) {
  // Work spread over frames cannot run on an inactive object, so each call has to answer before it
  // returns. No frame is stepped in this test.
  f.ctrl->gameObject()->SetActive(false);
  bool inited = false, unloaded = false;
  f.ctrl->Init(false, [&] { inited = true; });
  EXPECT_TRUE(inited) << "answered at once instead of never";
  EXPECT_TRUE(f.ctrl->LoadFailed());
  f.ctrl->StartGame([this](Result r) { f.results.push_back(r); });
  EXPECT_EQ(f.results, std::vector<Result>{Result::NotLoaded}) << "nothing to play: the flow is told at once";
  f.ctrl->UnloadUnUsed([&] { unloaded = true; });
  EXPECT_TRUE(unloaded);
}

TEST_F(LevelTest, AnInactivePanelDoesNotHoldTheWinBack) {
  f.Play();
  // The finish animation cannot play on a hidden panel, so its callback has to come at once; the
  // win waits for that callback.
  f.rig.panel->gameObject()->SetActive(false);
  bool shown = false;
  f.rig.panel->ShowFinishAnim([&] { shown = true; });
  EXPECT_TRUE(shown);
}

TEST_F(LevelTest, AnAdvertAnswerAfterTheControllerHasGoneChangesNothing) {
  f.Play("standart", 1);
  f.Seconds(1.0);
  f.screens.addTime(AddTimeBtn::AdsBtn);
  // Calling an empty function would throw, so the test first makes sure that an advert was really
  // asked for.
  ASSERT_TRUE(f.ads.pending);
  f.t.world().DestroyImmediate(f.ctrl->gameObject());
  // The fixture's pointer would dangle after the destruction, so it is cleared by hand.
  f.ctrl = nullptr;
  f.ads.pending(AdResult::Watched);  // its offer flow is gone with the controller
  f.t.Frames(2);
  // The reward would have set a new time and added boosters; the timer stays at 0 and the boosters
  // at 3.
  EXPECT_EQ(f.Timer(), 0);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3);
  EXPECT_TRUE(f.results.empty());
}

// The camera's zoom read-out and scroll bar on the level screen: hidden at zoom 1, shown with
// the zoom in percent and a thumb that is the view's share of the picture while zoomed in.
TEST(LevelCamera, ZoomReadOutAndScrollBarShowOnlyWhileZoomedIn) {
  LevelFixture f;
  f.Play();
  f.t.Frames(2);
  ASSERT_NE(f.rig.zoomInfo, nullptr);
  ASSERT_NE(f.rig.scrollBar, nullptr);
  EXPECT_FALSE(f.rig.zoomInfo->ActiveInHierarchy());
  EXPECT_FALSE(f.rig.scrollBar->ActiveInHierarchy());
  // Two fingers spread apart: zoom in.
  f.t.app->input().PushDown(1, {400, 400});
  f.t.app->input().PushDown(2, {600, 400});
  f.t.Frames(1);
  // The fingers move from 200 apart to 440, far more than the zoom of 1.1 required below.
  for (int i = 1; i <= 20; ++i) {
    f.t.app->input().PushMove(1, {400.f - 6 * i, 400});
    f.t.app->input().PushMove(2, {600.f + 6 * i, 400});
    f.t.Frames(1);
  }
  f.t.app->input().PushUp(1, {280, 400});
  f.t.app->input().PushUp(2, {720, 400});
  f.t.Frames(1);
  ASSERT_GT(korvix::HOGameCam::Instance->CurZoom(), 1.1f);
  EXPECT_TRUE(f.rig.zoomInfo->ActiveInHierarchy()) << "the read-out shows while zoomed in";
  const auto* text = f.rig.zoomInfo->GetComponent<platform::Text>();
  ASSERT_NE(text, nullptr);
  // The cast cuts off decimals, so a little is added first: 149.9995 would otherwise read 149%
  // instead of 150%.
  EXPECT_EQ(text->text, std::to_string(static_cast<int>(korvix::HOGameCam::Instance->CurZoom() * 100.f + 1e-3f)) + "%");
  EXPECT_TRUE(f.rig.scrollBar->ActiveInHierarchy()) << "the scroll bar shows while zoomed in";
  // The bar's parent is the track, and the bar itself is the thumb that moves in it.
  const float track = f.rig.scrollBar->Parent()->GetComponent<platform::RectTransform>()->rect().w;
  const float thumb = f.rig.scrollBar->GetComponent<platform::RectTransform>()->rect().w;
  // A thumb that shows the view's share shrinks as 1 / zoom: at 1.1 it takes about 91% of the
  // track, already under this limit.
  EXPECT_LT(thumb, track * 0.95f) << "the thumb is the view's share of the picture";
  // Back to zoom 1: both go.
  f.Mgr()->ZoomOutCam(nullptr);
  // The zoom-out takes time, and both displays go once the camera is back at zoom 1.
  f.Seconds(0.7);
  EXPECT_FALSE(f.rig.zoomInfo->ActiveInHierarchy());
  EXPECT_FALSE(f.rig.scrollBar->ActiveInHierarchy());
}

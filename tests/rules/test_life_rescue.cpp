// The level's rescues wired to the real ads manager and the desktop advert card: every branch
// of each offer (watched, closed early, never ready, failing, silent), the offer's buttons
// locked while its advert runs, rewards credited once and saved at once, and the level timer
// and the bomb frozen while an offer is open.
#include <gtest/gtest.h>

#include "platform/StaticState.h"
#include "rules/LevelTestSupport.h"
#include "rules/RescueAds.h"
#include "shop/AdsManager.h"
#include "shop/DesktopAdverts.h"
#include "shop/NivraAdManager.h"

namespace {

using namespace rules_test;
using korvix::GlobalGameData;
using korvix::shell::DesktopAdCard;
using korvix::shell::DesktopAdsMode;
using AddTimeBtn = korvix::ILevelScreens::AddTimeBtn;
using BombBtn = korvix::ILevelScreens::BombBtn;

struct OfferScreens : ScriptScreens {
  std::vector<bool> enables;  // every lock (false) and unlock (true) of the offer's buttons
  void OfferScreenEnableBtns(bool enable) override { enables.push_back(enable); }
};

class RescueTest : public ::testing::Test {
 protected:
  LevelFixture f;
  OfferScreens screens;
  korvix::shell::DesktopAdsBridge* bridge = nullptr;

  // The level fixture `f` has started from a fresh game already (and ends with a reset).
  void SetUp() override {
    auto b = std::make_unique<korvix::shell::DesktopAdsBridge>(DesktopAdsMode::Normal);
    b->SetCardSeconds(0);  // the card waits for the test to finish or close it
    bridge = b.get();
    platform::PublisherBridge::Install(std::move(b));
    korvix::ads::AdsManager::ResultTimeoutSecs = 5;
    f.ctrl->SetScreens(&screens);
    f.ctrl->SetAds(&korvix::AdsManagerLevelAds::Instance());
  }
  // Runs the level into its offer: the timer out, or the bomb off.
  void IntoOffer(bool bomb) {
    if (bomb) {
      f.Play("bomb", 60);
      f.Seconds(10.5);
      ASSERT_EQ(screens.Count("bomb"), 1);
    } else {
      f.Play("standart", 2);
      f.Seconds(2.0);
      ASSERT_EQ(screens.Count("addtime"), 1);
    }
  }
  void PressAdvert(bool bomb) {
    if (bomb) screens.bomb(BombBtn::AdBtn);
    else screens.addTime(AddTimeBtn::AdsBtn);
    f.t.Frames(1);
  }
};

enum class Outcome { Watch, CloseEarly, Silence };
struct BranchCase {
  const char* name;
  bool bomb;
  DesktopAdsMode mode;
  Outcome outcome;
};

TEST_F(RescueTest, EveryBranchOfBothOffersGrantsOnlyAWatchedAdvertAndOnlyOnce) {
  const BranchCase cases[] = {
      {"add time, watched", false, DesktopAdsMode::Normal, Outcome::Watch},
      {"add time, closed early", false, DesktopAdsMode::Normal, Outcome::CloseEarly},
      {"add time, silent", false, DesktopAdsMode::Normal, Outcome::Silence},
      {"add time, never ready", false, DesktopAdsMode::NeverReady, Outcome::Watch},
      {"add time, failing", false, DesktopAdsMode::Fail, Outcome::Watch},
      {"bomb, watched", true, DesktopAdsMode::Normal, Outcome::Watch},
      {"bomb, closed early", true, DesktopAdsMode::Normal, Outcome::CloseEarly},
      {"bomb, silent", true, DesktopAdsMode::Normal, Outcome::Silence},
      {"bomb, never ready", true, DesktopAdsMode::NeverReady, Outcome::Watch},
      {"bomb, failing", true, DesktopAdsMode::Fail, Outcome::Watch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screens = OfferScreens{};
    f.results.clear();
    bridge->SetMode(c.mode);
    GlobalGameData::SetBoosterHintCount(3);
    IntoOffer(c.bomb);
    const int timerAtOffer = f.Timer();
    auto requestsMade = [&c] { return c.bomb ? korvix::TJ::inst().GetNobombs() : korvix::TJ::inst().GetExtraTime(); };
    const int requestsBefore = requestsMade();
    PressAdvert(c.bomb);
    ASSERT_FALSE(screens.enables.empty());
    EXPECT_FALSE(screens.enables[0]) << "the offer's buttons are locked while the advert runs";
    const bool cardShown = c.mode == DesktopAdsMode::Normal;
    // A second press while the advert is on asks for nothing more; where the answer came at
    // once the offer is open again and a second press is a second try.
    PressAdvert(c.bomb);
    const int presses = cardShown ? 1 : 2;
    DesktopAdCard* card = DesktopAdCard::Current();
    ASSERT_EQ(card != nullptr, cardShown);
    if (card) {
      EXPECT_EQ(card->AdName(), "fast_mfzs");
      if (c.outcome == Outcome::Watch) card->Finish();
      if (c.outcome == Outcome::CloseEarly) card->Close();
    }
    if (c.outcome == Outcome::Silence) {
      f.Seconds(4.5);
      EXPECT_EQ(screens.enables.size(), 1u) << "still waiting within the time-out";
      f.Seconds(1.0);
    }
    f.t.Frames(2);
    const bool granted = cardShown && c.outcome == Outcome::Watch;
    EXPECT_EQ(requestsMade() - requestsBefore, presses) << "one advert request per advert the player could ask for";
    if (granted) {
      EXPECT_EQ(f.ctrl->State(), State::Playing);
      EXPECT_EQ(screens.Count(c.bomb ? "bomb_hide" : "addtime_hide"), 1);
      const int hints = 3 + (c.bomb ? GlobalGameData::RewardHintBombMode : GlobalGameData::RewardHintStandartMode);
      // Saved at once, before the hint that follows the rescue spends one of them.
      EXPECT_EQ(f.services->prefs().GetInt(GlobalGameData::BOOSTER_HINT, -1), hints);
      f.Seconds(0.6);
      EXPECT_EQ(GlobalGameData::BoosterHintCount(), hints - 1) << "one hint given at once";
      if (!c.bomb) {
        EXPECT_GE(f.Timer(), timerAtOffer + GlobalGameData::RewardTimeStandartMode - 1);
      }
    } else {
      EXPECT_EQ(f.ctrl->State(), State::Finishing) << "the offer stays open";
      const std::vector<bool> once{false, true}, twice{false, true, false, true};
      EXPECT_EQ(screens.enables, cardShown ? once : twice) << "the buttons come back";
      EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3);
      EXPECT_EQ(f.Timer(), timerAtOffer);
      if (card && DesktopAdCard::Current()) {  // the silent card answers after all: too late, ignored
        card->Finish();
        f.t.Frames(2);
        EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3);
        EXPECT_EQ(f.ctrl->State(), State::Finishing);
      }
      // Declining now still ends the level as given up.
      if (c.bomb) screens.bomb(BombBtn::CloseBtn);
      else screens.addTime(AddTimeBtn::CloseBtn);
      EXPECT_EQ(f.results, std::vector<Result>{c.bomb ? Result::RestartByBomb : Result::RestartByTime});
    }
    while (DesktopAdCard::Current()) {
      DesktopAdCard::Current()->Close();
      f.t.Frames(1);
    }
    korvix::TJ::Reset();
    f.ctrl->UnloadUnUsed(nullptr);
    f.t.Frames(3);
  }
}

TEST_F(RescueTest, TimerAndBombHoldWhileTheOfferIsOpenAndPlayResumesWhereItStopped) {
  // The bomb goes off with most of the level time left; the offer stays open for 20 s.
  IntoOffer(true);
  const int timerAtOffer = f.Timer();
  f.Seconds(20);
  EXPECT_EQ(f.Timer(), timerAtOffer);
  EXPECT_FALSE(f.Mgr()->CountdownRunning());
  PressAdvert(true);
  ASSERT_NE(DesktopAdCard::Current(), nullptr);
  f.Seconds(3);  // watching
  EXPECT_EQ(f.Timer(), timerAtOffer);
  DesktopAdCard::Current()->Finish();
  f.t.Frames(1);
  EXPECT_EQ(f.ctrl->State(), State::Playing);
  EXPECT_EQ(f.Mgr()->CurModeName(), "standart") << "defused";
  EXPECT_EQ(f.Timer(), timerAtOffer);
  f.Seconds(1.0);
  EXPECT_EQ(f.Timer(), timerAtOffer - 1) << "the clock goes on from where it stood";
  f.Seconds(15);
  EXPECT_EQ(screens.Count("bomb"), 1) << "a defused bomb does not go off again";
}

TEST_F(RescueTest, TimeOutOfferHoldsTheClockAtZeroUntilTheTimeIsGranted) {
  IntoOffer(false);
  EXPECT_EQ(f.Timer(), 0);
  f.Seconds(10);
  EXPECT_EQ(f.Timer(), 0);
  EXPECT_TRUE(f.results.empty());
  PressAdvert(false);
  DesktopAdCard::Current()->Finish();
  f.t.Frames(1);
  EXPECT_EQ(f.Timer(), GlobalGameData::RewardTimeStandartMode);
  f.Seconds(1.0);
  EXPECT_EQ(f.Timer(), GlobalGameData::RewardTimeStandartMode - 1);
}

}  // namespace

// The add-time and bomb offers and the free coins offer: what they show with and without a
// ready advert, what they report and when, and - wired to a real level - the buttons locked
// while the advert runs, one reward per watched advert, nothing for any other answer.
#include <gtest/gtest.h>

#include "RescueScreensTestSupport.h"
#include "rules/LevelTestSupport.h"
#include "rules/RescueAds.h"

namespace {

using namespace rescue_test;
using korvix::GlobalGameData;
using korvix::shell::DesktopAdsMode;
using korvix::ui::AddTimeScreenBtnTypes;
using korvix::ui::BombScreenBtnTypes;
using korvix::ui::UIManager;

// One row per way the add-time offer can look. A null caption stands for no ready advert: the test
// derives its whole expectation from caption alone, so caption and help are either both set or
// both null.
struct OfferLookCase {
  const char* name;
  const char* mode;
  DesktopAdsMode ads;
  const char* caption;  // the advert button's
  const char* help;
};

TEST(OfferScreens, AddTimeOfferNamesTheLevelsRewardAndHidesTheAdvertWhenNoneIsReady) {
  const OfferLookCase cases[] = {
      {"standart level", "standart", DesktopAdsMode::Normal, "+30秒", "看一段短视频，多给你一些时间，再送1个提示！"},
      {"bomb level", "bomb", DesktopAdsMode::Normal, "+45秒", "看一段短视频，多给你一些时间，再送2个提示！"},
      {"no advert ready", "standart", DesktopAdsMode::NeverReady, nullptr, nullptr},
  };
  // Each row gets a world of its own, so neither the advert mode nor the recorded presses carry
  // over. Mode and advert state are set before the offer is shown, because its look is checked as
  // it opened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RescueWorld w;
    w.diff->mode = c.mode;
    w.bridge->SetMode(c.ads);
    std::vector<AddTimeScreenBtnTypes> got;
    UIManager::AddTimeScreenShow([&got](AddTimeScreenBtnTypes b) { got.push_back(b); });
    w.Settle();
    auto* s = w.s.addTime;
    ASSERT_TRUE(s->IsShown());
    const bool ready = c.caption != nullptr;
    EXPECT_EQ(Shown(s->adBtn.Get()), ready);
    EXPECT_EQ(Shown(s->helpDescrText.Get()), ready);
    auto* closeRt = s->closeBtn->gameObject()->GetComponent<platform::RectTransform>();
    EXPECT_EQ(closeRt->anchoredPosition().x, ready ? s->closePosWithAd.x : 0.f) << "alone, Close sits in the middle";
    if (ready) {
      EXPECT_EQ(s->adsBtnText->text, c.caption);
      EXPECT_EQ(s->helpDescrText->text, c.help);
      s->adBtn->Press();
      s->adBtn->Press();
      EXPECT_EQ(got.size(), 2u) << "the advert button keeps reporting: a failed advert can be tried again";
    }
    s->closeBtn->Press();
    // Unlocking the buttons by hand lets the second Close press get past any lock left by the
    // first. The single report then has to come from the screen remembering its give-up, not from
    // a dead button.
    s->EnableBtns(true);
    s->closeBtn->Press();  // a second give-up reports nothing
    // Only CloseBtn entries are counted, since with a ready advert the list also holds the two
    // advert presses: three entries, one of them a give-up.
    EXPECT_EQ(std::count(got.begin(), got.end(), AddTimeScreenBtnTypes::CloseBtn), 1);
    EXPECT_TRUE(s->IsShown()) << "the add-time offer is hidden by its caller";
  }
}

TEST(OfferScreens, BombOfferReportsItsGiveUpOnlyOnceItHasHidden) {
  RescueWorld w;
  std::vector<BombScreenBtnTypes> got;
  UIManager::BombScreenShow([&got](BombScreenBtnTypes b) { got.push_back(b); });
  w.Settle();
  auto* s = w.s.bomb;
  EXPECT_EQ(s->helpDescrText->text, "看一段短视频就能拆除炸弹，还送你2个提示！");
  s->closeBtn->Press();
  // No frame runs between the two presses, so both land before the hide has finished; the
  // comparison after Settle allows just one report.
  s->closeBtn->Press();
  EXPECT_TRUE(got.empty()) << "not before the hide animation has run";
  w.Settle();
  EXPECT_FALSE(s->IsShown());
  EXPECT_EQ(got, std::vector<BombScreenBtnTypes>{BombScreenBtnTypes::CloseBtn});
  EXPECT_EQ(w.frame.lives->ShowRequests(), 0) << "the lives panel it brought goes with it";
}

TEST(OfferScreens, FreeCoinsCreditEachWatchedAdvertAtOnceAndNothingForTheRest) {
  RescueWorld w;
  GlobalGameData::SetCoinsCount(50);
  UIManager::FreeCoinsScreenShow();
  w.Settle();
  auto* s = w.s.freeCoins;
  ASSERT_TRUE(s->IsShown());
  EXPECT_EQ(s->countText->text, "+200");
  // From 50 coins the balance must read 250 after the first round and 450 after the second, in
  // memory and in the saved prefs alike.
  for (int round = 1; round <= 2; ++round) {
    s->getbtn->Press();
    w.Frames(1);
    ASSERT_NE(RescueWorld::Card(), nullptr);
    EXPECT_FALSE(s->getbtn->interactable) << "locked while the advert runs";
    // Pressed while locked: if this started another request or paid twice, the exact balance below
    // would no longer match.
    s->getbtn->Press();
    RescueWorld::Card()->Finish();
    w.Frames(1);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 50 + 200 * round) << "credited before the coins fly";
    EXPECT_EQ(w.prefs().GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, -1), 50 + 200 * round);
    w.Seconds(3.5);
    EXPECT_TRUE(s->getbtn->interactable);
    EXPECT_TRUE(s->IsShown()) << "the offer stays open for another round";
  }
  // Closed early, then silent: nothing more.
  s->getbtn->Press();
  w.Frames(1);
  RescueWorld::Card()->Close();
  w.Frames(2);
  s->getbtn->Press();
  // This card is left unanswered. After 6.5 seconds the button must work again with the balance
  // still at 450, although the card itself may still be up, which is why the loop below clears it.
  w.Seconds(6.5);
  EXPECT_EQ(GlobalGameData::CoinsCount(), 450);
  EXPECT_TRUE(s->getbtn->interactable);
  // Closing while an advert runs drops its answer.
  while (RescueWorld::Card()) {
    RescueWorld::Card()->Close();
    w.Frames(1);
  }
  s->getbtn->Press();
  w.Frames(1);
  auto* card = RescueWorld::Card();
  ASSERT_NE(card, nullptr);
  s->closebtn->interactable = true;  // as the back key would, under the card
  s->Hide();
  // The pointer is only compared until the card is known to be still the current one, because Hide
  // may have destroyed it. Whether or not it gets finished here, the balance must stay at 450.
  if (RescueWorld::Card() == card) card->Finish();  // the card may go with the request
  w.Settle();
  EXPECT_EQ(GlobalGameData::CoinsCount(), 450);
  EXPECT_FALSE(s->IsShown());
}

// --- Wired to a level -------------------------------------------------------------------------------

class OfferInLevel : public ::testing::Test {
 protected:
  rules_test::LevelFixture f;
  std::unique_ptr<RescueWorld> w;
  korvix::ui::UiLevelOfferScreens screens;

  void SetUp() override {
    // The screens run inside the level fixture's own app, so one set of frames drives both. This
    // has to come before the difficulty and bomb settings, which the fresh store would otherwise
    // wipe.
    w = std::make_unique<RescueWorld>(f.t.app.get());
    GlobalGameData::SetLevelDifficulty(f.diff);
    GlobalGameData::bombSecs = 10;  // the screen world started the store afresh
    f.ctrl->SetScreens(&screens);
    f.ctrl->SetAds(&korvix::AdsManagerLevelAds::Instance());
  }
  // The screen world is dropped first, while the level fixture that owns the app is still alive.
  void TearDown() override { w.reset(); }
};

TEST_F(OfferInLevel, TimeOutOfferLocksItsButtonsUnderTheAdvertAndAWatchedOneResumesTheLevel) {
  GlobalGameData::SetBoosterHintCount(3);
  f.Play("standart", 2);
  // The level starts with two seconds, so this runs the clock to zero and brings up the offer.
  f.Seconds(2.0);
  w->Settle();
  auto* s = w->s.addTime;
  ASSERT_TRUE(s->IsShown());
  s->adBtn->Press();
  w->Frames(1);
  ASSERT_NE(RescueWorld::Card(), nullptr);
  EXPECT_FALSE(s->adBtn->interactable);
  EXPECT_FALSE(s->closeBtn->interactable) << "no give-up under a running advert";
  RescueWorld::Card()->Close();  // closed early: no reward, the offer answers again
  w->Frames(2);
  EXPECT_TRUE(Live(s->adBtn));
  EXPECT_TRUE(Live(s->closeBtn));
  EXPECT_EQ(f.Timer(), 0);
  s->adBtn->Press();
  w->Frames(1);
  RescueWorld::Card()->Finish();
  w->Settle();
  EXPECT_FALSE(s->IsShown());
  EXPECT_EQ(f.ctrl->State(), rules_test::State::Playing);
  // The reward adds 30 seconds to a clock at 0; the bound is 29 because a second may tick away
  // while the screens settle.
  EXPECT_GE(f.Timer(), 29);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), 3 + 1 - 1) << "one hint granted and given at once";
  EXPECT_TRUE(f.results.empty());
}

TEST_F(OfferInLevel, GivingUpTheBombOfferEndsTheLevelAfterTheScreenHasGone) {
  f.Play("bomb", 60);
  // The bomb has 10 seconds and the level 60, so after 10.5 only the bomb has run out and the
  // time-out offer cannot be the one shown.
  f.Seconds(10.5);
  w->Settle();
  auto* s = w->s.bomb;
  ASSERT_TRUE(s->IsShown());
  s->closeBtn->Press();
  // The level's result waits for the screen's report, which comes only after the hide animation.
  EXPECT_TRUE(f.results.empty());
  w->Settle();
  EXPECT_EQ(f.results, std::vector<rules_test::Result>{rules_test::Result::RestartByBomb});
}

}  // namespace

// The life-loss flow on the real screens: the life-lose screen with the level in its title,
// the refill screen over it for a player without lives, a life watched for there, and the
// choice reported once the life-lose screen has gone.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Log.h"

#include "RescueScreensTestSupport.h"
#include "rules/LifeLoseOnFailManager.h"

namespace {

using namespace rescue_test;
using korvix::GlobalGameData;
using Res = korvix::LifeLoseOnFailManagerResultTypes;

TEST(LoseScreen, WithoutLivesReplayGoesThroughTheRefillScreenUntilALifeIsWatchedFor) {
  RescueWorld w;
  platform::Log::StartCapture();
  auto* mgr = w.app().world().CreateObject("LifeLose")->AddComponent<korvix::LifeLoseOnFailManager>();
  mgr->SetScreens(&korvix::ui::UiLifeLoseScreens::Instance());
  GlobalGameData::SetLifeCount(1);
  std::vector<Res> results;
  mgr->StartLifeLose(korvix::LifeLoseOnFailManagerRequestTypes::AddTime, [&results](Res r) { results.push_back(r); });
  w.Frames(2);
  auto* lose = w.s.lifeLose;
  auto* refill = w.s.lifeRefill;
  EXPECT_EQ(GlobalGameData::LifeCount(), 1) << "the life goes once the screen is fully shown";
  w.Settle();
  EXPECT_EQ(GlobalGameData::LifeCount(), 0);
  EXPECT_EQ(lose->levelText->text, "第7关 挑战失败");
  EXPECT_EQ(lose->descrText->text, "生命用完了！等一会儿，或者补充一些再继续吧。") << "no lives left: the shop is next";

  lose->replayBtn->Press();
  lose->replayBtn->Press();  // locked by the first press
  w.Settle();
  ASSERT_TRUE(refill->IsShown());
  EXPECT_EQ(refill->CurPanelType(), korvix::ui::LifeRefillScreenPanelTypes::Lifes);
  EXPECT_TRUE(lose->IsShown()) << "the life-lose screen stays open underneath";
  refill->closeBtn->Press();  // no life bought
  w.Settle();
  EXPECT_TRUE(rescue_test::Live(lose->replayBtn)) << "back on the life-lose screen, its buttons answer";
  lose->replayBtn->Press();
  w.Settle();
  EXPECT_EQ(mgr->RefillOpenings(), 2);
  // One life for an advert.
  for (auto& e : refill->elements)
    if (e->ItemID == 0) e->adBtn->Press();
  w.Frames(1);
  ASSERT_NE(RescueWorld::Card(), nullptr);
  RescueWorld::Card()->Finish();
  w.Frames(2);
  EXPECT_EQ(GlobalGameData::LifeCount(), 1);
  EXPECT_EQ(lose->descrText->text, "别灰心，你失去了一条生命。再来一次吧！");
  refill->closeBtn->Press();
  w.Settle();
  EXPECT_TRUE(results.empty());
  lose->replayBtn->Press();
  w.Frames(2);
  EXPECT_TRUE(results.empty()) << "reported once the screen has hidden";
  w.Settle();
  EXPECT_EQ(results, std::vector<Res>{Res::RestartLevel});
  EXPECT_FALSE(lose->IsShown());
  // Three presses of Replay, one lost level: its fail event went out once.
  const auto& logged = platform::Log::Captured();
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::string& l) { return l.starts_with("失败结算："); }), 1);
  platform::Log::StopCapture();
  EXPECT_EQ(GlobalGameData::LifeCount(), 1);
  EXPECT_EQ(w.frame.lives->ShowRequests(), 0) << "every screen let the lives panel go";
}

TEST(LoseScreen, CloseGoesBackToTheStartWithTheLifeTaken) {
  RescueWorld w;
  auto* mgr = w.app().world().CreateObject("LifeLose")->AddComponent<korvix::LifeLoseOnFailManager>();
  mgr->SetScreens(&korvix::ui::UiLifeLoseScreens::Instance());
  GlobalGameData::SetLifeCount(3);
  std::vector<Res> results;
  mgr->StartLifeLose(korvix::LifeLoseOnFailManagerRequestTypes::Bomb, [&results](Res r) { results.push_back(r); });
  w.Settle();
  w.s.lifeLose->closeBtn->Press();
  w.Settle();
  EXPECT_EQ(results, std::vector<Res>{Res::BackToStartScreen});
  EXPECT_EQ(GlobalGameData::LifeCount(), 2);
  EXPECT_EQ(w.prefs().GetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, -1), 2);
}

}  // namespace

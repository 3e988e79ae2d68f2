// Adverts: every placement under every desktop mode, the card (finish, close, back key, taken
// away), bounded waits, duplicate and late results, the request statistics and the views key.
#include <gtest/gtest.h>

#include "ShopTestEnv.h"
#include "shop/AdsProvider.h"

namespace {

using namespace korvix;
using namespace korvix::ads;
using korvix::shell::DesktopAdCard;
using korvix::shell::DesktopAdsMode;
using Answer = shop_test::FakeBridge::Answer;

struct Results {
  // Answers in order of arrival. Tests compare the whole list, so a repeated answer fails them
  // just as a wrong one does.
  std::vector<AdShowResTypes> got;
  // The callback holds a pointer to this object, so the Results must outlive every request that
  // can still answer.
  std::function<void(AdShowResTypes)> Callback() {
    return [this](AdShowResTypes r) { got.push_back(r); };
  }
};

// Kept by hand. The size check in PlacementTable guards that test's own rows, not this list, so a
// new placement has to be added here too or the loops below skip it.
const PlacementId kAll[] = {PlacementId::banner,          PlacementId::game_restart,
                            PlacementId::hint,            PlacementId::add_time,
                            PlacementId::pause_resume,    PlacementId::game_next_level,
                            PlacementId::game_next_level_before, PlacementId::start_level_start,
                            PlacementId::no_bomb,         PlacementId::add_life,
                            PlacementId::victory_x3,      PlacementId::add_coins};

TEST(AdsManager, PlacementTable) {
  struct Row {
    PlacementId p;
    AdTypes kind;
    const char* name;  // "" = none
  };
  const Row rows[] = {
      {PlacementId::banner, AdTypes::Banner, ""},
      {PlacementId::game_restart, AdTypes::Interstitial, ""},
      {PlacementId::hint, AdTypes::Rewarded, "dj_mfzs"},
      {PlacementId::add_time, AdTypes::Rewarded, "fast_mfzs"},
      {PlacementId::pause_resume, AdTypes::Interstitial, ""},
      {PlacementId::game_next_level, AdTypes::Interstitial, ""},
      {PlacementId::game_next_level_before, AdTypes::Interstitial, ""},
      {PlacementId::start_level_start, AdTypes::Interstitial, ""},
      {PlacementId::no_bomb, AdTypes::Rewarded, "fast_mfzs"},
      {PlacementId::add_life, AdTypes::Rewarded, "add_energy_mfzs"},
      {PlacementId::victory_x3, AdTypes::Rewarded, "double_mfzs"},
      {PlacementId::add_coins, AdTypes::Rewarded, "gold_mfzs"},
  };
  // Catches a placement added to the dictionary without a row here; the loop alone would only
  // check the rows that exist.
  ASSERT_EQ(AdsManager::placementsDict().size(), std::size(rows));
  for (const auto& r : rows) {
    SCOPED_TRACE(ToString(r.p));
    EXPECT_EQ(AdsManager::placementsDict().at(r.p), r.kind);
    // A placement without a publisher advert returns no value, which value_or turns into the "" of
    // its row.
    EXPECT_EQ(AdsManager::PublisherAdName(r.p).value_or(""), r.name);
    // Readiness is reported even for placements that have no publisher advert, so a true here does
    // not promise that ShowAd will succeed.
    EXPECT_TRUE(AdsManager::AdIsReady(r.p));
    EXPECT_EQ(PlacementFromName(ToString(r.p)), r.p);
  }
  // The lookup is exact: a different case or an empty name gives no placement rather than a near
  // match.
  EXPECT_EQ(PlacementFromName("Add_Time"), std::nullopt);
  EXPECT_EQ(PlacementFromName(""), std::nullopt);
  EXPECT_TRUE(IsSuccess(AdShowResTypes::Watched) && IsSuccess(AdShowResTypes::Clicked));
  EXPECT_FALSE(IsSuccess(AdShowResTypes::Canceled) || IsSuccess(AdShowResTypes::NotReady));
}

// Every placement under every desktop mode and every way a person can end the card.
TEST(AdsManager, ShowAdPerPlacementAndMode) {
  // Matters in Normal mode only. The other modes put up no card, so their rows carry Watches
  // merely to fill the field.
  enum class Person { Watches, ClosesEarly, PressesBack };
  struct Mode {
    const char* name;
    DesktopAdsMode mode;
    Person person;
    AdShowResTypes named;  // answer of a placement with a publisher advert
    const char* message;   // what the player is told ("" = nothing)
  };
  // Ending the card early, by button or back key, is reported as NotReady and not as Canceled,
  // with the same message as an advert that fails.
  const Mode modes[] = {
      {"watched to the end", DesktopAdsMode::Normal, Person::Watches, AdShowResTypes::Watched, ""},
      {"closed early", DesktopAdsMode::Normal, Person::ClosesEarly, AdShowResTypes::NotReady, "视频播放失败"},
      {"skipped with the back key", DesktopAdsMode::Normal, Person::PressesBack, AdShowResTypes::NotReady, "视频播放失败"},
      {"never ready", DesktopAdsMode::NeverReady, Person::Watches, AdShowResTypes::NotReady, "广告准备中"},
      {"always fails", DesktopAdsMode::Fail, Person::Watches, AdShowResTypes::NotReady, "视频播放失败"},
  };
  for (const auto& m : modes) {
    for (PlacementId p : kAll) {
      SCOPED_TRACE(std::string(m.name) + " / " + ToString(p));
      // A fresh run for each of the 60 pairs (5 modes by 12 placements), without the game state
      // store, which nothing here reads.
      shop_test::Run run(false);
      auto& bridge = run.InstallDesktop(m.mode);
      bridge.SetCardSeconds(3);
      // Longer than the 3-second card, so in Normal mode the answer comes from the card and not
      // from the time-out.
      AdsManager::ResultTimeoutSecs = 5;
      // Has to start before ShowAd, because the failing modes answer, and give their message,
      // inside that call.
      platform::Log::StartCapture();
      Results res;
      AdsManager::ShowAd(p, res.Callback(), -1);
      const bool named = AdsManager::PublisherAdName(p).has_value();
      // Without a publisher advert the desktop mode makes no difference: the answer is NotReady in
      // all five.
      if (!named) {
        // Answered before ShowAd returned, and no card.
        EXPECT_EQ(res.got, std::vector<AdShowResTypes>{AdShowResTypes::NotReady});
        EXPECT_EQ(DesktopAdCard::Current(), nullptr);
        platform::Log::StopCapture();
        continue;
      }
      // The other two modes skip this block and reach the check below without a single frame,
      // which proves that they answer at once.
      if (m.mode == DesktopAdsMode::Normal) {
        ASSERT_NE(DesktopAdCard::Current(), nullptr);
        EXPECT_EQ(DesktopAdCard::Current()->AdName(), *AdsManager::PublisherAdName(p));
        run.Frames(30);
        EXPECT_TRUE(res.got.empty()) << "answered while the card still runs";
        if (m.person == Person::ClosesEarly) DesktopAdCard::Current()->closeButton->Press();
        // The key is only queued here; the frames run below deliver it to the card.
        if (m.person == Person::PressesBack) run.app->app->input().PushKey(platform::Key::Back);
        run.Seconds(3.5);
        EXPECT_EQ(DesktopAdCard::Current(), nullptr);
      }
      EXPECT_EQ(res.got, std::vector<AdShowResTypes>{m.named});
      if (*m.message) { EXPECT_TRUE(platform::Log::CapturedContains(m.message)); }
      platform::Log::StopCapture();
      // Nothing else arrives later, however long the game runs.
      run.Seconds(AdsManager::ResultTimeoutSecs + 1);
      // The wait above runs past the 5-second limit, so a time-out left armed after the answer
      // would show up as a second result.
      EXPECT_EQ(res.got.size(), 1u);
    }
  }
}

TEST(AdsManager, SilenceTimesOutAndLateOrRepeatedResultsAreIgnored) {
  struct Case {
    const char* name;
    Answer answer;
    // The caller drops its request before any answer; the bridge still holds the callback and can
    // call it.
    bool abandon;
    std::vector<AdShowResTypes> expect;
  };
  // The fake's Twice sends true and then false. The first one counts, so Watched stays and no
  // NotReady follows it. An abandoned request expects an empty list: not even a failure is
  // reported.
  const Case cases[] = {
      {"publisher never answers", Answer::Never, false, {AdShowResTypes::NotReady}},
      {"answer after the time-out", Answer::Later, false, {AdShowResTypes::NotReady}},
      {"answered twice", Answer::Twice, false, {AdShowResTypes::Watched}},
      {"caller gave up before the answer", Answer::Later, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shop_test::Run run(false);
    auto& bridge = run.InstallFakeBridge();
    bridge.answer = c.answer;
    AdsManager::ResultTimeoutSecs = 10;
    Results res;
    // Keeps the returned request, because the test needs it to abandon the wait and to ask whether
    // it is still pending.
    AdRequest req = AdsManager::ShowAd(PlacementId::add_time, res.Callback(), 30);
    if (c.abandon) {
      req.Abandon();
      EXPECT_FALSE(req.Pending());
      bridge.pending(true);  // a Watched nobody waits for any more
    }
    // Half a second short of the 10-second limit. The next step of 1 second brings the total to
    // 10.5, so the time-out must fall between the two checks.
    run.Seconds(9.5);
    // Leaves out the two rows already settled by now: the double answer came inside ShowAd, and
    // the abandoned request no longer waits.
    if (c.answer == Answer::Never || (c.answer == Answer::Later && !c.abandon)) {
      EXPECT_TRUE(res.got.empty()) << "gave up too early";
      EXPECT_TRUE(req.Pending());
    }
    run.Seconds(1);
    // Sent at 10.5 seconds, after NotReady was delivered. If it were accepted, the list would hold
    // Watched as a second entry.
    if (c.answer == Answer::Later && !c.abandon) bridge.pending(true);  // too late: ignored
    run.Seconds(1);
    EXPECT_EQ(res.got, c.expect);
    EXPECT_FALSE(req.Pending());
  }
}

TEST(AdsManager, TimeOutRunsOnRealTimeEvenWhenTheGameIsFrozen) {
  shop_test::Run run(false);
  run.InstallFakeBridge().answer = Answer::Never;
  AdsManager::ResultTimeoutSecs = 2;
  // At scale 0 game time stands still, so a limit counted in game time would never be reached and
  // the caller would wait forever.
  run.app->app->SetTimeScale(0);
  Results res;
  AdsManager::ShowAd(PlacementId::hint, res.Callback(), -1);
  run.Frames(150);
  EXPECT_EQ(res.got, std::vector<AdShowResTypes>{AdShowResTypes::NotReady});
}

TEST(AdsManager, RequestStatisticsHappenWhetherOrNotTheAdvertIsWatched) {
  shop_test::Run run(false);
  auto& bridge = run.InstallFakeBridge();
  bridge.completed = false;  // every advert fails
  Results res;
  // The event carries 200 although 500 is passed, so the reported amount does not come from this
  // argument.
  AdsManager::ShowAd(PlacementId::add_coins, res.Callback(), 500);
  ASSERT_EQ(bridge.events.size(), 1u);
  EXPECT_EQ(bridge.events[0].first, "self_coin");
  EXPECT_EQ(bridge.events[0].second, (platform::StatAttributes{{"buyCoin", "200"}}));
  AdsManager::ShowAd(PlacementId::add_time, res.Callback(), -1);
  AdsManager::ShowAd(PlacementId::add_time, res.Callback(), -1);
  AdsManager::ShowAd(PlacementId::no_bomb, res.Callback(), -1);
  // Two add_time requests and one no_bomb request, all failed: the counters go up per request, not
  // per advert watched.
  EXPECT_EQ(TJ::inst().GetExtraTime(), 2);
  EXPECT_EQ(TJ::inst().GetNobombs(), 1);
  // Four answers for the four requests so far, add_coins included.
  EXPECT_EQ(res.got, std::vector<AdShowResTypes>(4, AdShowResTypes::NotReady));
  // A request without a callback still shows the advert; its result goes nowhere.
  bridge.completed = true;
  // The manager hands the bridge a callback of its own even when the caller gave none, which is
  // why the fake records "with callback".
  AdsManager::ShowAd(PlacementId::hint, nullptr, -1);
  EXPECT_TRUE(bridge.Called("open dj_mfzs with callback"));
  run.Seconds(AdsManager::ResultTimeoutSecs + 1);
}

TEST(AdsManager, AFailedAdvertCostsThePlayerNothing) {
  for (DesktopAdsMode mode : {DesktopAdsMode::NeverReady, DesktopAdsMode::Fail}) {
    // Needs the full game state store, unlike most tests here, because coins, lives and hints are
    // read back from it.
    shop_test::Run run;
    run.InstallDesktop(mode);
    // Starting amounts above zero, so that a loss would show as well as an unearned reward.
    GlobalGameData::SetCoinsCount(120);
    GlobalGameData::SetLifeCount(2);
    GlobalGameData::SetBoosterHintCount(1);
    for (PlacementId p : kAll) AdsManager::ShowAd(p, nullptr, 100);
    run.Seconds(1);
    EXPECT_EQ(GlobalGameData::CoinsCount(), 120);
    EXPECT_EQ(GlobalGameData::LifeCount(), 2);
    EXPECT_EQ(GlobalGameData::BoosterHintCount(), 1);
  }
}

TEST(DesktopAdCard, RunsOnRealTimeAndAlwaysAnswersOnce) {
  shop_test::Run run(false);
  // The card is opened through the bridge directly, so no AdsManager time-out can produce the
  // answers checked here.
  auto& bridge = run.InstallDesktop(DesktopAdsMode::Normal);
  bridge.SetCardSeconds(2);
  std::vector<bool> got;
  // The game is frozen (the exit panel is open, say): the card still counts down.
  run.app->app->SetTimeScale(0);
  bridge.OpenAd("fast_mfzs", [&](bool ok) { got.push_back(ok); });
  auto* card = DesktopAdCard::Current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->countdownText->GetText(), "2");
  // More than one second and less than two: the countdown has gone from 2 to 1 and the card is
  // still up.
  run.Frames(70);
  EXPECT_EQ(card->countdownText->GetText(), "1");
  // A second advert while one is on screen is refused at once.
  std::vector<bool> second;
  // The refusal goes to the second caller only. The first card keeps running and gives its own
  // answer below.
  bridge.OpenAd("dj_mfzs", [&](bool ok) { second.push_back(ok); });
  EXPECT_EQ(second, std::vector<bool>{false});
  run.Frames(60);
  EXPECT_EQ(got, std::vector<bool>{true});
  EXPECT_EQ(DesktopAdCard::Current(), nullptr);

  // A card that waits for the person, taken away by a cleared scene, still answers.
  bridge.SetCardSeconds(0);
  bridge.OpenAd("gold_mfzs", [&](bool ok) { got.push_back(ok); });
  ASSERT_NE(DesktopAdCard::Current(), nullptr);
  // Far more frames than the 2-second card needed, and still no new answer: got keeps the one
  // entry from before.
  run.Frames(600);
  EXPECT_EQ(got.size(), 1u);
  // Destroying the card counts as not completed. Without an answer from there, a caller would be
  // left waiting after a scene change.
  run.app->world().DestroyAll();
  EXPECT_EQ(got, (std::vector<bool>{true, false}));
  EXPECT_EQ(DesktopAdCard::Current(), nullptr);

  // Closing through the bridge answers "not completed".
  bridge.OpenAd("dj_mfzs", [&](bool ok) { got.push_back(ok); });
  bridge.CloseAd("dj_mfzs");
  DesktopAdCard* gone = DesktopAdCard::Current();
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(got, (std::vector<bool>{true, false, false}));
}

TEST(DesktopAdCard, ACardNobodyWaitsForGoesAway) {
  shop_test::Run run(false);
  auto& bridge = run.InstallDesktop(DesktopAdsMode::Normal);
  // With no countdown to end it, the card can only disappear because the manager closes it.
  bridge.SetCardSeconds(0);  // a card that would wait for the person forever
  AdsManager::ResultTimeoutSecs = 3;
  Results res;
  // The caller gives up (its screen closed): no answer, no card left behind.
  AdRequest req = AdsManager::ShowAd(PlacementId::victory_x3, res.Callback(), 100);
  ASSERT_NE(DesktopAdCard::Current(), nullptr);
  // Abandoning closes the card at once, with no frame in between. The single entry checked at the
  // end also shows that this request never answered.
  req.Abandon();
  EXPECT_EQ(DesktopAdCard::Current(), nullptr);
  // The time-out ends the wait and takes the card away.
  AdsManager::ShowAd(PlacementId::hint, res.Callback(), -1);
  ASSERT_NE(DesktopAdCard::Current(), nullptr);
  // Half a second past the 3-second limit set above.
  run.Seconds(3.5);
  EXPECT_EQ(DesktopAdCard::Current(), nullptr);
  EXPECT_EQ(res.got, std::vector<AdShowResTypes>{AdShowResTypes::NotReady});
}

TEST(FakeAdsProvider, PanelAnswersOnceAndIsReused) {
  shop_test::Run run(false);
  // Used on its own, without AdsManager or a bridge, so these results come straight from the
  // panel's buttons.
  FakeAdsProvider provider;
  std::vector<AdShowResTypes> got;
  provider.ShowAd(PlacementId::hint, AdTypes::Rewarded, [&](AdShowResTypes r, const std::string&) { got.push_back(r); });
  auto views = run.app->world().FindAll<FakeAdView>(true);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->gameObject()->Parent()->Name(), FakeAdsProvider::kContainerName);
  views[0]->completeBtn->Press();
  // The second press must do nothing, since the first one has already answered and closed the
  // panel.
  views[0]->completeBtn->Press();
  EXPECT_EQ(got, std::vector<AdShowResTypes>{AdShowResTypes::Watched});
  // The panel is switched off, not destroyed, which keeps views[0] valid for the second advert.
  EXPECT_FALSE(views[0]->gameObject()->ActiveSelf());
  provider.ShowAd(PlacementId::hint, AdTypes::Rewarded, [&](AdShowResTypes r, const std::string&) { got.push_back(r); });
  // Still one view after a second ShowAd, so the panel was reused. Its callback must be the new
  // one, or the cancel below would go unanswered.
  EXPECT_EQ(run.app->world().FindAll<FakeAdView>(true).size(), 1u);
  views[0]->cancelBtn->Press();
  EXPECT_EQ(got, (std::vector<AdShowResTypes>{AdShowResTypes::Watched, AdShowResTypes::Canceled}));
}

TEST(AdsManager, ViewsCounterKey) {
  shop_test::Run run(false);
  EXPECT_EQ(AdsManager::AdsViewsCount(), 0);
  AdsManager::SetAdsViewsCount(5);
  EXPECT_EQ(AdsManager::AdsViewsCount(), 5);
  // Reads the save folder through a separate Prefs with a default of -1, so a 5 proves that the
  // setter wrote to disk and not just to memory.
  EXPECT_EQ(run.OnDiskInt(AdsManager::ADS_VIEWS_COUNT_PLAYER_PREFS), 5);
}

}  // namespace

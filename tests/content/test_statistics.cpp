/*
 * Checks what the game reports about play, in two halves. The fixture tests drive the TJ singleton
 * and look at the calls that reach an installed recording bridge and at the exact log lines; the
 * level number comes from a source function that TJ asks. The remaining tests use the desktop
 * bridge directly, reading back the file it appends to and checking its answers when there is no
 * publisher. Bridge and level source are static state, so they are set after a reset and before
 * the first report.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "content/ContentTestSupport.h"
#include "content/TJ.h"
#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "platform/StaticState.h"

using namespace korvix;
using platform::PublisherBridge;
using platform::StatAttributes;

namespace {

// Keeps every call it gets, as text.
struct RecordingBridge : platform::DesktopPublisherBridge {
  // Borrowed from the fixture, which must outlive the bridge. Recording there lets tests read the
  // calls after handing the bridge over to Install.
  std::vector<std::string>* calls;
  explicit RecordingBridge(std::vector<std::string>* c) : DesktopPublisherBridge("/nonexistent-dir-for-tests"), calls(c) {}
  void ReportLevelStart(int level) override { calls->push_back("start " + std::to_string(level)); }
  void ReportLevelFinish(int level, const std::string& info) override {
    calls->push_back("finish " + std::to_string(level) + " '" + info + "'");
  }
  void ReportLevelFail(int level, const std::string& info) override {
    calls->push_back("fail " + std::to_string(level) + " '" + info + "'");
  }
  void ReportEvent(const std::string& name, const StatAttributes& attrs) override {
    std::string s = "event " + name;
    // Attributes are written in the order they are iterated. The tests expect tips before
    // extraTime, so that order is the sender's and not alphabetical.
    for (auto& [k, v] : attrs) s += " " + k + "=" + v;
    calls->push_back(s);
  }
};

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the bridge and the level source are put in place, since a later reset would
    // clear static state again.
    platform::StaticState::ResetAll();
    PublisherBridge::Install(std::make_unique<RecordingBridge>(&calls));
    // Captures the fixture and reads level at the time of the call, so a test can move to another
    // level by assigning the field.
    TJ::inst().SetLevelSource([this] { return level; });
    platform::Log::StartCapture();
  }
  void TearDown() override {
    platform::Log::StopCapture();
    platform::StaticState::ResetAll();
  }
  // Compares whole lines, so extra text around an expected message counts as a miss.
  bool Logged(const std::string& line) {
    for (auto& l : platform::Log::Captured())
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> calls;
  int level = 7;
};

}  // namespace

TEST_F(StatisticsTest, ALevelWonAfterTwoHints) {
  TJ& tj = TJ::inst();
  tj.SetExtraTime(4);  // left over from an earlier level
  tj.StartLevel();
  tj.AddTips();
  tj.AddTips();
  tj.FinishLevel();
  EXPECT_EQ(calls, (std::vector<std::string>{"start 7", "finish 7 ''", "event self_inGame tips=2 extraTime=0 noBombs=0"}));
  EXPECT_TRUE(Logged("开始游戏：7"));
  EXPECT_TRUE(Logged("胜利结算：7"));
  EXPECT_TRUE(Logged("tips:2"));
  EXPECT_TRUE(Logged("extraTime:0"));
  EXPECT_TRUE(Logged("noBombs:0"));

  // The next level starts from zero.
  level = 8;
  // Two tips are still counted from level 7; the start of a level is what clears them, not the
  // finish.
  tj.StartLevel();
  EXPECT_EQ(tj.GetTips(), 0);
  EXPECT_EQ(calls.back(), "start 8");
}

TEST_F(StatisticsTest, ReportsWithoutALevelStartCarryTheSameCounters) {
  TJ& tj = TJ::inst();
  tj.AddNobombs();
  tj.AddExtraTime(2);
  tj.failLevel();
  tj.FinishLevel();
  // A fail and a finish each send two calls, the level report followed by the counters. The second
  // counter event equals the first, so reporting a result does not clear the counters.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "fail 7 ''");
  EXPECT_EQ(calls[1], "event self_inGame tips=0 extraTime=2 noBombs=1");
  EXPECT_EQ(calls[3], calls[1]);
  EXPECT_TRUE(Logged("失败结算：7"));
}

TEST_F(StatisticsTest, PurchaseAndShellEvents) {
  TJ& tj = TJ::inst();
  tj.self_life(3);
  tj.self_tip(5);
  tj.self_coin(200);
  tj.app_loading_show();
  tj.app_home_show();
  EXPECT_EQ(calls, (std::vector<std::string>{"event self_life buyLife=3", "event self_tip buyTip=5",
                                             "event self_coin buyCoin=200", "event app_loading_show",
                                             "event app_home_show"}));
  EXPECT_TRUE(Logged("self_life:3"));
  EXPECT_TRUE(Logged("buyTip:5"));
  EXPECT_TRUE(Logged("buyCoin:200"));
}

TEST_F(StatisticsTest, CountersNeverGoBelowZeroAndAnUnwiredLevelIsZero) {
  TJ& tj = TJ::inst();
  tj.SetTips(-3);
  EXPECT_EQ(tj.GetTips(), 0);
  // Drops the wired level source as well. From here on the instance is fetched again instead of
  // going through tj, which was obtained before the reset.
  TJ::Reset();
  TJ::inst().StartLevel();
  EXPECT_EQ(calls.back(), "start 0");
  TJ::inst().FinishLevel();
  EXPECT_EQ(calls.back(), "event self_inGame tips=0 extraTime=0 noBombs=0");
  int warnings = 0;
  for (auto& l : platform::Log::Captured()) warnings += l.find("no level source wired") != std::string::npos;
  // Both the start and the finish need a level number, but the missing source is reported once and
  // 0 is used.
  EXPECT_EQ(warnings, 1);
}

TEST(DesktopPublisherBridge, AppendsOneJsonLinePerReport) {
  content_test::TempDir dir;
  platform::DesktopPublisherBridge bridge(dir.str());
  bridge.ReportLevelStart(3);
  bridge.ReportLevelFinish(3, "");
  bridge.ReportLevelFail(4, "x");
  bridge.ReportEvent("self_inGame", {{"tips", "2"}, {"extraTime", "0"}});
  bridge.ReportEvent("odd", {{"text", std::string("\xff\xfe", 2)}});  // not UTF-8: still written
  // The bridge is still alive here, so each report must have reached the file by the time its call
  // returned.
  std::ifstream in(dir / "statistics.jsonl");
  std::vector<nlohmann::json> lines;
  // A malformed line makes parse throw, which fails the test, so this loop also checks that each
  // line is complete JSON.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["event"], "level_start");
  EXPECT_EQ(lines[0]["level"], 3);
  EXPECT_EQ(lines[1]["event"], "level_finish");
  EXPECT_EQ(lines[2]["info"], "x");
  EXPECT_EQ(lines[3]["name"], "self_inGame");
  EXPECT_EQ(lines[3]["attributes"]["tips"], "2");
  EXPECT_EQ(lines[4]["name"], "odd");
}

TEST(DesktopPublisherBridge, AnswersSoundlyWithoutAPublisher) {
  testing_support::TestApp t;
  platform::Log::StartCapture();
  // A folder cannot be created under /proc, so appending statistics fails here whatever rights the
  // test has.
  platform::DesktopPublisherBridge bridge("/proc/no-such-folder");
  EXPECT_FALSE(bridge.IsAdReady("fast_mfzs"));
  int calls = 0;
  // Starts as true so that the false checked below can only have come from the callback, which has
  // to run inside OpenAd.
  bool completed = true;
  bridge.OpenAd("fast_mfzs", [&](bool ok) {
    ++calls;
    completed = ok;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(completed);
  bridge.OpenAd("banner", {});  // no callback: nothing to call
  bridge.OpenBanner();
  bridge.CloseBanner();
  bridge.OpenCrossPromotion({0, 0, 100, 50});
  bridge.CloseCrossPromotion();
  EXPECT_EQ(bridge.ChannelName(), "desktop");
  EXPECT_FALSE(bridge.HasExitDialog());
  bridge.OpenPrivacyPolicy();
  bridge.OpenUserAgreement();
  bridge.OpenMoreGames();
  // Statistics that cannot be written are logged once and the game goes on.
  bridge.ReportLevelStart(1);
  bridge.ReportLevelStart(2);
  int warned = 0;
  // StopCapture hands back the captured lines. Two reports failed, but just one warning may appear
  // among them.
  for (auto& l : platform::Log::StopCapture()) warned += l.find("cannot append statistics") != std::string::npos;
  EXPECT_EQ(warned, 1);
  bridge.ExitApplication();
  // Exiting is a request that the app records; the process keeps running, which is what lets this
  // line check it.
  EXPECT_TRUE(t.app->QuitRequested());
}

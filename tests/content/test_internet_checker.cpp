#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/CommandLine.h"
#include "content/ContentTestSupport.h"
#include "content/InternetChecker.h"
#include "content/Localization.h"
#include "content/TestHttpServer.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"

using korvix::InternetChecker;
using content_test::HttpAnswer;
using content_test::PumpUntil;
using content_test::TestHttpServer;
using testing_support::TestApp;

namespace {

int CountLines(const std::string& needle) {
  int n = 0;
  for (const auto& l : platform::Log::Captured()) n += l.find(needle) != std::string::npos;
  return n;
}

// A checker with a banner 100 units high at the top of a plain object tree, probing `url`.
// Steps of 0.05 s: one probe cycle (5 s) is 100 frames.
class InternetCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StaticState::ResetAll();
    platform::Log::StartCapture();
    InternetChecker::SetProbeTimeouts(0.3, 0.3);
  }
  void TearDown() override {
    t.world().Destroy(root);
    t.Frames(1);
    platform::Log::StopCapture();
    platform::StaticState::ResetAll();
  }

  InternetChecker* Make(const std::string& url) {
    EXPECT_TRUE(InternetChecker::SetProbeAddress(url));
    root = t.world().CreateObject("Root");
    root->SetActive(false);
    panel = t.world().CreateObject("Banner", root);
    auto* rt = panel->AddComponent<platform::RectTransform>();
    rt->SetLayout({0.5f, 1}, {0.5f, 1}, {0, -20}, {800, 100});
    text = panel->AddComponent<platform::Text>();
    button = t.world().CreateObject("AdBtn", root)->AddComponent<platform::Button>();
    auto* c = t.world().CreateObject("Checker", root)->AddComponent<InternetChecker>();
    c->checkConnectionPanel = platform::MakeHandle(panel);
    c->checkConnectionPanelText = platform::MakeHandle(text);
    root->SetActive(true);
    return c;
  }
  // Frames until the checker has finished `n` probes in all.
  bool ProbesDone(InternetChecker* c, int n) {
    return PumpUntil(t, [&] { return c->ProbesFinished() >= n; });
  }

  TestApp t{0.05};
  platform::GameObject* root = nullptr;
  platform::GameObject* panel = nullptr;
  platform::Text* text = nullptr;
  platform::Button* button = nullptr;
};

// What one probe makes of each kind of answer, and that nothing waits on it meanwhile.
TEST_F(InternetCheckerTest, EachKindOfAnswerGivesTheFlag) {
  struct Case {
    const char* name;
    HttpAnswer answer;
    bool refuse;  // nothing listens on the port
    bool available;
  };
  const Case cases[] = {
      {"answers 200", {200, "", false, "", -1}, false, true},
      {"answers 204", {204, "", false, "", -1}, false, true},
      {"answers 503", {503, "", false, "", -1}, false, false},
      {"answers 404", {404, "", false, "", -1}, false, false},
      {"hangs", {200, "", true, "", -1}, false, false},
      {"refuses", {}, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestHttpServer server([&](const std::string& method, const std::string&) {
      EXPECT_EQ(method, "HEAD");
      return k.answer;
    });
    const std::string url = k.refuse ? "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/ping"
                                     : server.Origin() + "/ping";
    InternetChecker* c = Make(url);
    EXPECT_TRUE(InternetChecker::InternetAvailable()) << "nothing known before the first answer";
    EXPECT_TRUE(c->FirstCheck());
    // No frame waits for the network, not even one the request hangs under.
    double slowest = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (c->ProbesFinished() < 1) {
      const auto a = std::chrono::steady_clock::now();
      t.app->Step();
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    }
    EXPECT_LT(slowest, 0.1);
    EXPECT_FALSE(c->FirstCheck());
    EXPECT_EQ(InternetChecker::InternetAvailable(), k.available);
    EXPECT_EQ(button->IsInteractable(), true) << "an unregistered button is never locked";
    t.world().Destroy(root);
    t.Frames(1);
    root = nullptr;
    platform::StaticState::ResetAll();
    InternetChecker::SetProbeTimeouts(0.3, 0.3);
  }
  root = t.world().CreateObject("Empty");
}

TEST_F(InternetCheckerTest, AHangingNetworkNeverPilesUpRequests) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "", true}; });
  InternetChecker::SetProbeTimeouts(0.4, 0.4);
  InternetChecker* c = Make(server.Origin() + "/");
  // Over many frames the app's clock runs far ahead of the request's time-out: still one
  // request at a time, the next only after the last one gave up and the cycle's wait.
  for (int i = 0; i < 400; ++i) {
    t.app->Step();
    ASSERT_LE(c->ProbesStarted() - c->ProbesFinished(), 1);
    ASSERT_LE(server.RequestCount(), c->ProbesStarted());
  }
  EXPECT_TRUE(ProbesDone(c, 2));
  EXPECT_LE(server.RequestCount(), c->ProbesFinished() + 1);
  EXPECT_FALSE(InternetChecker::InternetAvailable());
}

TEST_F(InternetCheckerTest, LostNetworkLocksAtOnceAndTheBannerFollowsAtMostEveryTwentySeconds) {
  std::atomic<bool> up{true};
  TestHttpServer server([&](const std::string&, const std::string&) { return HttpAnswer{up ? 200 : 503, ""}; });
  InternetChecker* c = Make(server.Origin() + "/");
  InternetChecker::RegisterButton(button);
  ASSERT_TRUE(ProbesDone(c, 1));
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_FALSE(c->PanelShown());

  up = false;
  ASSERT_TRUE(ProbesDone(c, 2));
  EXPECT_FALSE(button->IsInteractable()) << "locked by the first failing probe";
  EXPECT_TRUE(button->interactable) << "the screen's own flag is left alone";
  EXPECT_FALSE(c->PanelShown()) << "the banner waits for the cycle's 5 seconds";
  const double lostAt = t.app->RealTime();
  ASSERT_TRUE(PumpUntil(t, [&] { return c->PanelShown(); }));
  EXPECT_NEAR(t.app->RealTime() - lostAt, InternetChecker::kProbeCycleSecs, 0.2);
  EXPECT_EQ(text->text, korvix::localization::LocalizationManager::GetLoca(InternetChecker::kWarningKey));

  // It slides down to its place, stays, goes back up and hides: 5 seconds in all.
  auto* rt = panel->GetComponent<platform::RectTransform>();
  EXPECT_EQ(c->HidePos().y, c->DefPos().y + 200);
  t.Seconds(1.0);
  EXPECT_NEAR(rt->anchoredPosition().y, c->DefPos().y, 0.01);
  t.Seconds(4.2);
  EXPECT_FALSE(c->PanelShown());
  EXPECT_NEAR(rt->anchoredPosition().y, c->HidePos().y, 0.01);

  // Offline for a minute: shown again only after 20 seconds each time.
  std::vector<double> shownAt{lostAt + InternetChecker::kProbeCycleSecs};
  bool was = false;
  const double end = t.app->RealTime() + 60;
  while (t.app->RealTime() < end) {
    t.app->Step();
    std::this_thread::sleep_for(std::chrono::microseconds(500));  // the requests take real time
    if (c->PanelShown() && !was) shownAt.push_back(t.app->RealTime());
    was = c->PanelShown();
  }
  ASSERT_GE(shownAt.size(), 3u);
  for (size_t i = 1; i < shownAt.size(); ++i)
    EXPECT_GE(shownAt[i] - shownAt[i - 1], InternetChecker::kPanelGuardSecs - 0.01) << i;

  // Back: unlocked by the first probe that answers.
  up = true;
  const int before = c->ProbesFinished();
  ASSERT_TRUE(ProbesDone(c, before + 1));
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_EQ(CountLines("[InternetChecker] no network"), 1) << "logged when it goes, not every cycle";
  EXPECT_EQ(CountLines("[InternetChecker] the network is back"), 1);
}

TEST_F(InternetCheckerTest, AFlappingNetworkChangesTheButtonsAtMostOncePerCycle) {
  // Every request gets the other answer from the last one: the worst a flapping network does.
  std::atomic<int> n{0};
  TestHttpServer server([&](const std::string&, const std::string&) { return HttpAnswer{n++ % 2 ? 503 : 200, ""}; });
  InternetChecker* c = Make(server.Origin() + "/");
  InternetChecker::RegisterButton(button);
  std::vector<double> changes;
  bool live = button->IsInteractable();
  ASSERT_TRUE(PumpUntil(t, [&] {
    if (button->IsInteractable() != live) {
      live = button->IsInteractable();
      changes.push_back(t.app->RealTime());
    }
    return c->ProbesFinished() >= 6;
  }));
  EXPECT_GE(changes.size(), 4u) << "it does follow the network";
  for (size_t i = 1; i < changes.size(); ++i)
    EXPECT_GE(changes[i] - changes[i - 1], InternetChecker::kProbeCycleSecs - 0.01) << i;
}

TEST_F(InternetCheckerTest, WithoutAnAddressTheCheckIsOffAndSaysSoOnce) {
  InternetChecker* c = Make("");
  InternetChecker::RegisterButton(button);
  t.Seconds(12);
  EXPECT_EQ(c->ProbesStarted(), 0);
  EXPECT_TRUE(InternetChecker::InternetAvailable());
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_FALSE(c->PanelShown());
  // A second checker (a scene built again) does not repeat the line.
  t.world().CreateObject("Second", root)->AddComponent<InternetChecker>();
  t.Frames(3);
  EXPECT_EQ(CountLines("the check is off"), 1);
}

TEST_F(InternetCheckerTest, RegisteringFollowsTheFlagAndUnregisteringReleases) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{503, ""}; });
  InternetChecker* c = Make(server.Origin() + "/");
  ASSERT_TRUE(ProbesDone(c, 1));
  ASSERT_FALSE(InternetChecker::InternetAvailable());

  // Buttons: locked when registered offline, once however often registered, released by
  // unregistering; the screen's own flag stays the screen's.
  InternetChecker::RegisterButton(button);
  InternetChecker::RegisterButton(button);
  EXPECT_EQ(c->RegisteredButtons(), 1u);
  EXPECT_FALSE(button->IsInteractable());
  button->interactable = false;  // the screen locks it while an advert runs ...
  button->interactable = true;   // ... and unlocks it: still offline, still locked
  EXPECT_FALSE(button->IsInteractable());
  InternetChecker::UnregisterButton(button);
  EXPECT_EQ(c->RegisteredButtons(), 0u);
  EXPECT_TRUE(button->IsInteractable());

  // Booster buttons: one balanced lock while offline.
  auto* booster = t.world().CreateObject("Hint", root)->AddComponent<korvix::BoosterHintBtn>();
  InternetChecker::RegisterBoosterButton(booster);
  InternetChecker::RegisterBoosterButton(booster);
  EXPECT_EQ(booster->LockCounter(), 1);
  InternetChecker::UnregisterBoosterButton(booster);
  InternetChecker::UnregisterBoosterButton(booster);
  EXPECT_EQ(booster->LockCounter(), 0);

  // A button destroyed while registered is forgotten; the checker going releases the rest.
  InternetChecker::RegisterBoosterButton(booster);
  InternetChecker::RegisterButton(button);
  auto* other = t.world().CreateObject("Other", root)->AddComponent<platform::Button>();
  InternetChecker::RegisterButton(other);
  t.world().Destroy(other->gameObject());
  t.Frames(1);
  InternetChecker::RegisterButton(button);
  EXPECT_EQ(c->RegisteredButtons(), 1u);
  t.world().Destroy(c->gameObject());
  t.Frames(1);
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_EQ(booster->LockCounter(), 0);
  EXPECT_TRUE(InternetChecker::InternetAvailable());
}

TEST_F(InternetCheckerTest, APressOfflineShowsTheBannerDespiteTheGuardButNotTwice) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{503, ""}; });
  InternetChecker* c = Make(server.Origin() + "/");
  auto* helper = button->gameObject()->AddComponent<korvix::NoInternetBtnHelper>();
  platform::PointerEventData e;
  helper->OnPointerDown(e);
  EXPECT_FALSE(c->PanelShown()) << "online as far as anyone knows";
  ASSERT_TRUE(PumpUntil(t, [&] { return c->PanelShown(); }));  // the periodic banner
  text->SetText("");
  helper->OnPointerDown(e);
  EXPECT_EQ(text->text, "") << "a banner on screen is left as it is";
  t.Seconds(5.5);
  ASSERT_FALSE(c->PanelShown());
  helper->OnPointerDown(e);
  EXPECT_TRUE(c->PanelShown()) << "within the 20 seconds, a press still shows it";
  InternetChecker::ShowWarningPanel("x");
  EXPECT_NE(text->text, "x");
}

TEST(ProbeAddress, SettingsRefuseUnsafeAddresses) {
  platform::StaticState::ResetAll();
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://www.example.com/", true},   {"https://probe.example.org:8443/generate_204", true},
      {"http://127.0.0.1:8080/ping", true}, {"http://localhost/", true},
      {"http://example.com/", false},       {"ftp://example.com/", false},
      {"example.com", false},               {"file:///etc/passwd", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.url);
    EXPECT_EQ(InternetChecker::NormalizeProbeAddress(k.url).has_value(), k.ok);
    auto parsed = seekwell::ParseCommandLine({"--probe-url", k.url}, "");
    EXPECT_EQ(parsed.ok, k.ok) << parsed.error;
    if (k.ok) {
      EXPECT_EQ(parsed.options.probeUrl.value_or(""), k.url);
    }
  }
  // A refused address leaves the setting as it was; "" turns the check off.
  ASSERT_TRUE(InternetChecker::SetProbeAddress("https://a.example/"));
  EXPECT_FALSE(InternetChecker::SetProbeAddress("http://b.example/"));
  EXPECT_EQ(InternetChecker::ProbeAddress(), "https://a.example/");
  EXPECT_TRUE(InternetChecker::SetProbeAddress(""));
  EXPECT_EQ(InternetChecker::ProbeAddress(), "");
  // The environment gives the address when nothing is set.
  platform::StaticState::ResetAll();
  setenv(InternetChecker::kProbeUrlEnv, "https://env.example/", 1);
  EXPECT_EQ(InternetChecker::ProbeAddress(), "https://env.example/");
  unsetenv(InternetChecker::kProbeUrlEnv);
  platform::StaticState::ResetAll();
}

}  // namespace

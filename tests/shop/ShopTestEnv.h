#pragma once
// A fresh game run for the shop tests: a headless App, services over a temporary save folder
// with a manual UTC clock, the game state store brought up on the shipped data (so it has a
// level record and really saves), and every shop, advert and shell singleton reset before and
// after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestApp.h"
#include "content/TJ.h"
#include "core/ConfigsLoader.h"
#include "core/GlobalGameData.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/PublisherBridge.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/TempDir.h"
#include "shop/AdsManager.h"
#include "shop/DesktopAdverts.h"
#include "shop/NivraAdManager.h"
#include "shop/NivraUIManager.h"
#include "shop/PurchaseItems.h"
#include "shop/ShopManager.h"

namespace shop_test {

// 2030-06-01 12:00:00 UTC.
constexpr platform::Ticks kStart = platform::kUnixEpochTicks + 1906632000LL * platform::kTicksPerSecond;
constexpr platform::Ticks kHour = 3600LL * platform::kTicksPerSecond;

inline void ResetAll() {
  platform::StaticState::ResetAll();
}

// A publisher bridge that records what it is asked and answers adverts as told.
class FakeBridge : public platform::PublisherBridge {
 public:
  enum class Answer { AtOnce, Never, Twice, Later };
  bool ready = true;
  bool completed = true;  // what an answer says
  Answer answer = Answer::AtOnce;
  bool allowInLevel = true;
  bool exitDialog = false;
  std::string channel = "desktop";

  std::vector<std::string> calls;
  std::vector<std::pair<std::string, platform::StatAttributes>> events;
  std::function<void(bool)> pending;  // Answer::Later: the held callback

  bool IsAdReady(const std::string& n) override {
    calls.push_back("ready " + n);
    return ready;
  }
  bool CanOpenAdInLevel(const std::string& n, int level) override {
    calls.push_back("allowed " + n + " " + std::to_string(level));
    return allowInLevel;
  }
  void OpenAd(const std::string& n, std::function<void(bool)> done) override {
    calls.push_back("open " + n + (done ? " with callback" : ""));
    if (!done) return;
    switch (answer) {
      case Answer::AtOnce: done(completed); break;
      case Answer::Twice:
        done(completed);
        done(!completed);
        break;
      case Answer::Later: pending = std::move(done); break;
      case Answer::Never: break;
    }
  }
  void CloseAd(const std::string& n) override { calls.push_back("close " + n); }
  void OpenNativeAd(const std::string& n, platform::Rect) override { calls.push_back("native " + n); }
  void OpenNativeAdWhenReady(const std::string& n, platform::Rect) override { calls.push_back("native-when-ready " + n); }
  void ReportLevelStart(int) override {}
  void ReportLevelFinish(int, const std::string&) override {}
  void ReportLevelFail(int, const std::string&) override {}
  void ReportEvent(const std::string& name, const platform::StatAttributes& a) override { events.emplace_back(name, a); }
  std::string ChannelName() override { return channel; }
  void OpenPrivacyPolicy() override { calls.push_back("privacy"); }
  void OpenUserAgreement() override { calls.push_back("agreement"); }
  void OpenMoreGames() override { calls.push_back("more-games"); }
  bool HasExitDialog() override { return exitDialog; }
  void OpenExitDialog() override { calls.push_back("exit-dialog"); }
  void ExitApplication() override {
    calls.push_back("exit");
    if (auto* app = platform::App::Get()) app->Quit(0);
  }

  bool Called(const std::string& c) const {
    for (auto& x : calls)
      if (x == c) return true;
    return false;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (auto& x : calls)
      if (x.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

class Run {
 public:
  // initStore: bring up the game state store on the shipped data (level record, catalogue).
  explicit Run(bool initStore = true, platform::Ticks now = kStart, std::string saveDir = "") {
    ResetAll();
    if (saveDir.empty()) saveDir = tmp.path();
    mSaveDir = saveDir;
    app = std::make_unique<testing_support::TestApp>();
    auto c = std::make_unique<platform::ManualClock>(now);
    clock = c.get();
    platform::ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.saveDir = saveDir;
    cfg.seed = 7;
    cfg.fixedSeed = true;
    services = std::make_unique<platform::Services>(cfg, std::move(c));
    korvix::PurchaseItemsConfig::RegisterLoader();
    if (initStore) {
      bool done = false;
      korvix::GlobalGameData::Init([&done] { done = true; });
      for (int i = 0; i < 60 && !done; ++i) app->Frames(1);
      EXPECT_TRUE(done) << "the game state store did not come up";
    }
  }
  ~Run() {
    ResetAll();
    services.reset();
    app.reset();
  }

  // Installs a recording bridge and returns it.
  FakeBridge& InstallFakeBridge() {
    auto b = std::make_unique<FakeBridge>();
    FakeBridge* raw = b.get();
    platform::PublisherBridge::Install(std::move(b));
    return *raw;
  }
  // Installs the desktop advert bridge around a recording bridge.
  korvix::shell::DesktopAdsBridge& InstallDesktop(korvix::shell::DesktopAdsMode mode, FakeBridge** inner = nullptr) {
    auto in = std::make_unique<FakeBridge>();
    if (inner) *inner = in.get();
    auto b = std::make_unique<korvix::shell::DesktopAdsBridge>(mode, std::move(in));
    auto* raw = b.get();
    platform::PublisherBridge::Install(std::move(b));
    return *raw;
  }

  platform::Prefs& prefs() { return services->prefs(); }
  // What a fresh start of the game would read from the save folder.
  int32_t OnDiskInt(const std::string& key, int32_t def = -1) {
    platform::Prefs fresh(mSaveDir);
    return fresh.GetInt(key, def);
  }
  std::string OnDiskString(const std::string& key, const std::string& def = "") {
    platform::Prefs fresh(mSaveDir);
    return fresh.GetString(key, def);
  }
  void Frames(int n) { app->Frames(n); }
  void Seconds(double s) { app->Seconds(s); }

  testing_support::TempDir tmp;
  std::unique_ptr<testing_support::TestApp> app;
  platform::ManualClock* clock = nullptr;
  std::unique_ptr<platform::Services> services;

 private:
  std::string mSaveDir;
};

}  // namespace shop_test

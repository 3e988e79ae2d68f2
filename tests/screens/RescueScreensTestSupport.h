#pragma once
// The failure-and-rescue screens in a headless screen frame: the shipped data (texts and the
// catalogue), preferences in memory, a level record so that the store saves, the desktop
// advert bridge whose card waits for the test to finish or close it, and every singleton the
// screens touch reset before and after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestApp.h"
#include "content/Localization.h"
#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/Clock.h"
#include "platform/PublisherBridge.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "screens/RescueScreens.h"
#include "shop/AdsManager.h"
#include "shop/DesktopAdverts.h"
#include "shop/NivraAdManager.h"
#include "shop/PurchaseItems.h"
#include "shop/ShopManager.h"
#include "util/BrixTools.h"

namespace rescue_test {

// 2030-06-01 12:00:00 UTC.
constexpr platform::Ticks kStart = platform::kUnixEpochTicks + 1906632000LL * platform::kTicksPerSecond;

inline void ResetScreensAndShop() {
  platform::StaticState::ResetAll();
}

struct RescueWorld {
  std::unique_ptr<testing_support::TestApp> t;
  std::unique_ptr<platform::Services> services;
  platform::ManualClock* clock = nullptr;
  std::unique_ptr<korvix::ui::UiArt> art;
  korvix::ui::ScreenFrame frame;
  korvix::ui::RescueScreens s;
  korvix::shell::DesktopAdsBridge* bridge = nullptr;
  std::shared_ptr<korvix::LevelDiff> diff;

  // An existing app (a level fixture's) or a fresh one.
  explicit RescueWorld(platform::App* existing = nullptr) {
    ResetScreensAndShop();
    if (!existing) t = std::make_unique<testing_support::TestApp>(1.0 / 60.0, 1280, 720);
    if (!platform::Services::Get()) {
      platform::ServicesConfig cfg;
      cfg.dataDir = SEEKWELL_DATA_DIR;
      cfg.seed = 3;
      cfg.fixedSeed = true;
      auto c = std::make_unique<platform::ManualClock>(kStart);
      clock = c.get();
      services = std::make_unique<platform::Services>(cfg, std::move(c));
    }
    auto b = std::make_unique<korvix::shell::DesktopAdsBridge>(korvix::shell::DesktopAdsMode::Normal);
    b->SetCardSeconds(0);  // the card waits for Finish or Close
    bridge = b.get();
    platform::PublisherBridge::Install(std::move(b));
    korvix::ads::AdsManager::ResultTimeoutSecs = 5;
    diff = std::make_shared<korvix::LevelDiff>();
    diff->lvl = 7;
    diff->mode = "standart";
    korvix::GlobalGameData::SetLevel(7);
    korvix::GlobalGameData::SetLevelDifficulty(diff);
    korvix::GlobalGameData::LifeCountMax = 5;
    korvix::GlobalGameData::SetLifeCount(5);
    korvix::GlobalGameData::RewardTimeStandartMode = 30;
    korvix::GlobalGameData::RewardTimeBombMode = 45;
    korvix::GlobalGameData::RewardHintStandartMode = 1;
    korvix::GlobalGameData::RewardHintBombMode = 2;
    platform::App& a = existing ? *existing : *t->app;
    art = std::make_unique<korvix::ui::UiArt>(a.renderer(), std::string("{\"sprites\":{}}"), std::string());
    frame = korvix::ui::BuildScreenFrame(a, *art);
    s = korvix::ui::BuildRescueScreens(*art, frame);
    mApp = &a;
    Frames(1);
  }
  ~RescueWorld() {
    if (t) t.reset();
    ResetScreensAndShop();
  }
  platform::App& app() { return *mApp; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) mApp->Step();
  }
  void Seconds(double secs) { Frames(static_cast<int>(secs * 60 + 0.5)); }
  // Long enough for any show or hide animation to end.
  void Settle() { Seconds(1.0); }
  static korvix::shell::DesktopAdCard* Card() { return korvix::shell::DesktopAdCard::Current(); }
  platform::Prefs& prefs() { return platform::Services::Get()->prefs(); }

 private:
  platform::App* mApp = nullptr;
};

inline bool Shown(const platform::Component* c) { return c && c->gameObject()->ActiveInHierarchy(); }
inline bool Shown(const platform::GameObject* o) { return o && o->ActiveInHierarchy(); }
inline bool Live(const platform::Handle<platform::Button>& b) {
  return b && b->gameObject()->ActiveInHierarchy() && b->interactable;
}

}  // namespace rescue_test

// The network check in the game a player runs: the probe pointing at an address where nothing
// answers locks the advert buttons of the offers and of the lives and hints shop, slides the
// banner in, and lets the buttons go again once the offers close.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/MainSceneTestSupport.h"
#include "content/InternetChecker.h"
#include "content/TestHttpServer.h"
#include "screens/AddTimeScreen.h"
#include "screens/FreeCoinsScreen.h"
#include "screens/LifeRefillScreen.h"
#include "screens/UIManager.h"
#include "shop/DesktopAdverts.h"

using korvix::InternetChecker;
namespace ui = korvix::ui;

namespace {

// Steps with a short real pause, so that a probe's request (real time) keeps up with the
// game's fixed steps.
bool PumpUntil(mainscene_test::GameRun& g, const std::function<bool()>& pred, int maxFrames = 3000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    g.app->Step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return pred();
}

TEST(ConnectivityGame, ADeadProbeAddressLocksTheAdvertButtonsAndShowsTheBanner) {
  mainscene_test::GameRun g;
  // Set before the first frame, when the checker starts probing.
  InternetChecker::SetProbeAddress("http://127.0.0.1:" + std::to_string(content_test::TestHttpServer::UnusedPort()) + "/");
  korvix::shell::InstallDesktopAdverts(korvix::shell::DesktopAdsMode::Normal);
  ASSERT_NE(g.info.internet, nullptr);
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  ASSERT_TRUE(PumpUntil(g, [&] { return g.info.internet->ProbesFinished() >= 1; }));
  EXPECT_FALSE(InternetChecker::InternetAvailable());
  ASSERT_TRUE(PumpUntil(g, [&] { return g.info.internet->PanelShown(); }));

  // The time-out offer: its advert button is locked for as long as it shows.
  auto* m = ui::UIManager::instance();
  ASSERT_NE(m, nullptr);
  auto* addTime = dynamic_cast<ui::AddTimeScreen*>(m->addTimeScreenUI.Get());
  ASSERT_NE(addTime, nullptr);
  ui::UIManager::AddTimeScreenShow([](ui::AddTimeScreenBtnTypes) {});
  g.Frames(20);
  ASSERT_TRUE(addTime->adBtn);
  EXPECT_TRUE(addTime->adBtn->IsLockedBy(InternetChecker::kLockName));
  EXPECT_FALSE(addTime->adBtn->IsInteractable());
  EXPECT_TRUE(addTime->closeBtn->IsInteractable()) << "giving up needs no network";
  ui::UIManager::AddTimeScreenHide(nullptr);
  g.Frames(30);
  EXPECT_FALSE(addTime->adBtn->IsLocked()) << "released when the offer goes";

  // The lives and hints shop: the packs' advert buttons lock, buying with coins stays live.
  ui::UIManager::LifeRefillScreenShow(ui::LifeRefillScreenPanelTypes::Hints, nullptr, nullptr, false);
  g.Frames(20);
  auto* refill = dynamic_cast<ui::LifeRefillScreen*>(m->lifeRefillScreenUI.Get());
  ASSERT_NE(refill, nullptr);
  int adButtons = 0;
  for (auto& e : refill->elements) {
    if (!e) continue;
    if (e->adBtn) {
      ++adButtons;
      EXPECT_TRUE(e->adBtn->IsLockedBy(InternetChecker::kLockName));
    }
    if (e->buyBtn) {
      EXPECT_FALSE(e->buyBtn->IsLocked());
    }
  }
  EXPECT_GT(adButtons, 0);
}

}  // namespace

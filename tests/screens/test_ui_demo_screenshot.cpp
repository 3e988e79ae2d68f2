// What a person sees of the screen framework (--demo-ui) in a real window at two aspect
// classes: the curtain covers the sides, the panels sit in the corners, the window is drawn from
// the nine-slice art without seams, and the popup dims the screen below it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/OffscreenWindow.h"
#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/RectTransform.h"
#include "demos/UiDemo.h"
#include "util/BrixTools.h"

using namespace platform;

namespace {

struct Px {
  int r, g, b;
};

struct DemoWindow {
  std::unique_ptr<Services> services;
  sdl::SdlBackend* backend = nullptr;
  std::unique_ptr<App> app;
  korvix::ui::UiDemoInfo info;
  int w, h;

  DemoWindow(int width, int height) : w(width), h(height) {
    platform::StaticState::ResetAll();
    ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.seed = 7;
    cfg.fixedSeed = true;
    // 2030-06-01 12:00:00 UTC, standing still: the lives countdown shows the same digits every run.
    services = std::make_unique<Services>(
        cfg, std::make_unique<ManualClock>(kUnixEpochTicks + 1906632000LL * kTicksPerSecond));
    // Half the frames of a real run: the software renderer is slow at full size.
    sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(w, h, 1.0 / 30.0);
    auto b = std::make_unique<sdl::SdlBackend>(o);
    backend = b.get();
    app = std::make_unique<App>(std::move(b));
    info = korvix::ui::BuildUiDemo(*app);
  }
  ~DemoWindow() {
    app.reset();
    platform::StaticState::ResetAll();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  Px At(sdl::Pixels& p, float x, float yUp) {
    const uint32_t v = p.At(static_cast<int>(x), static_cast<int>(static_cast<float>(h) - yUp));
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255)};
  }
  Rect ScreenRect(korvix::ui::BaseScreen* s) { return s->windowRt->ScreenRect(); }
  float Scale() { return info.frame.canvas->ScaleFactor(); }
};

bool Parchment(Px c) { return c.r >= 225 && c.g >= 205 && c.b >= 160 && c.r >= c.b; }
bool Velvet(Px c) { return c.r > 3 * c.g && 2 * c.r > 3 * c.b && c.r > 30; }

class UiDemoScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

TEST_P(UiDemoScreenshot, CurtainPanelsScreenAndPopupAsAPlayerSeesThem) {
  const auto [width, height] = GetParam();
  DemoWindow d(width, height);
  d.Frames(40);  // the screen has opened; the popup comes later
  sdl::Pixels p = d.backend->ReadPixels(true);
  ASSERT_EQ(p.width, width);

  // The curtain is closed over the whole width: velvet at both edges and beside the window.
  for (float x : {4.f, static_cast<float>(width) - 5.f})
    EXPECT_TRUE(Velvet(d.At(p, x, height * 0.5f))) << "x " << x;

  // The sample window: parchment inside, with no seam where the nine slices meet.
  const Rect win = d.ScreenRect(d.info.screen);
  ASSERT_GT(win.w, 400);
  EXPECT_LT(win.x, width * 0.5f);
  EXPECT_GT(win.xMax(), width * 0.5f);
  const float border = 56 * d.Scale();
  int seams = 0;
  for (float dx : {-1.f, 0.f, 1.f}) {
    // (below the close button on the top-right corner)
    for (float y = win.y + border + 4; y < win.yMax() - 130 * d.Scale(); y += 3) {
      for (float x : {win.x + border + dx, win.xMax() - border + dx})
        if (!Parchment(d.At(p, x, y))) ++seams;
    }
    // (the top one: the buttons' shadows lie along the bottom one)
    for (float x = win.x + border + 4; x < win.x + border + 120; x += 3)
      if (!Parchment(d.At(p, x, win.yMax() - border + dx))) ++seams;
  }
  EXPECT_EQ(seams, 0) << "a nine-slice boundary shows a line";

  // The panels sit in the top corners, inside the window: the lives plate top-left, the coins
  // plate top-right, their icons drawn (a red heart, a gold coin).
  auto* lives = d.info.frame.lives->gameObject()->GetComponent<RectTransform>();
  auto* coins = d.info.frame.coins->gameObject()->GetComponent<RectTransform>();
  const Rect lr = lives->ScreenRect(), cr = coins->ScreenRect();
  EXPECT_GE(lr.x, 0);
  EXPECT_LE(lr.yMax(), height + 1.f);
  EXPECT_LE(cr.xMax(), width + 1.f);
  EXPECT_LT(lr.xMax(), cr.x) << "the panels do not overlap";
  const Px heart = d.At(p, lr.x + 40 * d.Scale(), lr.y + lr.h * 0.5f);
  EXPECT_GT(heart.r, 150);
  EXPECT_LT(heart.g, 120);
  const Px coin = d.At(p, cr.x + 36 * d.Scale(), cr.y + cr.h * 0.5f - 20 * d.Scale());
  EXPECT_GT(coin.r, 180);
  EXPECT_GT(coin.g, 120);
  EXPECT_LT(coin.b, 110);
  // The window is below the panels.
  EXPECT_LT(win.yMax(), lr.y + 30 * d.Scale());

  // The popup opens over the screen and dims it.
  const Px before = d.At(p, win.x + border + 10, win.yMax() - border - 10);
  d.Frames(60);
  ASSERT_TRUE(d.info.popup->IsShown());
  sdl::Pixels q = d.backend->ReadPixels(true);
  const Rect pop = d.ScreenRect(d.info.popup);
  EXPECT_TRUE(Parchment(d.At(q, pop.x + pop.w * 0.5f, pop.y + border + 4)));
  const Px after = d.At(q, win.x + border + 10, win.yMax() - border - 10);
  EXPECT_LT(after.r, before.r / 2) << "the screen below the popup is dimmed";
  EXPECT_TRUE(d.info.screen->IsShown()) << "a screen stays open under a popup";
}

INSTANTIATE_TEST_SUITE_P(AspectClasses, UiDemoScreenshot,
                         ::testing::Values(std::make_pair(1280, 960), std::make_pair(2340, 1080)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

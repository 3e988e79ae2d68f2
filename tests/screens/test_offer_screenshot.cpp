// What a person sees of the rescue screens (add time, bomb, life lose, life refill) in a real
// window at the narrowest and the widest aspect class: the window lies wholly on screen,
// every button and text lies inside it, no two buttons overlap, every text is a real text
// (no bare localisation key), and the buttons and the parchment are drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "platform/OffscreenWindow.h"
#include "RescueScreensTestSupport.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/RectTransform.h"
#include "demos/RescueDemo.h"
#include "LargeTextSupport.h"

using namespace platform;

namespace {

struct Px {
  int r, g, b;
};

struct ShotWindow {
  std::unique_ptr<Services> services;
  sdl::SdlBackend* backend = nullptr;
  std::unique_ptr<App> app;
  korvix::ui::RescueDemoInfo info;
  int w, h;

  ShotWindow(const std::string& screen, int width, int height) : w(width), h(height) {
    rescue_test::ResetScreensAndShop();
    ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.seed = 7;
    cfg.fixedSeed = true;
    services = std::make_unique<Services>(cfg, std::make_unique<ManualClock>(rescue_test::kStart));
    // The software renderer is slow at full size: half the frames of a real run.
    sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(w, h, 1.0 / 30.0);
    auto b = std::make_unique<sdl::SdlBackend>(o);
    backend = b.get();
    app = std::make_unique<App>(std::move(b));
    // The desktop adverts, ready: the offers show their advert buttons.
    platform::PublisherBridge::Install(
        std::make_unique<korvix::shell::DesktopAdsBridge>(korvix::shell::DesktopAdsMode::Normal));
    info = korvix::ui::BuildRescueDemo(*app, screen);
  }
  ~ShotWindow() {
    app.reset();
    rescue_test::ResetScreensAndShop();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  Px At(sdl::Pixels& p, float x, float yUp) {
    const uint32_t v = p.At(static_cast<int>(x), static_cast<int>(static_cast<float>(h) - yUp));
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255)};
  }
};

bool Parchment(Px c) { return c.r >= 225 && c.g >= 205 && c.b >= 160 && c.r >= c.b; }
bool Inside(const Rect& inner, const Rect& outer, float slack = 1) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax() <= outer.xMax() + slack &&
         inner.yMax() <= outer.yMax() + slack;
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() - 1 && b.x < a.xMax() - 1 && a.y < b.yMax() - 1 && b.y < a.yMax() - 1;
}

korvix::ui::BaseScreen* ScreenOf(const korvix::ui::RescueDemoInfo& info, const std::string& name) {
  if (name == "addtime") return info.screens.addTime;
  if (name == "bomb") return info.screens.bomb;
  if (name == "lifelose") return info.screens.lifeLose;
  return info.screens.lifeRefill;
}

using Param = std::tuple<std::string, std::pair<int, int>>;
class RescueScreenshot : public ::testing::TestWithParam<Param> {};

}  // namespace

TEST_P(RescueScreenshot, WindowButtonsAndTextsAsAPlayerSeesThem) {
  const auto& [name, size] = GetParam();
  ShotWindow d(name, size.first, size.second);
  d.Frames(45);  // the store is up and the screen has opened
  korvix::ui::BaseScreen* s = ScreenOf(d.info, name);
  ASSERT_TRUE(s->IsShown());
  ASSERT_FALSE(s->IsTransitioning());
  d.backend->SaveScreenshot(std::string(SEEKWELL_DATA_DIR) + "/../rescue_" + name + "_" + std::to_string(d.w) + ".png");
  sdl::Pixels p = d.backend->ReadPixels(true);
  ASSERT_EQ(p.width, d.w);

  const Rect screen{0, 0, static_cast<float>(d.w), static_cast<float>(d.h)};
  const Rect win = s->windowRt->ScreenRect();
  EXPECT_TRUE(Inside(win, screen)) << "the window is cut off";
  EXPECT_GT(win.w, d.w * 0.3f);

  std::vector<Rect> buttons;
  for (auto* b : s->windowRt->gameObject()->GetComponentsInChildren<Button>()) {
    if (!b->gameObject()->ActiveInHierarchy()) continue;
    const Rect r = b->gameObject()->GetComponent<RectTransform>()->ScreenRect();
    // Round close buttons sit on the window's corner, half outside it: on screen is enough.
    const bool corner = b->gameObject()->Name() == "CloseBtn" && r.w == r.h;
    EXPECT_TRUE(corner ? Inside(r, screen) : Inside(r, win)) << b->gameObject()->Name() << " outside the window";
    // Drawn: the middle of a button is not parchment.
    EXPECT_FALSE(Parchment(d.At(p, r.x + r.w * 0.5f, r.y + r.h * 0.25f))) << b->gameObject()->Name();
    for (const Rect& o : buttons) EXPECT_FALSE(Overlap(r, o)) << b->gameObject()->Name() << " overlaps a button";
    buttons.push_back(r);
  }
  EXPECT_GE(buttons.size(), 2u);

  int texts = 0;
  for (auto* t : s->windowRt->gameObject()->GetComponentsInChildren<Text>()) {
    if (!t->gameObject()->ActiveInHierarchy() || t->text.empty()) continue;
    ++texts;
    EXPECT_EQ(t->text.rfind("key_", 0), std::string::npos) << "a bare key: " << t->text;
    EXPECT_TRUE(Inside(t->gameObject()->GetComponent<RectTransform>()->ScreenRect(), screen)) << t->text;
  }
  EXPECT_GE(texts, 3);
  // Large text lays out inside the same rooms.
  large_text_test::ExpectLargeTextFits(s->windowRt->gameObject(), name);
  // Parchment just inside the frame's lower-left corner.
  const float inset = 60 * d.info.frame.canvas->ScaleFactor();
  EXPECT_TRUE(Parchment(d.At(p, win.x + inset, win.y + inset)));
}

INSTANTIATE_TEST_SUITE_P(
    AspectClasses, RescueScreenshot,
    ::testing::Combine(::testing::Values("addtime", "bomb", "lifelose", "refill-lives"),
                       ::testing::Values(std::make_pair(1280, 960), std::make_pair(2340, 1080))),
    [](const auto& info) {
      std::string n = std::get<0>(info.param);
      for (char& c : n)
        if (c == '-') c = '_';
      return n + "_" + std::to_string(std::get<1>(info.param).first);
    });

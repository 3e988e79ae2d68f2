#pragma once
// The whole game in a test: scene "main" built as the game builds it, on the shipped data, with
// a fixed seed and a clock standing still, driven through taps on its buttons and items. A run
// is headless unless it is given a window size (then an offscreen SDL window with the software
// renderer, for screenshots).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/OffscreenWindow.h"
#include "TestApp.h"
#include "app/MainController.h"
#include "app/MainScene.h"
#include "content/Localization.h"
#include "content/TJ.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/HOGamePlayController.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/SceneFeedback.h"
#include "screens/BaseScreen.h"
#include "screens/FinishReward.h"
#include "screens/FinishScreen.h"
#include "screens/StartPauseScreen.h"
#include "shop/AdsManager.h"
#include "tutorial/GuideUI.h"
#include "tutorial/TutorialGameUI.h"
#include "util/BrixTools.h"

namespace mainscene_test {

// 2030-06-01 12:00:00 UTC.
constexpr platform::Ticks kNow = platform::kUnixEpochTicks + 1906632000LL * platform::kTicksPerSecond;

inline void ResetGame() {
  platform::StaticState::ResetAll();
}

struct GameRun {
  std::unique_ptr<platform::Services> services;
  platform::sdl::SdlBackend* window = nullptr;
  std::unique_ptr<platform::App> app;
  korvix::MainSceneInfo info;

  // saveDir "" keeps the preferences in memory; width > 0 opens an offscreen window.
  // dataDir "" is the shipped data. loadThreads: threads decoding the level's pictures.
  explicit GameRun(const std::string& saveDir = "", int width = 0, int height = 0, const std::string& dataDir = "",
                   int loadThreads = -1, uint64_t seed = 7) {
    ResetGame();
    platform::ServicesConfig cfg;
    cfg.dataDir = dataDir.empty() ? std::string(SEEKWELL_DATA_DIR) : dataDir;
    cfg.saveDir = saveDir;
    cfg.seed = seed;
    cfg.fixedSeed = true;
    cfg.loadThreads = loadThreads;
    services = std::make_unique<platform::Services>(cfg, std::make_unique<platform::ManualClock>(kNow));
    if (width > 0) {
      platform::sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(width, height, 1.0 / 30.0);
      o.drawOnRead = true;  // many frames between pictures: only the pictures read are drawn
      auto b = std::make_unique<platform::sdl::SdlBackend>(o);
      window = b.get();
      app = std::make_unique<platform::App>(std::move(b));
    } else {
      app = std::make_unique<platform::App>(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0, 1280, 720));
    }
    info = korvix::BuildMainScene(*app);
  }
  ~GameRun() {
    app.reset();
    ResetGame();
    services.reset();
  }
  platform::Prefs& prefs() { return services->prefs(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  bool Until(const std::function<bool()>& pred, int maxFrames = 900) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      app->Step();
    }
    return pred();
  }
  void Tap(platform::Vec2 at) {
    app->input().PushDown(3, at);
    app->Step();
    app->input().PushUp(3, at);
    app->Step();
  }
  void TapButton(const platform::Button* b) {
    ASSERT_NE(b, nullptr);
    auto* rt = b->gameObject()->GetComponent<platform::RectTransform>();
    ASSERT_NE(rt, nullptr);
    Tap(rt->ScreenRect().Center());
  }
  // The first level's guidance, as a player meets it: the zoom and pan panels pass by, a touch
  // closes the look panel (about 7 s in). True once the get panel points at the watering can.
  bool PassFirstLevelLookPanel() {
    auto* guide = info.guide;
    if (!guide || !guide->lookPanel) return false;
    if (!Until([&] { return guide->Shown() == guide->lookPanel.Get(); }, 30 * 12)) return false;
    Tap({40, 300});
    return guide->Shown() == guide->getPanel.Get();
  }
  using State = korvix::MainController::FlowState;
  State FlowState() const { return info.controller->State(); }
  bool StartScreenLive() const {
    return korvix::ui::StartPauseScreen::IsShowing() && info.startPause->ButtonsLive();
  }

  // A screen point where a press reaches a wanted item.
  std::optional<platform::Vec2> ItemPoint() {
    auto* mgr = info.level->HogManager();
    auto* es = platform::EventSystem::Current(app->world());
    if (!mgr || !es) return std::nullopt;
    for (auto& h : mgr->ActiveItemsInSearch()) {
      auto* it = h.Get();
      if (!it || it->IsFounded || it->IsClosed() || !it->IsSearchEnabled()) continue;
      auto* col = it->gameObject()->GetComponent<platform::PolygonCollider2D>();
      if (!col) continue;
      const platform::Rect r = col->Bounds();
      for (int gy = 1; gy < 6; ++gy)
        for (int gx = 1; gx < 6; ++gx) {
          const platform::Vec2 w{r.x + r.w * gx / 6.f, r.y + r.h * gy / 6.f};
          if (!col->OverlapPoint(w)) continue;
          const auto s3 = info.camera->WorldToScreenPoint({w.x, w.y, 0});
          const platform::Vec2 s{s3.x, s3.y};
          if (es->Raycast(s).object == it->gameObject()) return s;
        }
    }
    return std::nullopt;
  }

  // A one-finger drag, as a player pans the picture.
  void Drag(platform::Vec2 from, platform::Vec2 to, int steps = 8) {
    app->input().PushDown(4, from);
    app->Step();
    for (int i = 1; i <= steps; ++i) {
      app->input().PushMove(4, from + (to - from) * (static_cast<float>(i) / steps));
      app->Step();
    }
    app->input().PushUp(4, to);
    app->Step();
  }

  // A lesson that holds the level is passed as a player passes it: with the tap it asks for
  // (the hint button, the continue button) once it asks. True when no lesson runs any more.
  bool PassLesson(int maxFrames = 900) {
    auto* ui = info.tutorial.ui;
    if (!ui) return true;
    for (int i = 0; i < maxFrames && ui->Running() != korvix::TutorialGameUI::Lesson::None; ++i) {
      platform::Button* b = ui->AwaitedButton();
      if (b && b->IsInteractable()) TapButton(b);
      else app->Step();
    }
    return ui->Running() == korvix::TutorialGameUI::Lesson::None;
  }

  // Finds every wanted item by tapping it, until the finish screen is up. Where the picture
  // is wider than the window's shape, the view shows a band of it: with no wanted item in
  // sight the picture is panned up or down, as a player would, sweeping to either side of
  // where the view started (two pans one way, four back, two again) so both ends show.
  bool WinLevel(int maxTaps = 200) {
    int unseen = 0;
    for (int i = 0; i < maxTaps; ++i) {
      if (korvix::ui::FinishScreen::IsActive()) return true;
      if (!PassLesson()) return false;
      if (auto p = ItemPoint()) {
        Tap(*p);
        unseen = 0;
        continue;
      }
      Frames(3);
      if (++unseen % 4 == 0) {
        const platform::Rect v = info.camera->PixelRect();
        const platform::Vec2 c = v.Center();
        const int step = (unseen / 4 - 1) % 8;
        const float dy = v.h * 0.3f * (step < 2 || step >= 6 ? 1.f : -1.f);
        Drag({c.x, c.y - dy * 0.5f}, {c.x, c.y + dy * 0.5f});
      }
    }
    return Until([] { return korvix::ui::FinishScreen::IsActive(); }, 600);
  }
};

}  // namespace mainscene_test

// What a player sees of the start, pause, finish and loading screens and of the options and
// help popups, in an offscreen window (software renderer, fixed seed and clock) at 4:3 and at
// 19.5:9: every text fits its box, the menu window stays clear of the title and the corner
// panels, and the finish screen's and popups' rows and buttons sit inside their window. The pictures are written to the test temp folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainScene.h"
#include "../app/MainSceneTestSupport.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "screens/CurrencyPanels.h"
#include "screens/LoadingScreens.h"
#include "screens/UIManager.h"
#include "LargeTextSupport.h"

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::ui::FinishScreen;
using korvix::ui::StartPauseScreen;
using mainscene_test::GameRun;
using platform::Rect;

namespace {

const platform::GameObject* Deep(const platform::GameObject* o, const std::string& name) {
  if (o->Name() == name) return o;
  for (const auto& c : o->Children())
    if (const auto* f = Deep(c.get(), name)) return f;
  return nullptr;
}

Rect ScreenRectOf(const platform::GameObject* o) { return o->GetComponent<platform::RectTransform>()->ScreenRect(); }

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// Every text shown under `root` fits the box it is laid out in (nothing is cut off), and lies
// inside the window.
void ExpectTextsFit(const platform::GameObject* root, int w, int h) {
  int shown = 0;
  for (const platform::Text* t : root->GetComponentsInChildren<platform::Text>()) {
    if (!t->gameObject()->ActiveInHierarchy() || t->text.empty()) continue;
    ++shown;
    const auto* rt = t->gameObject()->GetComponent<platform::RectTransform>();
    const platform::Vec2 block = t->TextBlockSize();
    const Rect r = rt->rect();
    EXPECT_LE(block.x, r.w + 2) << t->gameObject()->Name() << " \"" << t->text << "\" is cut off at the sides";
    EXPECT_LE(block.y, r.h + 2) << t->gameObject()->Name() << " \"" << t->text << "\" is cut off at the top or bottom";
    const Rect s = rt->ScreenRect();
    EXPECT_GE(s.x, -1) << t->gameObject()->Name();
    EXPECT_LE(s.xMax(), w + 1) << t->gameObject()->Name();
    EXPECT_GE(s.y, -1) << t->gameObject()->Name();
    EXPECT_LE(s.yMax(), h + 1) << t->gameObject()->Name();
  }
  EXPECT_GT(shown, 0);
}

// The corner panels do not cover `r`.
void ExpectClearOfPanels(const Rect& r, const char* what) {
  for (auto* panel : {static_cast<korvix::ui::CounterPanel*>(korvix::ui::UIManager::GetCoinsPanel()),
                      static_cast<korvix::ui::CounterPanel*>(korvix::ui::UIManager::GetLifePanel())}) {
    if (!panel || !panel->gameObject()->ActiveInHierarchy()) continue;
    EXPECT_FALSE(Overlap(ScreenRectOf(panel->gameObject()), r)) << what << " under a corner panel";
  }
}

std::string Shot(GameRun& g, const std::string& name) {
  const std::string path = ::testing::TempDir() + "seekwell_" + name + ".png";
  EXPECT_TRUE(g.window->SaveScreenshot(path)) << path;
  return path;
}

class MenuScreenshots : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

TEST_P(MenuScreenshots, StartPauseFinishAndLoadingAsAPlayerSeesThem) {
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  GameRun g("", w, h);

  // Start screen.
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  // The splash has faded out and gone.
  ASSERT_TRUE(g.Until([&] { return korvix::ui::GamePrestartScreen::Instance() == nullptr; }));
  g.Frames(20);
  platform::GameObject* sp = g.info.startPause->gameObject();
  ExpectTextsFit(sp, w, h);
  const Rect window = ScreenRectOf(Deep(sp, "Window"));
  const Rect title = ScreenRectOf(Deep(sp, "GameTitle"));
  EXPECT_FALSE(Overlap(window, title)) << "the title sits above the window";
  ExpectClearOfPanels(title, "the game title");
  ExpectClearOfPanels(window, "the menu window");
  Shot(g, "start_" + size);

  // The options and help popups over the start screen: their texts fit, every button and line
  // lies inside the window, the window inside the screen and clear of the corner panels.
  struct Popup {
    platform::Button* button;
    korvix::ui::BaseScreen* screen;
    const char* name;
  };
  for (const Popup p : {Popup{g.info.startPause->optionsBtn.Get(), korvix::ui::UIManager::GetOptionsScreen(), "options"},
                        Popup{g.info.startPause->helpBtn.Get(), korvix::ui::UIManager::GetHelpScreen(), "help"}}) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.screen, nullptr);
    g.TapButton(p.button);
    ASSERT_TRUE(g.Until([&] { return p.screen->IsShown() && !p.screen->IsTransitioning(); }));
    g.Frames(3);
    ExpectTextsFit(p.screen->gameObject(), w, h);
    const Rect pw = p.screen->windowRt->ScreenRect();
    EXPECT_GE(pw.x, 0);
    EXPECT_LE(pw.xMax(), w);
    EXPECT_GE(pw.y, 0);
    EXPECT_LE(pw.yMax(), h);
    ExpectClearOfPanels(pw, p.name);
    const platform::GameObject* body = Deep(p.screen->gameObject(), "Body");
    for (const auto& part : body->Children()) {
      if (!part->ActiveInHierarchy()) continue;
      const Rect r = ScreenRectOf(part.get());
      EXPECT_TRUE(r.x >= pw.x && r.xMax() <= pw.xMax() && r.y >= pw.y && r.yMax() <= pw.yMax()) << part->Name();
      for (const auto& other : body->Children())
        if (other.get() < part.get() && other->ActiveInHierarchy()) {
          EXPECT_FALSE(Overlap(r, ScreenRectOf(other.get()))) << part->Name() << " over " << other->Name();
        }
    }
    Shot(g, std::string(p.name) + "_" + size);
    g.app->input().PushKey(platform::Key::Back);
    ASSERT_TRUE(g.Until([&] { return !p.screen->IsShown() && g.StartScreenLive(); }))
        << "shown " << p.screen->IsShown() << " live " << g.StartScreenLive() << " start showing "
        << korvix::ui::StartPauseScreen::IsShowing();
  }

  // Pause screen over the level.
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() == HOGamePlayController::LevelState::Playing; }));
  g.Frames(20);
  // The first level's guide holds the touches until its look panel is closed.
  ASSERT_TRUE(g.PassFirstLevelLookPanel());
  g.TapButton(g.info.pauseBtn);
  ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }));
  g.Frames(3);
  ExpectTextsFit(sp, w, h);
  const Rect restart = ScreenRectOf(g.info.startPause->restartBtn->gameObject());
  const Rect cont = ScreenRectOf(g.info.startPause->startContinueBtn->gameObject());
  EXPECT_FALSE(Overlap(restart, cont)) << "continue and restart are apart";
  Shot(g, "pause_" + size);

  // Finish screen of the level won, once both ways out are offered.
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return !StartPauseScreen::IsShowing() && g.info.level->State() == HOGamePlayController::LevelState::Playing; }));
  ASSERT_TRUE(g.WinLevel());
  FinishScreen* f = g.info.finish;
  ASSERT_TRUE(g.Until([&] { return f->closeBtn && f->closeBtn->interactable; }, 400));
  g.Frames(3);
  ExpectTextsFit(f->gameObject(), w, h);
  large_text_test::ExpectLargeTextFits(f->gameObject(), "finish " + size);
  const Rect fw = f->windowRt->ScreenRect();
  for (const char* part : {"StarsRow", "TimerRow", "CloseBtn", "Descr"}) {
    const Rect r = ScreenRectOf(Deep(f->gameObject(), part));
    EXPECT_GE(r.x, fw.x) << part;
    EXPECT_LE(r.xMax(), fw.xMax()) << part;
    EXPECT_GE(r.y, fw.y) << part;
    EXPECT_LE(r.yMax(), fw.yMax()) << part;
  }
  EXPECT_FALSE(Overlap(ScreenRectOf(Deep(f->gameObject(), "StarsRow")), ScreenRectOf(Deep(f->gameObject(), "TimerRow"))));
  ExpectClearOfPanels(fw, "the finish window");
  EXPECT_EQ(f->timerCountText->text, FinishScreen::FormatTimeLeft(GlobalGameData::Timer()));
  Shot(g, "finish_" + size);

  // The loading screen, as it shows over the closed curtain while a level is prepared. On the
  // way the won level is unloaded: nothing is drawn with a texture it released.
  platform::Log::StartCapture();
  g.TapButton(f->closeBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }, 900));
  g.Frames(10);
  EXPECT_FALSE(platform::Log::CapturedContains("draw with unknown texture")) << "a picture of the unloaded scene is drawn";
  platform::Log::StopCapture();
  sp->SetActive(false);
  g.info.links->PreloaderShow(0.f, -1.f);
  g.Frames(25);
  ASSERT_TRUE(g.info.preloader->IndicatorShown());
  ExpectTextsFit(g.info.preloader->gameObject(), w, h);
  Shot(g, "loading_" + size);
}

INSTANTIATE_TEST_SUITE_P(AspectClasses, MenuScreenshots,
                         ::testing::Values(std::make_pair(1280, 960), std::make_pair(2340, 1080)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST(FinishScreenText, TimeLeftShowsMinutesAndTwoDigitSecondsAndHoursFromAnHourOn) {
  struct Case {
    int secs;
    const char* shown;
  };
  for (const Case c : {Case{75, "1:15"}, Case{5, "0:05"}, Case{0, "0:00"}, Case{600, "10:00"}, Case{3661, "1:01:01"}, Case{3600, "1:00:00"},
                       Case{-3, "0:00"}})
    EXPECT_EQ(FinishScreen::FormatTimeLeft(c.secs), c.shown) << c.secs;
}

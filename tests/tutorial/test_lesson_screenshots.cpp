// The hint, silhouette and bomb lessons as a player meets them, in an offscreen window
// (software renderer, fixed seed and clock) at the two ends of the screen shapes the game
// knows, 4:3 and 19.5:9: the spotlight darkens the screen except round its target, the arrow
// points at the target from close by, the bubble and the continue button lie wholly on
// screen and off the target, the bubble's text fits. The pictures go to the test temp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "../app/MainSceneTestSupport.h"
#include "platform/ui/Text.h"
#include "rules/BoosterHintBtn.h"
#include "scene/ItemsContainer.h"
#include "tutorial/TutorWidgets.h"
#include "tutorial/TutorialGameUI.h"
#include "../screens/LargeTextSupport.h"

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::TutorialGameUI;
using mainscene_test::GameRun;
using platform::Rect;
using platform::Vec2;

namespace {

struct LessonCase {
  const char* name;
  int level;
  TutorialGameUI::Lesson lesson;
  TutorialGameUI::Step waitsFor;
};

const LessonCase kLessons[] = {
    {"hint", 2, TutorialGameUI::Lesson::Hint, TutorialGameUI::Step::WaitsForHintTap},
    {"silhouette", 5, TutorialGameUI::Lesson::Silhouette, TutorialGameUI::Step::WaitsForContinue},
    {"bomb", 8, TutorialGameUI::Lesson::Bomb, TutorialGameUI::Step::WaitsForContinue},
};

Rect ScreenRectOf(const platform::GameObject* o) {
  auto* rt = o ? o->GetComponent<platform::RectTransform>() : nullptr;
  return rt ? rt->ScreenRect() : Rect{};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
         inner.yMax() <= outer.yMax() + 0.5f;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// Mean brightness (0..255) of a square of pixels around a screen point (y up).
float Brightness(const platform::sdl::Pixels& px, Vec2 at, int half = 6) {
  const int cx = static_cast<int>(at.x), cy = px.height - static_cast<int>(at.y);
  float sum = 0;
  int n = 0;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x) {
      if (x < 0 || y < 0 || x >= px.width || y >= px.height) continue;
      const uint32_t c = px.At(x, y);
      sum += static_cast<float>((c >> 24 & 0xff) + (c >> 16 & 0xff) + (c >> 8 & 0xff)) / 3.f;
      ++n;
    }
  return n ? sum / static_cast<float>(n) : 0.f;
}

// The slots of the panel that hold this level's items.
Rect FilledSlots(const korvix::ui::ItemsContainer& panel) {
  Rect box;
  bool any = false;
  for (size_t i = 0; auto* slot = panel.Slot(i); ++i) {
    if (!slot->HoldsItem()) continue;
    const Rect r = ScreenRectOf(slot->gameObject());
    if (!any) box = r;
    const float x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
    box = {x0, y0, std::max(box.xMax(), r.xMax()) - x0, std::max(box.yMax(), r.yMax()) - y0};
    any = true;
  }
  return box;
}

class LessonShots : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

TEST_P(LessonShots, SpotlightArrowBubbleAndButtonSitRight) {
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  for (const LessonCase& c : kLessons) {
    SCOPED_TRACE(std::string(c.name) + " " + size);
    GameRun g("", w, h);
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
    GlobalGameData::DebugSetNewLevel(c.level);
    g.TapButton(g.info.startPause->startContinueBtn.Get());
    TutorialGameUI* ui = g.info.tutorial.ui;
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(g.Until([&] { return ui->CurrentStep() == c.waitsFor; }, 600));
    ASSERT_EQ(ui->Running(), c.lesson);
    g.Frames(20);  // the arrow bobs, the button has popped in
    const auto during = g.window->ReadPixels(true);
    EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_lesson_" + c.name + "_" + size + ".png"));
    // The lesson's bubble and button keep their words inside with large text.
    large_text_test::ExpectLargeTextFits(ui->gameObject(), c.name);

    const Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
    Rect target;
    if (c.lesson == TutorialGameUI::Lesson::Hint) target = ScreenRectOf(g.info.rig.hintBtn->gameObject());
    else if (c.lesson == TutorialGameUI::Lesson::Silhouette) target = FilledSlots(*g.info.rig.panel);
    else target = ScreenRectOf(g.info.rig.panel->TutorActionGetBombCell());
    ASSERT_GT(target.w, 0);

    // The spotlight's window lies on the target.
    auto* focus = ui->focusControl.Get();
    ASSERT_TRUE(focus && focus->gameObject()->ActiveInHierarchy());
    const Vec2 hole = focus->WindowCentrePixels();
    const float radius = focus->WindowRadiusPixels();
    const Vec2 tc = target.Center();
    EXPECT_LT((hole - tc).Length(), std::max(radius, 1.f)) << "the window is on its target";
    EXPECT_GT(radius, std::min(target.w, target.h) * 0.4f) << "the window shows the target";

    // The arrow, the bubble and the button lie on screen; the bubble and the button off the
    // target (the silhouette bubble sits above the whole panel).
    const Rect arrowImg = ScreenRectOf(ui->arrow->imgRt->gameObject());
    const Rect bubble = ScreenRectOf(ui->infoText->gameObject());
    EXPECT_TRUE(Inside(arrowImg, screen));
    EXPECT_TRUE(Inside(bubble, screen));
    EXPECT_FALSE(Overlap(bubble, target)) << "the bubble hides its target";
    if (c.waitsFor == TutorialGameUI::Step::WaitsForContinue) {
      const Rect cont = ScreenRectOf(ui->continueBtn->gameObject());
      EXPECT_TRUE(Inside(cont, screen));
      EXPECT_FALSE(Overlap(cont, target));
    }
    // The arrow's picture is close to its target: its nearest corner within a third of the
    // screen's height.
    const Vec2 ac = arrowImg.Center();
    const float dx = std::max({target.x - ac.x, 0.f, ac.x - target.xMax()});
    const float dy = std::max({target.y - ac.y, 0.f, ac.y - target.yMax()});
    EXPECT_LT(std::hypot(dx, dy), h / 3.f) << "the arrow points from close by";
    // The text fits its bubble at a readable size.
    const auto* text = ui->infoText->mInfoText.Get();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text.empty());
    EXPECT_GE(text->ResolvedFontSize(), text->minSize);
    const Vec2 block = text->TextBlockSize();
    const Vec2 room = text->gameObject()->GetComponent<platform::RectTransform>()->Size();
    EXPECT_LE(block.x, room.x + 1);
    EXPECT_LE(block.y, room.y + 1);

    // The player's tap ends the lesson; the same screen without the spotlight is brighter far
    // from the target and about as bright on it.
    g.TapButton(ui->AwaitedButton());
    ASSERT_TRUE(g.Until([&] { return ui->Running() == TutorialGameUI::Lesson::None; }, 120));
    g.Frames(2);
    const auto after = g.window->ReadPixels(true);
    // A point of the picture well away from the window and off every widget.
    std::optional<Vec2> far;
    for (float fy : {0.75f, 0.55f, 0.35f})
      for (float fx : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        const Vec2 p{w * fx, h * fy};
        if (far || (p - hole).Length() < radius * 2) continue;
        bool onWidget = false;
        for (const Rect& r : {arrowImg, bubble, ScreenRectOf(ui->continueBtn->gameObject())})
          onWidget = onWidget || r.Contains(p);
        if (!onWidget) far = p;
      }
    ASSERT_TRUE(far);
    EXPECT_LT(Brightness(during, *far), Brightness(after, *far) * 0.6f) << "darkened away from the target";
    EXPECT_GT(Brightness(during, hole), Brightness(after, hole) * 0.8f) << "the window stays lit";
  }
}

INSTANTIATE_TEST_SUITE_P(AspectClasses, LessonShots,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1560, 720)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

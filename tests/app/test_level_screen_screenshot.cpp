// The level screen as a player meets it on the first level, in an offscreen window (software
// renderer, fixed seed and clock) at 16:9, 4:3 and 19.5:9: the picture fills the view from the
// first frame through the first-level camera nudges (no band of the camera's background at any
// edge), the buttons are drawn from the UI art, the labels show what they should, and a spent
// hint puts a visible marker on its item. The pictures go to the test temp folder.
#include <gtest/gtest.h>

#include <string>

#include "../app/MainSceneTestSupport.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rules/BoosterHintBtn.h"
#include "rules/ComboScoreManager.h"
#include "rules/HintMarker.h"
#include "rules/TimerText.h"

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using mainscene_test::GameRun;

namespace {

const platform::GameObject* Deep(const platform::GameObject* o, const std::string& name) {
  if (o->Name() == name) return o;
  for (const auto& c : o->Children())
    if (const auto* f = Deep(c.get(), name)) return f;
  return nullptr;
}

// Share of the pixels along one edge of the camera's view (rows top to bottom in `px`) that
// show the camera's own background colour: a letterbox band makes it 1.
float BackgroundShareOfEdge(const platform::sdl::Pixels& px, const platform::Rect& view, char edge) {
  const int x0 = static_cast<int>(view.x) + 1, x1 = static_cast<int>(view.xMax()) - 2;
  const int yTop = px.height - static_cast<int>(view.yMax()) + 1, yBottom = px.height - static_cast<int>(view.y) - 2;
  int total = 0, like = 0;
  auto test = [&](int x, int y) {
    const uint32_t c = px.At(x, y);
    const int r = static_cast<int>(c >> 24 & 0xff), g = static_cast<int>(c >> 16 & 0xff), b = static_cast<int>(c >> 8 & 0xff);
    ++total;
    // The game camera clears to (0.1, 0.08, 0.07).
    if (std::abs(r - 26) <= 3 && std::abs(g - 20) <= 3 && std::abs(b - 18) <= 3) ++like;
  };
  if (edge == 'l' || edge == 'r')
    for (int y = yTop; y <= yBottom; y += 2) test(edge == 'l' ? x0 : x1, y);
  else
    for (int x = x0; x <= x1; x += 2) test(x, edge == 't' ? yTop : yBottom);
  return total ? static_cast<float>(like) / total : 0.f;
}

class LevelScreenShots : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

TEST_P(LevelScreenShots, FirstLevelFillsTheViewWithArtButtonsAndAVisibleHint) {
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  GameRun g("", w, h);
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() == HOGamePlayController::LevelState::Playing; }));
  const auto& rig = g.info.rig;

  // Through the first-level guidance (zoom in and out, pan right and back: about 6 s), every
  // edge of the view shows the picture.
  for (int frame = 0; frame < 30 * 7; frame += 15) {
    g.Frames(15);
    // Then the look panel dims the whole screen: the camera's part is over.
    if (g.info.guide->Shown() == g.info.guide->lookPanel.Get()) break;
    const auto px = g.window->ReadPixels(true);
    const platform::Rect view = g.info.camera->PixelRect();
    for (char edge : {'l', 'r', 't', 'b'})
      EXPECT_LT(BackgroundShareOfEdge(px, view, edge), 0.3f) << size << " edge " << edge << " at frame " << frame;
  }
  // A touch closes the guide's look panel; its get panel then lets taps through.
  ASSERT_TRUE(g.PassFirstLevelLookPanel()) << size;
  const std::string path = ::testing::TempDir() + "seekwell_level1_" + size + ".png";
  EXPECT_TRUE(g.window->SaveScreenshot(path)) << path;

  // The buttons are the art's round buttons with their icons, not flat boxes with text marks.
  auto spriteOf = [](const platform::GameObject* o) -> platform::SpritePtr {
    auto* img = o ? o->GetComponent<platform::Image>() : nullptr;
    return img ? img->sprite : nullptr;
  };
  const platform::GameObject* pause = rig.pauseBtn->gameObject();
  const platform::GameObject* hint = rig.hintBtn->gameObject();
  EXPECT_TRUE(spriteOf(pause)) << "pause button";
  EXPECT_TRUE(spriteOf(Deep(pause, "Icon"))) << "pause icon";
  EXPECT_TRUE(spriteOf(hint)) << "hint button";
  EXPECT_TRUE(spriteOf(Deep(hint, "Icon"))) << "magnifier";
  const platform::GameObject* counter = Deep(hint, "Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(spriteOf(counter)) << "round count badge";
  EXPECT_TRUE(counter->ActiveSelf());
  EXPECT_FALSE(Deep(hint, "Ads")->ActiveSelf()) << "boosters left: no advert badge";
  EXPECT_TRUE(spriteOf(Deep(Deep(hint, "Ads"), "Video"))) << "advert badge icon";

  // Labels: the stars read 0 from the start, the first level has no time limit (no timer),
  // it is no bomb level (no bomb), and no combo runs yet (no "x1").
  const auto* starsText = rig.stars->gameObject()->GetComponentInChildren<platform::Text>();
  ASSERT_NE(starsText, nullptr);
  EXPECT_EQ(starsText->text, "0");
  EXPECT_TRUE(GlobalGameData::IsInfiniteTimeMode());
  EXPECT_FALSE(rig.timerPanel->ActiveInHierarchy()) << "untimed level";
  EXPECT_FALSE(rig.bombIcon->ActiveInHierarchy());
  EXPECT_FALSE(Deep(rig.combo->gameObject(), "Multiplier")->ActiveSelf()) << "no combo, no x1";
  EXPECT_FALSE(rig.zoomInfo->ActiveSelf()) << "zoom 1: no read-out";

  // A hint: the camera moves, then a ring marks the item, drawn from its own picture.
  const int boosters = GlobalGameData::BoosterHintCount();
  g.TapButton(rig.hintButton);
  ASSERT_TRUE(g.Until([&] { return g.info.level->HintsShown() == 1; }, 60));
  g.Frames(3);
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), boosters - 1);
  auto* marker = rig.hintParticles->GetComponent<korvix::HintMarker>();
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->Showing());
  auto* ring = rig.hintParticles->GetComponent<platform::SpriteRenderer>();
  ASSERT_TRUE(ring->sprite);
  const platform::Rect ringBox = ring->Bounds();
  const auto at = marker->Target()->CenteredWorldPos();
  EXPECT_TRUE(ringBox.Contains({at.x, at.y})) << "the ring sits on the hinted item";
  const auto s3 = g.info.camera->WorldToScreenPoint(at);
  EXPECT_TRUE(g.info.camera->PixelRect().Contains({s3.x, s3.y})) << "the hinted item is in view";
  EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_level1_hint_" + size + ".png"));
}

INSTANTIATE_TEST_SUITE_P(AspectClasses, LevelScreenShots,
                         ::testing::Values(std::make_pair(1920, 1080), std::make_pair(1440, 1080),
                                           std::make_pair(2340, 1080)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

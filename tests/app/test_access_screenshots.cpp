// The accessibility options as a player sees them, in an offscreen window (software renderer,
// fixed seed and clock) at 4:3 and 19.5:9: a silhouette level with the largest tap targets
// (their areas drawn by the hit-area overlay), high-contrast silhouettes and large text, then
// the pause screen, the options and their accessibility page with large text. The pictures go
// to the test temp folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../app/MainSceneTestSupport.h"
#include "../screens/LargeTextSupport.h"
#include "core/AccessSettings.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scene/ItemsContainer.h"
#include "scene/TapTargets.h"
#include "screens/OptionsScreen.h"
#include "screens/UIManager.h"

using korvix::AccessSettings;
using korvix::HOGamePlayController;
using mainscene_test::GameRun;

namespace {

// Pixels of the picture within `tol` of a colour.
int CountColour(const platform::sdl::Pixels& px, platform::Color c, int tol, platform::Rect yUpArea = {}) {
  const int r = static_cast<int>(c.r * 255 + 0.5f), g = static_cast<int>(c.g * 255 + 0.5f),
            b = static_cast<int>(c.b * 255 + 0.5f);
  int x0 = 0, x1 = px.width, y0 = 0, y1 = px.height;
  if (yUpArea.w > 0) {
    x0 = static_cast<int>(yUpArea.x);
    x1 = static_cast<int>(yUpArea.xMax());
    y0 = px.height - static_cast<int>(yUpArea.yMax());
    y1 = px.height - static_cast<int>(yUpArea.y);
  }
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(px.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(px.width, x1); ++x) {
      const uint32_t p = px.At(x, y);
      if (std::abs(static_cast<int>(p >> 24 & 0xff) - r) <= tol && std::abs(static_cast<int>(p >> 16 & 0xff) - g) <= tol &&
          std::abs(static_cast<int>(p >> 8 & 0xff) - b) <= tol)
        ++n;
    }
  return n;
}

// Large text on every screen shown (the whole world: screens, panels and the level).
void ExpectLargeTextFits(GameRun& g, const std::string& where) {
  std::vector<const platform::GameObject*> roots;
  for (const auto& root : g.app->world().Roots()) roots.push_back(root.get());
  large_text_test::ExpectLargeTextFits(roots, where);
}

class AccessShots : public ::testing::TestWithParam<std::pair<int, int>> {};

}  // namespace

TEST_P(AccessShots, LargestTapTargetsHighContrastSilhouettesAndLargeText) {
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  GameRun g("", w, h);
  korvix::GlobalGameData::SetStartLevel(14);  // a silhouette level without a lesson
  AccessSettings::SetTapTargets(2);
  AccessSettings::SetHighContrast(true);
  AccessSettings::SetLargeText(true);
  korvix::HitAreaOverlay::SetShown(true);
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  ExpectLargeTextFits(g, "start screen " + size);
  EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_access_start_" + size + ".png"));
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() == HOGamePlayController::LevelState::Playing; }));
  ASSERT_EQ(korvix::GlobalGameData::Level(), 14);
  ASSERT_EQ(g.info.level->HogManager()->CurModeName(), "silhouette");
  g.Frames(45);
  const auto px = g.window->ReadPixels(true);
  EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_access_level_" + size + ".png"));

  // Every wanted item smaller than the size shows its grown area, and a press inside that
  // area but off the item's outline reaches the item through the game's tap path.
  auto* mgr = g.info.level->HogManager();
  auto* es = platform::EventSystem::Current(g.app->world());
  ASSERT_TRUE(mgr && es);
  int grown = 0, probedItems = 0;
  for (auto& hi : mgr->ActiveItemsInSearch()) {
    auto* it = hi.Get();
    if (!it || it->IsFounded) continue;
    auto* col = it->Collider();
    if (col->Reach().empty()) continue;
    ++grown;
    const auto pose = col->gameObject()->Pose();
    const auto own = col->EffectivePoints();
    bool probed = false;
    for (platform::Vec2 p : col->Reach()) {
      // A point a little inside the reach's edge, off the item's own outline.
      platform::Vec2 c{0, 0};
      for (platform::Vec2 q : col->Reach()) c = c + q;
      c = c / static_cast<float>(col->Reach().size());
      const platform::Vec2 probe = c + (p - c) * 0.9f;
      if (platform::PointInPolygon(probe, own)) continue;
      const platform::Vec3 world = platform::Vec3(pose.TransformPoint(probe + col->Offset()));
      const platform::Vec3 screen = g.info.camera->WorldToScreenPoint(world);
      if (!g.info.camera->PixelRect().Contains(screen.xy())) continue;
      auto hit = es->Raycast(screen.xy());
      if (hit.isUI) continue;  // the panel or a button lies over it
      EXPECT_EQ(hit.object, it->gameObject()) << it->itemName;
      probed = true;
      break;
    }
    // (An item out of the view, or under the panel, has no such point to press.)
    probedItems += probed ? 1 : 0;
  }
  EXPECT_GT(grown, 0) << "no wanted item is smaller than the largest tap target at zoom 1";
  EXPECT_GT(probedItems, 0) << "no grown area in view to press";
  // The overlay draws both kinds of lines.
  EXPECT_GT(CountColour(px, korvix::HitAreaOverlay::kReachColor, 12), 200) << "grown areas drawn";
  EXPECT_GT(CountColour(px, korvix::HitAreaOverlay::kOutlineColor, 12), 200) << "outlines drawn";

  // High contrast: the slots of the wanted items are white with pure black silhouettes.
  int slots = 0;
  for (auto& hs : g.info.rig.panel->images) {
    auto* s = hs.Get();
    if (!s || !s->HoldsItem() || !s->IsShown()) continue;
    ++slots;
    const platform::Rect cell = s->cell->gameObject()->GetComponent<platform::RectTransform>()->ScreenRect();
    const int area = static_cast<int>(cell.w * cell.h);
    EXPECT_GT(CountColour(px, korvix::ui::ItemPreviewImage::kContrastCell, 3, cell), area / 5) << s->ItemName();
    EXPECT_GT(CountColour(px, korvix::ui::ItemPreviewImage::kContrastInk, 3, cell), area / 20) << s->ItemName();
  }
  EXPECT_GT(slots, 0);
  ExpectLargeTextFits(g, "level " + size);

  // The pause screen, the options and their accessibility page, with large text.
  g.TapButton(g.info.pauseBtn);
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  ExpectLargeTextFits(g, "pause screen " + size);
  auto* options = static_cast<korvix::ui::OptionsScreen*>(korvix::ui::UIManager::GetOptionsScreen());
  g.TapButton(g.info.startPause->optionsBtn.Get());
  ASSERT_TRUE(g.Until([&] { return options->IsShown() && !options->IsTransitioning(); }));
  ExpectLargeTextFits(g, "options " + size);
  g.TapButton(options->accessBtn.Get());
  g.Frames(2);
  ExpectLargeTextFits(g, "accessibility page " + size);
  EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_access_options_" + size + ".png"));
  g.TapButton(options->accessBackBtn.Get());
  g.TapButton(options->okBtn.Get());
  ASSERT_TRUE(g.Until([&] { return !options->IsShown() && g.StartScreenLive(); }));

  // The help page: the longest lines of the game.
  auto* help = korvix::ui::UIManager::GetHelpScreen();
  g.TapButton(g.info.startPause->helpBtn.Get());
  ASSERT_TRUE(g.Until([&] { return help->IsShown() && !help->IsTransitioning(); }));
  ExpectLargeTextFits(g, "help page " + size);
  EXPECT_TRUE(g.window->SaveScreenshot(::testing::TempDir() + "seekwell_access_help_" + size + ".png"));
}

INSTANTIATE_TEST_SUITE_P(AspectClasses, AccessShots,
                         ::testing::Values(std::make_pair(1440, 1080), std::make_pair(2340, 1080)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

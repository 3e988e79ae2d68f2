// What a player sees: a shipped scene in an SDL window (offscreen, software renderer), with
// the panel showing the level's items in their slots and the bomb frame on one of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/OffscreenWindow.h"
#include "SceneTestSupport.h"
#include "platform/StaticState.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "demos/SceneDemo.h"

using namespace scene_test;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const platform::sdl::Pixels& px, int x, int y) {
  const uint8_t* p = &px.rgba[(static_cast<size_t>(y) * px.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool Close(Rgb a, Rgb b, int tol = 12) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Share of the pixels of a screen rectangle (y up) that differ from a colour.
float ShareUnlike(const platform::sdl::Pixels& px, platform::Rect r, Rgb c) {
  int total = 0, unlike = 0;
  for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.yMax()) - 2; ++y)
    for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.xMax()) - 2; ++x) {
      ++total;
      if (!Close(PixelAt(px, x, px.height - 1 - y), c)) ++unlike;
    }
  return total ? static_cast<float>(unlike) / total : 0.f;
}

}  // namespace

TEST(SceneScreenshot, PanelShowsTheLevelsItems) {
  platform::StaticState::ResetAll();
  platform::sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(1280, 720);
  auto backend = std::make_unique<platform::sdl::SdlBackend>(o);
  auto* b = backend.get();
  platform::App app(std::move(backend));
  platform::ServicesConfig cfg{SEEKWELL_DATA_DIR, "", 5, true};
  platform::Services services(cfg);
  auto info = korvix::BuildSceneDemo(app, "kitchen");
  for (int i = 0; i < 120 && !info.play->Loaded() && !info.play->Failed(); ++i) app.Step();
  ASSERT_TRUE(info.play->Loaded());
  for (int i = 0; i < 40; ++i) app.Step();  // slots without an item have faded out
  b->SaveScreenshot(std::string(SEEKWELL_DATA_DIR) + "/../scene_kitchen_screenshot.png");
  auto px = b->ReadPixels(true);
  ASSERT_EQ(px.width, 1280);

  const Rgb cell{64, 48, 41};  // a cell without an item: a dark recess of the strip
  auto* m = info.play->manager.Get();
  std::set<std::string> wanted;
  for (auto* it : m->ActiveItemsAtStartArray()) wanted.insert(it->itemName);
  int filled = 0;
  for (size_t i = 0; i < info.panel->images.size(); ++i) {
    auto* slot = info.panel->Slot(i);
    auto* cellRt = slot->gameObject()->Parent()->GetComponent<platform::RectTransform>();
    platform::Rect r = cellRt->ScreenRect();
    const float unlike = ShareUnlike(px, r, cell);
    if (slot->IsShown()) {
      ++filled;
      EXPECT_TRUE(wanted.count(slot->ItemName())) << "slot " << i << " shows " << slot->ItemName();
      EXPECT_EQ(slot->img->sprite, m->FindItemContainName(slot->ItemName())->GetSprite()) << i;
      EXPECT_GT(unlike, 0.08f) << "slot " << i << " (" << slot->ItemName() << ") looks empty";
    } else {
      EXPECT_LT(unlike, 0.02f) << "slot " << i << " should be an empty cell";
    }
  }
  EXPECT_EQ(filled, static_cast<int>(wanted.size()));
  // The bomb slot wears its red frame.
  auto* bombSlot = info.panel->GetItemPreview(m->BombItem()->itemName);
  ASSERT_NE(bombSlot, nullptr);
  platform::Rect fr = bombSlot->gameObject()->GetComponent<platform::RectTransform>()->ScreenRect();
  Rgb edge = PixelAt(px, static_cast<int>(fr.x + 1), px.height - 1 - static_cast<int>(fr.Center().y));
  EXPECT_GT(edge.r, 180);
  EXPECT_LT(edge.g, 90);
  app.world().DestroyAll();
  platform::StaticState::ResetAll();
}

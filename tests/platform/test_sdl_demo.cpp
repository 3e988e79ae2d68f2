// The demo scene through the real window backend: what the camera says is where the pixels
// are, a tap pushed as an SDL event finds an item, the wheel zooms, the UI follows the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/OffscreenWindow.h"
#include "demos/Demo.h"
#include "platform/App.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"
#include "test_sdl_support.h"

using namespace platform;
using testing_support::Near;
using testing_support::Rgba;
using testing_support::Unpack;

namespace {

struct DemoRun {
  sdl::SdlBackend* backend = nullptr;
  std::unique_ptr<App> app;
  seekwell::DemoInfo info;

  DemoRun(int w, int h) {
    sdl::SdlBackendOptions o = testing_support::OffscreenWindowOptions(w, h);
    auto b = std::make_unique<sdl::SdlBackend>(o);
    backend = b.get();
    app = std::make_unique<App>(std::move(b));
    info = seekwell::BuildDemo(*app);
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  Camera* camera() { return info.camera->GetComponent<Camera>(); }
  GameObject* Find(const std::string& name) {
    for (auto* sr : app->world().FindAll<SpriteRenderer>())
      if (sr->gameObject()->Name() == name) return sr->gameObject();
    return nullptr;
  }
  // Window pixel (y down) of a world point, as the camera says.
  Vec2 PixelOf(Vec3 world) {
    Vec3 s = camera()->WorldToScreenPoint(world);
    return {s.x, app->renderer().ToDrawY(s.y)};
  }
  void Click(Vec2 yDown) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(yDown.x);
    e.button.y = static_cast<int>(yDown.y);
    SDL_PushEvent(&e);
    Frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    Frames(2);
  }
};

}  // namespace

TEST(SdlDemo, SilhouetteSitsWhereTheCameraSaysAndATapRevealsIt) {
  DemoRun d(640, 360);
  GameObject* cat = d.Find("Item 猫 Cat");
  ASSERT_NE(cat, nullptr);
  auto* sr = cat->GetComponent<SpriteRenderer>();
  ASSERT_EQ(sr->material.kind, Material::Silhouette);
  // The cat's body lies a little below its centre.
  Vec3 body = cat->Position() + Vec3(0, -0.35f, 0);
  Vec2 px = d.PixelOf(body);
  auto shot = d.backend->ReadPixels(true);
  Rgba shadow{15, 13, 23};
  EXPECT_TRUE(Near(shot.At(static_cast<int>(px.x), static_cast<int>(px.y)), shadow, 3));

  d.Click(px);
  EXPECT_EQ(sr->material.kind, Material::Plain);
  shot = d.backend->ReadPixels(true);
  auto c = Unpack(shot.At(static_cast<int>(px.x), static_cast<int>(px.y)));
  EXPECT_GT(c.r, 100);  // the ginger fur shows
}

TEST(SdlDemo, WheelZoomsInAroundTheCursorAndDragPans) {
  DemoRun d(640, 360);
  float before = d.camera()->orthographicSize;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 3;
  e.wheel.preciseY = 3;
  e.wheel.mouseX = 320;
  e.wheel.mouseY = 150;
  SDL_PushEvent(&e);
  d.Frames(3);
  float zoomed = d.camera()->orthographicSize;
  EXPECT_LT(zoomed, before / 1.3f);
  d.Frames(30);  // the pinch ends; the zoom stays
  EXPECT_FLOAT_EQ(d.camera()->orthographicSize, zoomed);

  Vec3 pos = d.info.camera->Position();
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_LEFT;
  b.button.x = 300;
  b.button.y = 150;
  SDL_PushEvent(&b);
  d.Frames(1);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 260;  // drag left: the view moves right
  m.motion.y = 150;
  SDL_PushEvent(&m);
  d.Frames(1);
  EXPECT_GT(d.info.camera->Position().x, pos.x);
}

TEST(SdlDemo, UiScalesWithTheWindow) {
  auto buttonRect = [](DemoRun& d) {
    GameObject* b = d.info.canvas->Find("ResetButton");
    return b ? b->GetComponent<RectTransform>()->ScreenRect() : Rect{};
  };
  DemoRun small(640, 360);
  Rect rs = buttonRect(small);
  auto shot = small.backend->ReadPixels(true);
  Vec2 edge{rs.x + 3, rs.Center().y};  // beside the label, on the button's own colour
  EXPECT_TRUE(Near(shot.At(static_cast<int>(edge.x), static_cast<int>(360 - edge.y)), {51, 115, 191}, 24));
  small.app.reset();

  DemoRun big(1280, 720);
  Rect rb = buttonRect(big);
  EXPECT_NEAR(rb.w, 2 * rs.w, 1);
  EXPECT_NEAR(rb.h, 2 * rs.h, 1);
  EXPECT_NEAR(rb.xMax(), 2 * rs.xMax(), 1);  // anchored to the bottom-right corner
  big.backend->SetWindowSize(960, 720);  // narrower than 16:9: the UI now keeps its width
  big.Frames(2);
  Rect rn = buttonRect(big);
  EXPECT_NEAR(rn.xMax(), 960 - 20 * 960.f / 1280, 2);
}

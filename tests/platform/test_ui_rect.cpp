// RectTransform layout and canvas scaling.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "test_scene2d_support.h"

using namespace platform;
using scene2d_test::RecApp;

namespace {

// Checks how anchors, pivot, anchored position and size delta become a rectangle, and how the
// canvas turns window size into scale. Each test creates its own app and canvas, sets rect values,
// and compares canvas units with screen pixels; the two agree only while the scale is 1. Both
// spaces have their origin at the bottom left with y upwards. Later tests change the parent, the
// transform, the window or the camera, and expect the same stored values to give new rectangles.
void ExpectRect(const Rect& a, const Rect& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.w, b.w, eps);
  EXPECT_NEAR(a.h, b.h, eps);
}

// Size is the anchor span times the parent size plus sizeDelta. The pivot sits at the matching
// point between the anchors plus anchoredPosition, and the lower-left corner is the pivot point
// minus pivot times size. For "left column" the height is 300 - 100 = 200, the pivot is at y 150,
// and the bottom is 150 - 100 = 50, or 100 on the canvas.
struct RectCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;  // canvas units, inside a 400 x 300 parent at (100, 50) of the canvas
};

}  // namespace

TEST(UiRect, AnchorsPivotPositionAndSizeTable) {
  const RectCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 175, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 70, 100, 50}},
      {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 30}, {455, 315, 40, 30}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 280}},
      {"stretched, shifted", {0, 0}, {1, 1}, {0, 0}, {5, 5}, {0, 0}, {105, 55, 400, 300}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 40}, {100, 60, 400, 40}},
      {"left column", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {80, -100}, {100, 100, 80, 200}},
      {"pivot top-left at centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {60, 40}, {300, 160, 60, 40}},
      {"half-width anchors", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {0, 20}, {200, 160, 200, 20}},
  };
  RecApp t(800, 600);
  Canvas* canvas = CreateCanvas(t.world(), "ui", {800, 600});
  auto* parent = CreateUIObject(t.world(), canvas->gameObject(), "parent");
  auto* prt = parent->GetComponent<RectTransform>();
  // With anchors and pivot at the corner, the anchored position is simply the parent's lower-left
  // corner on the canvas.
  prt->SetAnchors({0, 0}, {0, 0});
  prt->SetPivot({0, 0});
  prt->SetAnchoredPosition({100, 50});
  prt->SetSizeDelta({400, 300});
  ExpectRect(prt->CanvasRect(), {100, 50, 400, 300});
  for (const auto& c : cases) {
    auto* o = CreateUIObject(t.world(), parent, c.what);
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.anchoredPosition);
    rt->SetSizeDelta(c.sizeDelta);
    SCOPED_TRACE(c.what);
    ExpectRect(rt->CanvasRect(), c.expected);
    ExpectRect(rt->ScreenRect(), c.expected);  // scale 1: canvas units are pixels
    EXPECT_EQ(rt->rect().w, c.expected.w);
    // The size was set after the position, so this also shows that resizing leaves the anchored
    // position alone.
    EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition);
  }
}

TEST(UiRect, ChildrenFollowTheirParentAndOffsetsWork) {
  RecApp t(800, 600);
  Canvas* canvas = CreateCanvas(t.world(), "ui", {800, 600});
  auto* panel = CreateUIObject(t.world(), canvas->gameObject(), "panel");
  auto* prt = panel->GetComponent<RectTransform>();
  prt->SetSizeDelta({200, 100});  // centred: 300..500 x 250..350
  auto* badge = CreateUIObject(t.world(), panel, "badge")->GetComponent<RectTransform>();
  badge->SetAnchors({1, 1}, {1, 1});
  badge->SetSizeDelta({20, 20});  // centred on the panel's top-right corner
  // The corner is at (500, 350), and the default centred pivot puts half of the 20 x 20 badge on
  // either side of it.
  ExpectRect(badge->CanvasRect(), {490, 340, 20, 20});
  // The panel grows about its own centre to x 200..600, so the corner moves by 100, not 200.
  prt->SetSizeDelta({400, 100});  // the badge moves with the corner
  ExpectRect(badge->CanvasRect(), {590, 340, 20, 20});
  // Offsets: the corners relative to the anchors.
  auto* fill = CreateUIObject(t.world(), panel, "fill")->GetComponent<RectTransform>();
  fill->SetAnchors({0, 0}, {1, 1});
  fill->SetOffsetMin({10, 5});
  fill->SetOffsetMax({-30, -15});
  // The insets come off the panel's 200..600 x 250..350: x 200 + 10, width 400 - 10 - 30, y 250 +
  // 5, height 100 - 5 - 15.
  ExpectRect(fill->CanvasRect(), {210, 255, 360, 80});
  EXPECT_EQ(fill->offsetMin(), (Vec2{10, 5}));
  EXPECT_EQ(fill->offsetMax(), (Vec2{-30, -15}));
  // The anchors still span the 400 wide panel, so a width of 100 needs a size delta of -300.
  fill->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100);
  EXPECT_NEAR(fill->Width(), 100, 1e-3f);
}

TEST(UiRect, MovingTheObjectDirectlyIsTakenOverAndScaleRotateAboutThePivot) {
  RecApp t(800, 600);
  Canvas* canvas = CreateCanvas(t.world(), "ui", {800, 600});
  auto* o = CreateUIObject(t.world(), canvas->gameObject(), "o");
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetSizeDelta({100, 50});
  rt->SetPivot({0, 0});
  // World coordinates of an overlay canvas are screen pixels.
  o->SetPosition({50, 60, 0});
  // The anchors are at the canvas centre (400, 300) and the pivot is the lower-left corner: 50 -
  // 400 = -350 and 60 - 300 = -240.
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{-350, -240}));
  ExpectRect(rt->ScreenRect(), {50, 60, 100, 50});
  o->SetLocalScale({2, 2});
  ExpectRect(rt->ScreenRect(), {50, 60, 200, 100});
  o->SetLocalRotation(90);  // about the pivot at the bottom-left corner
  // The scaled 200 x 100 box turns counter-clockwise, so it now extends 100 to the left of the
  // pivot at x 50 and 200 upwards from y 60. ScreenRect gives the bounds of the turned corners.
  ExpectRect(rt->ScreenRect(), {-50, 60, 100, 200});
  Vec2 c[4];
  rt->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 50, 1e-3f);  // bottom-left stays at the pivot
  EXPECT_NEAR(c[3].y, 260, 1e-3f);  // bottom-right turned up
  // This point is inside only because of the rotation; the unrotated box covered x 50..250 and y
  // 60..160.
  EXPECT_TRUE(rt->ContainsScreenPoint({0, 200}));
  EXPECT_FALSE(rt->ContainsScreenPoint({100, 200}));
  // Re-parenting without keeping the world position keeps the layout values.
  auto* other = CreateUIObject(t.world(), canvas->gameObject(), "other");
  other->GetComponent<RectTransform>()->SetAnchoredPosition({100, 0});
  Vec2 before = rt->anchoredPosition();
  o->SetParent(other);
  EXPECT_EQ(rt->anchoredPosition(), before);
}

// A match of 0 uses the width ratio, 1 the height ratio, and 0.5 their geometric mean. A 1000 x
// 1000 window against 500 x 2000 has ratios 2 and 0.5, and sqrt(2 * 0.5) = 1, where a plain
// average would give 1.25.
struct ScaleCase {
  int w, h;
  Vec2 ref;
  float match;
  float scale;
};

TEST(UiCanvas, ScaleFactorAndSizeFollowTheWindow) {
  const ScaleCase cases[] = {
      {1280, 720, {1280, 720}, 0, 1},   {640, 360, {1280, 720}, 0, 0.5f}, {2560, 1440, {1280, 720}, 1, 2},
      {1280, 960, {1280, 720}, 0, 1},   {1280, 960, {1280, 720}, 1, 960.f / 720},
      {1080, 2340, {640, 1136}, 0.5f, std::sqrt((1080.f / 640) * (2340.f / 1136))},
      {1000, 1000, {500, 2000}, 0.5f, 1},
  };
  for (const auto& c : cases) {
    RecApp t(c.w, c.h);
    Canvas* canvas = CreateCanvas(t.world(), "ui", c.ref, c.match);
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " match " << c.match);
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
    // The canvas size is the window measured in canvas units: 1280 x 960 at scale 960 / 720 is 960
    // x 720.
    EXPECT_NEAR(canvas->Size().x, c.w / c.scale, 1e-2f);
    EXPECT_NEAR(canvas->Size().y, c.h / c.scale, 1e-2f);
  }
}

TEST(UiCanvas, ResizingTheWindowRelaysOutTheTree) {
  RecApp t(1280, 720);
  Canvas* canvas = CreateCanvas(t.world(), "ui", {1280, 720}, 1);  // match height
  auto* bar = CreateUIObject(t.world(), canvas->gameObject(), "top bar")->GetComponent<RectTransform>();
  bar->SetAnchors({0, 1}, {1, 1});
  bar->SetPivot({0.5f, 1});
  bar->SetSizeDelta({0, 100});
  t.Frames(1);
  ExpectRect(bar->ScreenRect(), {0, 620, 1280, 100});
  t.renderer().Resize(720, 1440);  // portrait, twice as tall: scale 2
  // A frame has to run after the resize before the new layout is read.
  t.Frames(1);
  EXPECT_NEAR(canvas->ScaleFactor(), 2, 1e-5f);
  // Matching height keeps the canvas 720 units high, so the bar stays at y 620 while its width
  // shrinks to 720 / 2 = 360.
  ExpectRect(bar->CanvasRect(), {0, 620, 360, 100});
  ExpectRect(bar->ScreenRect(), {0, 1240, 720, 200});
  // A broken reference resolution falls back to scale 1 instead of dividing by zero.
  canvas->referenceResolution = {0, 0};
  EXPECT_EQ(canvas->ScaleFactor(), 1);
  canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas->constantScaleFactor = -3;
  // A negative constant factor also falls back to 1, so sizes can still be divided by the scale.
  EXPECT_EQ(canvas->ScaleFactor(), 1);
}

TEST(UiCanvas, CameraCanvasLivesInTheCameraWorld) {
  RecApp t(800, 600);
  auto* camObj = t.world().CreateObject("ui cam");
  camObj->SetLocalPosition({1000, 2000, -10});
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 3;  // 6 world units high
  Canvas* canvas = CreateCanvas(t.world(), "ui", {800, 600});
  canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
  // The canvas holds a handle, not a bare pointer, which is what lets it notice below that the
  // camera has been destroyed.
  canvas->worldCamera = MakeHandle(cam);
  auto* box = CreateUIObject(t.world(), canvas->gameObject(), "box")->GetComponent<RectTransform>();
  box->SetAnchors({1, 1}, {1, 1});
  box->SetPivot({1, 1});
  box->SetSizeDelta({100, 100});
  canvas->UpdateLayout();
  // Screen rectangles stay in pixels whatever the camera's position and zoom.
  ExpectRect(box->ScreenRect(), {700, 500, 100, 100});
  Vec2 c[4];
  box->GetWorldCorners(c);
  // 600 pixels show 6 world units, so the 800 pixel width shows 8. The right edge is therefore 4
  // units from the camera and the top edge 3.
  EXPECT_NEAR(c[2].x, 1000 + 4, 1e-3f);  // top-right corner of the view in world units
  EXPECT_NEAR(c[2].y, 2000 + 3, 1e-3f);
  // The canvas has to be drawn after its camera's scene, or the scene would cover it.
  EXPECT_GT(canvas->RenderOrder(), cam->RenderOrder());
  // The camera gone, the canvas acts as an overlay.
  t.world().DestroyImmediate(camObj);
  // The render mode still asks for a camera here; the fallback depends only on the handle no
  // longer resolving.
  canvas->UpdateLayout();
  ExpectRect(box->ScreenRect(), {700, 500, 100, 100});
  EXPECT_EQ(canvas->EffectiveCamera(), nullptr);
}

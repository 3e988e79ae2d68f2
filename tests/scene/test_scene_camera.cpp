// The pan/zoom controller through injected touches: the swipe threshold, the pinch around the
// fingers' midpoint, the clamp to the picture at every zoom, no jump when fingers come and go,
// the animated zoom-outs and the indicators.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace scene_test;
using korvix::HOGameCam;
using korvix::HOGameSceneManager;

namespace {

// The part of the picture the camera shows, in world units.
Rect View(const platform::Camera* cam) {
  float hh = cam->orthographicSize, hw = hh * cam->Aspect();
  Vec3 c = cam->gameObject()->Position();
  return {c.x - hw, c.y - hh, 2 * hw, 2 * hh};
}

void ExpectInsidePicture(const platform::Camera* cam, const char* when) {
  Rect v = View(cam);
  EXPECT_GE(v.x, -0.01f) << when;
  EXPECT_GE(v.y, -0.01f) << when;
  EXPECT_LE(v.xMax(), 1024.01f) << when;
  EXPECT_LE(v.yMax(), 768.01f) << when;
}

struct Started : SceneFixture {
  explicit Started(bool zoomIn = false) {
    Init();
    Start();
    if (zoomIn) {
      Controller()->newSize = Controller()->cameraMinSize;  // zoom 2, room to pan both ways
      Controller()->newCamPos = {512, 384, -10};
    }
  }
  HOGameCam* c() { return Controller(); }
};

}  // namespace

TEST(SceneCamera, StartsAtZoomOneShowingTheWholePicture) {
  Started f;
  EXPECT_FLOAT_EQ(f.c()->cameraDefSize, 384);
  EXPECT_FLOAT_EQ(f.c()->cameraMinSize, 192);
  EXPECT_FLOAT_EQ(f.c()->CurZoom(), 1);
  // At zoom 1 on a screen that shows the whole width there is no room to pan.
  EXPECT_FLOAT_EQ(f.c()->camMinX(), f.c()->camMaxX());
  EXPECT_FLOAT_EQ(f.c()->ZoomAndPos().x, 0);
  f.Drag({500, 400}, {300, 200});
  EXPECT_EQ(f.camObj->Position().xy(), Vec2(512, 384));
}

TEST(SceneCamera, PanStartsAtFifteenPixelsAndCatchesUp) {
  Started f(true);
  f.input().PushDown(1, {500, 400});
  f.Step();
  f.input().PushMove(1, {486, 400});  // 14 px: nothing yet
  f.Step();
  EXPECT_EQ(f.c()->moveCnt, 0);
  EXPECT_EQ(f.c()->newCamPos.x, 512);
  EXPECT_TRUE(f.c()->mMinDistDetected);
  f.input().PushMove(1, {485, 400});  // 15 px: the whole distance at once, opposite the finger
  f.Step();
  EXPECT_EQ(f.c()->moveCnt, 1);
  EXPECT_FLOAT_EQ(f.c()->newCamPos.x, 512 + 13.5f);
  EXPECT_FLOAT_EQ(f.camObj->LocalPosition().x, 512 + 13.5f);
  f.input().PushMove(1, {475, 410});
  f.Step();
  EXPECT_FLOAT_EQ(f.c()->newCamPos.x, 512 + 13.5f + 9);
  EXPECT_FLOAT_EQ(f.c()->newCamPos.y, 384 - 9);
  f.input().PushUp(1, {475, 410});
  f.Step();
}

TEST(SceneCamera, PanStopsAtThePicturesEdgeAtEveryZoom) {
  for (float size : {192.f, 250.f, 320.f, 384.f}) {
    Started f(true);
    f.c()->newSize = size;
    f.Drag({900, 700}, {100, 100}, 6);  // far beyond the lower-left... of the view: top-right corner
    ExpectInsidePicture(f.cam, "drag to the far corner");
    f.Drag({100, 100}, {1000, 760}, 6);
    ExpectInsidePicture(f.cam, "drag back");
  }
}

TEST(SceneCamera, PinchZoomsAroundTheMidpointAndKeepsThePictureCovered) {
  Started f;
  const Vec2 a{400, 380}, b{600, 380};  // midpoint (500, 380)
  f.input().PushDown(1, a);
  f.input().PushDown(2, b);
  f.Step();
  const Vec2 mid{500, 380};
  const Vec3 before = f.cam->ScreenToWorldPoint(Vec3(mid));
  int changes = 0;
  HOGameCam::OnCamPosChangedEvent.Add(&changes, [&] { ++changes; });
  for (int i = 1; i <= 5; ++i) {  // spread by 2 x 10 px per frame
    f.input().PushMove(1, a - Vec2{10.f * i, 0});
    f.input().PushMove(2, b + Vec2{10.f * i, 0});
    f.Step();
  }
  EXPECT_NEAR(f.cam->orthographicSize, 384 - 0.7f * 20 * 5, 1e-3);  // the landing frame only measures
  EXPECT_GT(f.c()->CurZoom(), 1.1f);
  const Vec3 after = f.cam->ScreenToWorldPoint(Vec3(mid));
  EXPECT_NEAR(after.x, before.x, 0.05f);
  EXPECT_NEAR(after.y, before.y, 0.05f);
  EXPECT_EQ(changes, 5);
  EXPECT_TRUE(f.c()->NowInZoom());
  ExpectInsidePicture(f.cam, "after the pinch");

  // Far beyond the limit: the size stops at zoom 2 but the frames still count as moves.
  for (int i = 6; i <= 30; ++i) {
    f.input().PushMove(1, a - Vec2{10.f * i, 0});
    f.input().PushMove(2, b + Vec2{10.f * i, 0});
    f.Step();
  }
  EXPECT_FLOAT_EQ(f.cam->orthographicSize, 192);
  EXPECT_EQ(changes, 30);
  ExpectInsidePicture(f.cam, "at zoom 2");
}

TEST(SceneCamera, PinchNearACornerStaysInsideThePicture) {
  Started f(true);
  const Vec2 a{40, 40}, b{80, 80};
  f.input().PushDown(1, b);
  f.input().PushDown(2, a);
  f.Step();
  for (int i = 1; i <= 20; ++i) {  // fingers closing: zooming out around the corner
    f.input().PushMove(1, b - Vec2{1.f * i, 1.f * i});
    f.input().PushMove(2, a + Vec2{1.f * i, 1.f * i});
    f.Step();
    ExpectInsidePicture(f.cam, "zooming out");
  }
}

TEST(SceneCamera, NoJumpWhenASecondFingerLandsOrLifts) {
  Started f(true);
  f.input().PushDown(1, {500, 400});
  f.Step();
  f.input().PushMove(1, {460, 400});
  f.Step();
  const Vec3 panned = f.camObj->LocalPosition();
  f.input().PushDown(2, {700, 400});  // second finger lands: the first is no longer a pan
  f.Step();
  EXPECT_EQ(f.camObj->LocalPosition(), panned);
  f.input().PushMove(1, {450, 400});  // one finger moves in the pinch: the first pinch frame only measures
  f.Step();
  const Vec3 pinched = f.camObj->LocalPosition();
  f.input().PushUp(2, {700, 400});  // it lifts
  f.Step();
  f.Step();
  EXPECT_EQ(f.camObj->LocalPosition(), pinched);
  f.input().PushMove(1, {440, 400});  // the remaining finger starts a fresh track
  f.Step();
  EXPECT_EQ(f.camObj->LocalPosition(), pinched);
  EXPECT_EQ(f.c()->downPos, Vec2(450, 400));
  EXPECT_TRUE(f.c()->NowInZoom());  // latched until every finger has left
  f.input().PushUp(1, {440, 400});
  f.Step();
  f.Step();
  EXPECT_FALSE(f.c()->NowInZoom());
}

TEST(SceneCamera, InputOffFreezesTheViewAndAHeldFingerStartsOverWhenItReturns) {
  Started f(true);
  platform::Hold off = HOGameSceneManager::canInput.Take("test: input off");
  f.input().PushDown(1, {500, 400});
  f.Step();
  f.input().PushMove(1, {400, 400});
  f.Step();
  EXPECT_EQ(f.c()->newCamPos.x, 512);
  EXPECT_FALSE(f.c()->isDown);
  off.Release();
  f.Step();
  EXPECT_TRUE(f.c()->isDown);
  EXPECT_EQ(f.c()->downPos, Vec2(400, 400));
  EXPECT_EQ(f.c()->moveCnt, 0);
}

TEST(SceneCamera, GuideOverlayHidesTouchesCompletely) {
  Started f(true);
  HOGameCam::IsGuideShowing = [] { return true; };
  f.Drag({500, 400}, {300, 400});
  EXPECT_EQ(f.c()->newCamPos.x, 512);
  EXPECT_FALSE(f.c()->isDown);
}

TEST(SceneCamera, AnimatedZoomOutEndsAtZoomOneAndCallsOnlyTheLatestCallback) {
  Started f(true);
  f.Drag({500, 400}, {300, 300});  // zoomed in and moved
  int first = 0, second = 0, events = 0;
  HOGameCam::OnCamPosChangedEvent.Add(&events, [&] { ++events; });
  f.mgr->ZoomOutCam([&] { ++first; });
  f.Step(3);
  f.mgr->ZoomOutAndMoveCam({300, 300, 0}, 0.3f, [&] { ++second; });  // replaces the running one
  f.Drag({500, 400}, {100, 400});        // touches change nothing meanwhile
  f.t.Seconds(0.6);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FLOAT_EQ(f.cam->orthographicSize, 384);
  EXPECT_EQ(f.camObj->LocalPosition().xy(), Vec2(512, 384));  // the nearest reachable view
  EXPECT_FALSE(f.c()->nowInZoomOutProcess);
  EXPECT_GT(events, 5);
  f.mgr->ZoomOutCam([&] { ++first; });  // already at zoom 1: at once
  EXPECT_EQ(first, 1);
}

TEST(SceneCamera, MoveToAPointIsClampedToTheReachableView) {
  Started f(true);
  int done = 0;
  f.mgr->ZoomOutAndMoveCam({0, 0, 99}, 0.3f, [&] { ++done; });
  f.t.Seconds(0.4);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(f.camObj->LocalPosition(), Vec3(512, 384, -10));  // depth kept, position clamped
}

TEST(SceneCamera, WideScreenZoomOneStillFillsTheView) {
  SceneFixture f(DefaultItems(), 1280, 720);  // wider than the 4:3 picture
  f.Init();
  f.Start();
  auto* c = f.Controller();
  EXPECT_NEAR(c->cameraDefSize, 1024 / (2 * 1280.f / 720.f), 1e-3);
  ExpectInsidePicture(f.cam, "zoom 1");
  f.Drag({640, 200}, {640, 600}, 6);  // the view can pan up and down at zoom 1 now
  ExpectInsidePicture(f.cam, "after a vertical pan");
  EXPECT_LT(f.camObj->Position().y, 384);
}

TEST(SceneCamera, ZoomReadoutShowsPercentWhileZoomedIn) {
  Started f;
  auto* canvas = platform::CreateCanvas(f.t.world(), "ui", {1024, 768});
  auto* o = platform::CreateUIObject(f.t.world(), canvas->gameObject(), "zoom");
  auto* text = o->AddComponent<platform::Text>();
  auto* info = canvas->gameObject()->AddComponent<korvix::CamZoomInfo>();
  info->zoomText = platform::MakeHandle(text);
  f.Step();
  EXPECT_FALSE(o->ActiveSelf());
  f.input().PushDown(1, {400, 380});
  f.input().PushDown(2, {600, 380});
  f.Step();
  for (int i = 1; i <= 40; ++i) {
    f.input().PushMove(1, {400.f - 10 * i, 380});
    f.input().PushMove(2, {600.f + 10 * i, 380});
    f.Step();
  }
  EXPECT_TRUE(o->ActiveSelf());
  EXPECT_EQ(text->text, "200%");
  f.mgr->ZoomOutCam(nullptr);
  f.t.Seconds(0.6);
  EXPECT_FALSE(o->ActiveSelf());
}

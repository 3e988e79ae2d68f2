// Sprites, colliders and cameras of the 2D scene.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/Log.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/Sprite.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "test_scene2d_support.h"

using namespace platform;
using scene2d_test::FakePng;
using scene2d_test::RecApp;

namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

SpritePtr MakeSprite(RecApp& t, const std::string& key, uint32_t w, uint32_t h, float ppu = 1, Vec2 pivot = {0.5f, 0.5f}) {
  auto png = FakePng(w, h);
  return LoadSpriteFromPng(t.app->renderer(), key, png, ppu, pivot);
}

}  // namespace

// ---- sprites ------------------------------------------------------------------------------

TEST(Scene2dSprite, LoadsThroughTheTextureCacheAndMeasuresInUnits) {
  RecApp t;
  auto png = FakePng(200, 100);
  auto a = LoadSpriteFromPng(t.app->renderer(), "bundle/knife", png, 2, {0.25f, 0.5f});
  auto b = LoadSpriteFromPng(t.app->renderer(), "bundle/knife", png, 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->texture, b->texture);  // one texture for one key
  EXPECT_EQ(t.renderer().TextureCount(), 1u);
  EXPECT_EQ(a->name, "knife");
  EXPECT_EQ(a->Size(), (Vec2{100, 50}));
  EXPECT_EQ(a->LocalBounds(), (Rect{-25, -25, 100, 50}));
}

TEST(Scene2dSprite, SubRectangleMapsToItsTextureCoordinates) {
  RecApp t;
  auto png = FakePng(256, 128);
  TextureId tex = t.app->renderer().LoadTextureFromMemory("atlas", png);
  auto s = CreateSprite(t.app->renderer(), tex, {64, 32, 64, 32}, {0.5f, 0.5f}, 100, "cell");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Uv0(), (Vec2{0.25f, 0.25f}));
  EXPECT_EQ(s->Uv1(), (Vec2{0.5f, 0.5f}));
  // Up the sprite is up the picture: the bottom-left corner samples the lower texture row.
  EXPECT_EQ(s->UvAt({0, 0}), (Vec2{0.25f, 0.5f}));
  // A rectangle reaching outside the texture is cut to it.
  auto clipped = CreateSprite(t.app->renderer(), tex, {200, 100, 100, 100});
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->rect, (Rect{200, 100, 56, 28}));
}

TEST(Scene2dSprite, BrokenOrMissingPicturesYieldNoSpriteAndOneLogLine) {
  RecApp t;
  Log::StartCapture();
  std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_EQ(LoadSpriteFromPng(t.app->renderer(), "junk", junk), nullptr);
  EXPECT_EQ(LoadSprite(t.app->renderer(), "/nonexistent/picture.png"), nullptr);
  auto lines = Log::StopCapture();
  EXPECT_EQ(lines.size(), 2u);
}

TEST(Scene2dSprite, RendererBoundsFollowRotationScaleAndFlip) {
  RecApp t;
  auto* o = t.world().CreateObject("o");
  auto* sr = o->AddComponent<SpriteRenderer>();
  EXPECT_EQ(sr->Bounds(), Rect{});  // no sprite, no bounds
  sr->sprite = MakeSprite(t, "s", 40, 20, 1, {0, 0});
  o->SetLocalPosition({100, 50, 0});
  EXPECT_EQ(sr->Bounds(), (Rect{100, 50, 40, 20}));
  sr->flipX = true;  // mirrored about the pivot
  EXPECT_EQ(sr->Bounds(), (Rect{60, 50, 40, 20}));
  sr->flipX = false;
  o->SetLocalScale({2, 3});
  o->SetLocalRotation(90);
  Rect b = sr->Bounds();
  EXPECT_NEAR(b.x, 40, kEps);
  EXPECT_NEAR(b.y, 50, kEps);
  EXPECT_NEAR(b.w, 60, kEps);
  EXPECT_NEAR(b.h, 80, kEps);
}

// ---- colliders ----------------------------------------------------------------------------

TEST(Scene2dCollider, PointInConcavePolygon) {
  // An L shape: the notch at the top right is outside.
  std::vector<Vec2> l = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  struct Case {
    Vec2 p;
    bool inside;
  } cases[] = {{{2, 2}, true}, {{8, 2}, true}, {{2, 8}, true}, {{8, 8}, false}, {{-1, 5}, false},
               {{11, 2}, false}, {{5, 5}, false}, {{3.9f, 9.9f}, true}};
  for (auto& c : cases) EXPECT_EQ(PointInPolygon(c.p, l), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(PointInPolygon({0.5f, 0.5f}, {{0, 0}, {1, 1}}));  // fewer than three points
}

TEST(Scene2dCollider, WorldTestAppliesPositionRotationAndScaleOfTheTree) {
  RecApp t;
  auto* parent = t.world().CreateObject("parent");
  parent->SetLocalPosition({100, 100, 0});
  parent->SetLocalScale({2, 2});
  auto* o = parent->CreateChild("item");
  o->SetLocalPosition({10, 0, 0});  // world (120, 100)
  o->SetLocalRotation(45);
  auto* col = o->AddComponent<PolygonCollider2D>();
  // A thin bar along local x: from -10 to 10, 1 high.
  col->points = {{-10, -0.5f}, {10, -0.5f}, {10, 0.5f}, {-10, 0.5f}};
  // Along the rotated, doubled axis: local (8, 0) -> world 120 + 16 * (cos45, sin45).
  float d = 16 * std::sqrt(0.5f);
  EXPECT_TRUE(col->OverlapPoint({120 + d, 100 + d}));
  EXPECT_TRUE(col->OverlapPoint({120 - d, 100 - d}));
  EXPECT_FALSE(col->OverlapPoint({120 + 16, 100}));  // where the unrotated bar would be
  EXPECT_FALSE(col->OverlapPoint({120 + 24 * std::sqrt(0.5f) , 100 + 24 * std::sqrt(0.5f)}));  // beyond the end (12 local)
  col->SetOffset({5, 0});
  EXPECT_TRUE(col->OverlapPoint({120 + 2 * 14 * std::sqrt(0.5f), 100 + 2 * 14 * std::sqrt(0.5f)}));
  // A squashed object has no area: never hit, even at its origin.
  o->SetLocalScale({0, 1});
  EXPECT_FALSE(col->OverlapPoint({120, 100}));
}

TEST(Scene2dCollider, WithoutPointsUsesTheSpriteRectangle) {
  RecApp t;
  auto* o = t.world().CreateObject("o");
  auto* sr = o->AddComponent<SpriteRenderer>();
  auto* col = o->AddComponent<PolygonCollider2D>();
  EXPECT_FALSE(col->OverlapPoint({0, 0}));  // no sprite, no outline
  sr->sprite = MakeSprite(t, "s", 40, 20, 2, {0.5f, 0});  // 20 x 10 units, pivot bottom-centre
  EXPECT_TRUE(col->OverlapPoint({-9, 9}));
  EXPECT_FALSE(col->OverlapPoint({-11, 5}));
  EXPECT_FALSE(col->OverlapPoint({0, -1}));
  EXPECT_EQ(col->Bounds(), (Rect{-10, 0, 20, 10}));
  col->SetFromSprite(*sr->sprite);
  EXPECT_EQ(col->points.size(), 4u);
}

// ---- cameras ------------------------------------------------------------------------------

struct CameraCase {
  int w, h;
  float ortho;
  Rect viewport;
  Vec3 position;
  float rotation;
};

class Scene2dCameraConversions : public ::testing::TestWithParam<CameraCase> {};

TEST_P(Scene2dCameraConversions, RoundTripAndKnownPoints) {
  const CameraCase& c = GetParam();
  RecApp t(c.w, c.h);
  auto* o = t.world().CreateObject("cam");
  o->SetLocalPosition(c.position);
  o->SetLocalRotation(c.rotation);
  auto* cam = o->AddComponent<Camera>();
  cam->orthographicSize = c.ortho;
  cam->rect = c.viewport;

  Rect px = cam->PixelRect();
  EXPECT_NEAR(px.w, c.viewport.w * c.w, kEps);
  EXPECT_NEAR(cam->Aspect(), (c.viewport.w * c.w) / (c.viewport.h * c.h), kEps);
  // The camera's position is the centre of its rectangle on screen.
  ExpectNear(cam->WorldToScreenPoint(c.position), {px.x + px.w / 2, px.y + px.h / 2, 0});
  ExpectNear(cam->WorldToViewportPoint(c.position), {0.5f, 0.5f, 0});
  // The top edge of the view is orthographicSize above the centre (along the camera's up).
  Vec2 up = Rotate({0, c.ortho}, c.rotation);
  ExpectNear(cam->WorldToViewportPoint(c.position + Vec3(up, 0)), {0.5f, 1, 0});
  // Round trips, including depth.
  for (Vec3 wp : {Vec3{0, 0, 0}, Vec3{123.5f, -77, 4}, Vec3{-1000, 2000, -3}}) {
    Vec3 s = cam->WorldToScreenPoint(wp);
    ExpectNear(cam->ScreenToWorldPoint(s), wp, 0.05f);
    Vec3 v = cam->WorldToViewportPoint(wp);
    ExpectNear(cam->ViewportToWorldPoint(v), wp, 0.05f);
    ExpectNear(cam->ScreenToViewportPoint(s), v, 1e-4f);
    EXPECT_NEAR(v.z, wp.z - c.position.z, kEps);
  }
  // Screen corners of the camera rectangle are viewport corners.
  ExpectNear(cam->ScreenToViewportPoint({px.x, px.y, 0}), {0, 0, 0});
  ExpectNear(cam->ScreenToViewportPoint({px.xMax(), px.yMax(), 0}), {1, 1, 0});
}

INSTANTIATE_TEST_SUITE_P(Sizes, Scene2dCameraConversions,
                         ::testing::Values(CameraCase{1280, 720, 360, {0, 0, 1, 1}, {640, 360, -10}, 0},
                                           CameraCase{1024, 768, 384, {0, 0, 1, 1}, {512, 384, 0}, 0},
                                           CameraCase{720, 1280, 5, {0.5f, 0, 0.5f, 1}, {0, 0, 0}, 0},
                                           CameraCase{800, 600, 100, {0.1f, 0.2f, 0.5f, 0.6f}, {-30, 40, 5}, 0},
                                           CameraCase{640, 480, 240, {0, 0, 1, 1}, {320, 240, 0}, 30}));

TEST(Scene2dCamera, KnownScreenPointsAndPointsOutsideTheRectangle) {
  RecApp t(1280, 720);
  auto* o = t.world().CreateObject("cam");
  o->SetLocalPosition({640, 360, -10});
  auto* cam = o->AddComponent<Camera>();
  cam->orthographicSize = 360;  // one world unit per pixel
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {0, 0, 10});
  ExpectNear(cam->ScreenToWorldPoint({1280, 720, 10}), {1280, 720, 0});
  cam->orthographicSize = 180;  // zoomed in twice
  ExpectNear(cam->WorldToScreenPoint({640 + 100, 360, 0}), {640 + 200, 360, 10});
  // Right half viewport: a point on the left half of the window lies outside [0, 1].
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_LT(cam->ScreenToViewportPoint({100, 300, 0}).x, 0);
  // Degenerate settings never divide by zero.
  cam->rect = {0.3f, 0.3f, 0, 0};
  cam->orthographicSize = 0;
  Vec3 v = cam->ScreenToViewportPoint({10, 10, 0});
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  Vec3 w = cam->WorldToViewportPoint({10, 10, 0});
  EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
}

TEST(Scene2dCamera, MainIsTheActiveCameraTaggedMainCamera) {
  RecApp t;
  auto* a = t.world().CreateObject("scene cam")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(t.world()), nullptr);
  auto* uiObj = t.world().CreateObject("ui cam");
  uiObj->tag = "MainCamera";
  auto* b = uiObj->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(t.world()), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::Main(t.world()), nullptr);
  (void)a;
}

TEST(Scene2dCamera, DrawsSpritesBySortOrderStableWithCullingInsideItsViewport) {
  RecApp t(800, 600);
  auto* camObj = t.world().CreateObject("cam");
  camObj->SetLocalPosition({400, 300, -10});
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 300;
  cam->rect = {0, 0, 0.5f, 1};  // left half of the window: 400 x 600 px, sees x 200..600
  cam->backgroundColor = {0, 0, 1, 1};

  auto sprite = MakeSprite(t, "s", 10, 10);
  struct Placed {
    const char* name;
    int layer, order;
    Vec2 pos;
    float alpha;
  } specs[] = {{"a", 0, 5, {300, 300}, 1}, {"b", 0, -1, {310, 300}, 1},   {"c", 0, 5, {320, 300}, 1},
               {"d", 0, 0, {330, 300}, 1}, {"far", 0, 9, {700, 300}, 1},  {"front", 1, -100, {340, 300}, 1},
               {"clear", 0, 3, {350, 300}, 0}};
  std::map<const SpriteRenderer*, std::string> names;
  for (auto& s : specs) {
    auto* o = t.world().CreateObject(s.name);
    o->SetLocalPosition(Vec3(s.pos));
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->sortingLayer = s.layer;
    sr->sortingOrder = s.order;
    sr->color.a = s.alpha;
  }
  auto* hidden = t.world().CreateObject("hidden");
  hidden->AddComponent<SpriteRenderer>()->sprite = sprite;
  hidden->SetActive(false);
  auto* off = t.world().CreateObject("off")->AddComponent<SpriteRenderer>();
  off->sprite = sprite;
  off->SetEnabled(false);

  t.Frames(1);
  auto& draws = t.renderer().draws;
  ASSERT_EQ(draws.size(), 6u);  // background + five sprites in view
  EXPECT_EQ(draws[0].color, (Color{0, 0, 1, 1}));
  // Order: b(-1), d(0), a(5), c(5) in tree order, then the higher sorting layer. Identify by x.
  std::vector<float> xs;
  for (size_t i = 1; i < draws.size(); ++i) xs.push_back(std::round(draws[i].positions[0].x * 100) / 100);
  // One unit is one pixel; the left edge of a sprite at x is at x - 5 - 200 on screen.
  EXPECT_EQ(xs, (std::vector<float>{105, 125, 95, 115, 135}));
  EXPECT_EQ(cam->LastDrawnCount(), 5);
  // Everything was drawn clipped to the camera's rectangle (y down).
  for (size_t i = 0; i < draws.size(); ++i) {
    ASSERT_TRUE(draws[i].clip.has_value());
    EXPECT_EQ(*draws[i].clip, (Rect{0, 0, 400, 600}));
  }
  EXPECT_FALSE(t.renderer().clips.back().has_value());  // and the clip was lifted afterwards
}

TEST(Scene2dCamera, MaterialsReachTheRenderer) {
  RecApp t(800, 600);
  auto* camObj = t.world().CreateObject("cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 300;
  cam->clearFlags = CameraClearFlags::Nothing;
  auto* o = t.world().CreateObject("item");
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = MakeSprite(t, "s", 10, 10);
  sr->color = {1, 1, 1, 0.5f};
  sr->material = SpriteMaterial::Silhouette({0.2f, 0.3f, 0.4f, 1});
  t.Frames(1);
  ASSERT_EQ(t.renderer().draws.size(), 1u);  // nothing cleared
  EXPECT_EQ(t.renderer().draws[0].material, Material::Silhouette);
  EXPECT_EQ(t.renderer().draws[0].color, (Color{0.2f, 0.3f, 0.4f, 0.5f}));
  sr->material = SpriteMaterial::Additive();
  t.Frames(1);
  EXPECT_EQ(t.renderer().draws[0].material, Material::Additive);
  EXPECT_EQ(t.renderer().draws[0].color, (Color{1, 1, 1, 0.5f}));
}

TEST(Scene2dCamera, CamerasDrawByDepthAndStopWhenDisabledOrDestroyed) {
  RecApp t(800, 600);
  auto* front = t.world().CreateObject("front")->AddComponent<Camera>();
  front->depth = 1;
  front->backgroundColor = {1, 0, 0, 1};
  auto* back = t.world().CreateObject("back")->AddComponent<Camera>();
  back->depth = -1;
  back->backgroundColor = {0, 1, 0, 1};
  t.Frames(1);
  ASSERT_EQ(t.renderer().draws.size(), 2u);
  EXPECT_EQ(t.renderer().draws[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(t.renderer().draws[1].color, (Color{1, 0, 0, 1}));
  front->SetEnabled(false);
  t.Frames(1);
  EXPECT_EQ(t.renderer().draws.size(), 1u);
  t.world().Destroy(back->gameObject());
  t.Frames(2);
  EXPECT_EQ(t.renderer().draws.size(), 0u);
}

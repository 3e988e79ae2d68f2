// Larger tap targets: the round areas that wanted items grow to (the geometry as a table of
// layouts, then the game's own tap path through a scene at two zooms).
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestSupport.h"
#include "scene/TapTargets.h"
#include "util/Access.h"

using namespace scene_test;
using korvix::taptargets::GrowTapAreas;

namespace {

std::vector<Vec2> Square(Vec2 c, float side) {
  const float h = side / 2;
  return {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
}

Rect BoundsOf(const std::vector<Vec2>& pts) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (Vec2 p : pts) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool In(Vec2 p, const std::vector<Vec2>& poly) { return poly.size() >= 3 && platform::PointInPolygon(p, poly); }

}  // namespace

// Every layout keeps three promises: a grown area stays inside the picture, no point of the
// picture answers for two items, and an item keeps its own outline. The table says how large
// each grown area comes out (0 = none) and a point it must answer.
TEST(TapAreas, GrowToTheSizeAskedWithoutMeetingAnotherItemOrLeavingThePicture) {
  const Rect picture{0, 0, 1000, 800};
  struct Case {
    const char* name;
    std::vector<std::vector<Vec2>> outlines;
    float minSize;
    std::vector<float> diameter;     // expected size across of each grown area (0 = none)
    std::vector<Vec2> answers;       // a point each item answers through its grown area (or {} )
  };
  const Case cases[] = {
      {"a small item alone", {Square({500, 400}, 20)}, 100, {100}, {{545, 400}}},
      {"an item as large as asked", {Square({500, 400}, 100)}, 100, {0}, {{}}},
      {"a long thin item grows across", {{{400, 395}, {600, 395}, {600, 405}, {400, 405}}}, 100, {100}, {{500, 445}}},
      {"two items close together share the room", {Square({500, 400}, 20), Square({560, 400}, 20)}, 100, {60, 60},
       {{472, 400}, {588, 400}}},
      {"a small item beside a large one stops at its outline", {Square({500, 400}, 20), Square({680, 400}, 300)}, 100,
       {60, 0}, {{472, 400}, {}}},
      {"an item at the picture's edge grows inwards", {Square({5, 400}, 10)}, 100, {100}, {{90, 400}}},
      // In a corner the area moves in as far as it can while it still covers the item, and
      // is cut to the picture.
      {"an item in the picture's corner", {Square({995, 795}, 10)}, 100, {86.8f}, {{930, 760}}},
      // Zoomed in the same size on screen is fewer world units, zoomed out more.
      {"zoomed in: the item is large enough on screen", {Square({500, 400}, 60)}, 50, {0}, {{}}},
      {"zoomed out: the item grows further", {Square({500, 400}, 60)}, 200, {200}, {{590, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto grown = GrowTapAreas(c.outlines, c.minSize, picture);
    ASSERT_EQ(grown.size(), c.outlines.size());
    for (size_t i = 0; i < grown.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.diameter[i] == 0) {
        EXPECT_TRUE(grown[i].empty());
        continue;
      }
      ASSERT_FALSE(grown[i].empty());
      const Rect b = BoundsOf(grown[i]);
      EXPECT_NEAR(std::max(b.w, b.h), c.diameter[i], c.diameter[i] * 0.01f);
      EXPECT_GE(b.x, picture.x - 0.01f);
      EXPECT_GE(b.y, picture.y - 0.01f);
      EXPECT_LE(b.xMax(), picture.xMax() + 0.01f);
      EXPECT_LE(b.yMax(), picture.yMax() + 0.01f);
      EXPECT_TRUE(In(c.answers[i], grown[i])) << c.answers[i].x << "," << c.answers[i].y;
      EXPECT_FALSE(In(c.answers[i], c.outlines[i])) << "the point lies outside the outline";
      // The area still covers the middle of its own item.
      EXPECT_TRUE(In(BoundsOf(c.outlines[i]).Center(), grown[i]));
    }
    // No point answers for two items (own outline or grown area).
    for (float y = 0; y <= 800; y += 2.5f)
      for (float x = 0; x <= 1000; x += 2.5f) {
        int owners = 0;
        for (size_t i = 0; i < grown.size(); ++i) owners += In({x, y}, c.outlines[i]) || In({x, y}, grown[i]) ? 1 : 0;
        ASSERT_LE(owners, 1) << "at " << x << "," << y;
      }
  }
}

TEST(TapAreas, NothingGrowsWithoutASizeOrAnOutline) {
  EXPECT_TRUE(GrowTapAreas({Square({500, 400}, 20)}, 0, {0, 0, 1000, 800})[0].empty());
  EXPECT_TRUE(GrowTapAreas({{{1, 1}, {2, 2}}}, 100, {0, 0, 1000, 800})[0].empty()) << "two points are no outline";
  EXPECT_TRUE(GrowTapAreas({Square({500, 400}, 20)}, NAN, {0, 0, 1000, 800})[0].empty());
}

// Through the game's tap path: a tap just beside a small wanted item finds it once the player
// asks for larger targets, and the growth follows the zoom and the option at once.
TEST(TapTargetsInScene, ATapBesideASmallItemFindsItAtTheSizeAndZoomChosen) {
  struct Case {
    const char* name;
    int step;          // 0 off, 1 = 80 points, 2 = 120 points
    float halfHeight;  // camera: 384 = zoom 1 (1 world unit a pixel), 192 = zoom 2
    float offset;      // world units right of the gun's middle (its outline ends at 30)
    bool finds;
  };
  const Case cases[] = {
      {"off: beside the outline is a miss", 0, 384, 36, false},
      {"large: within 40 of the middle", 1, 384, 36, true},
      {"large: past 40 is a miss", 1, 384, 45, false},
      {"larger: within 60", 2, 384, 55, true},
      {"zoomed in the gun is large enough: no growth", 1, 192, 36, false},
      {"zoomed in, larger: 120 points are 60 units, within 30", 2, 192, 29.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture f;
    korvix::Access::Values v;
    v.tapTargets = c.step;
    korvix::Access::Apply(v);
    f.Init();
    f.Start();
    EventLog log(f.mgr);
    auto* gun = f.Item("gun");
    ASSERT_NE(gun, nullptr);
    f.Controller()->ShowView(c.halfHeight, gun->gameObject()->LocalPosition());
    f.Step(2);
    const Vec2 at = SceneFixture::Centre(gun) + Vec2{c.offset, 0};
    const Vec3 screen = f.cam->WorldToScreenPoint(Vec3(at));
    f.Tap(screen.xy());
    EXPECT_EQ(log.finds == std::vector<std::string>{"gun"}, c.finds);
    EXPECT_EQ(log.mistakes, c.finds ? 0 : 1);
  }
}

TEST(TapTargetsInScene, SwitchingTheOptionOffTakesTheGrowthAwayAtOnce) {
  SceneFixture f;
  korvix::Access::Values v;
  v.tapTargets = 2;
  korvix::Access::Apply(v);
  f.Init();
  f.Start();
  f.Step(1);
  auto* gun = f.Item("gun");
  auto* col = gun->Collider();
  ASSERT_FALSE(col->Reach().empty());
  const auto* grower = f.mgr->gameObject()->GetComponent<korvix::TapTargetGrower>();
  ASSERT_NE(grower, nullptr);
  const int updates = grower->Updates();
  f.Step(5);
  EXPECT_EQ(grower->Updates(), updates) << "a still view is measured once";
  korvix::Access::Apply(korvix::Access::Values{});
  f.Step(1);
  EXPECT_TRUE(col->Reach().empty());
  // A found item gives up its room to the others.
  korvix::Access::Apply(v);
  f.Step(1);
  EXPECT_FALSE(col->Reach().empty());
  f.mgr->onItemClick(gun);
  f.Step(2);
  EXPECT_TRUE(col->Reach().empty());
}

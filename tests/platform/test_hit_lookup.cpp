// Fast lookups behind hit-testing: the per-world list of enabled components, tree order
// between components, the outline's reach used to reject far points, and scene hit-tests that
// must not depend on the order in which colliders were switched on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestApp.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"

using namespace platform;
using testing_support::TestApp;

namespace {

std::vector<Vec2> Box(float half) { return {{-half, -half}, {half, -half}, {half, half}, {-half, half}}; }

// One camera at one unit per pixel over an 800 x 600 window: world point = screen point.
struct HitLookupTest : ::testing::Test {
  TestApp t{1.0 / 60.0, 800, 600};
  EventSystem* events = nullptr;
  void SetUp() override {
    events = t.world().CreateObject("EventSystem")->AddComponent<EventSystem>();
    auto* c = t.world().CreateObject("cam");
    c->SetLocalPosition({400, 300, -10});
    c->AddComponent<Camera>()->orthographicSize = 300;
  }
  GameObject* Item(const std::string& name, Vec2 at, int order, GameObject* parent = nullptr) {
    auto* o = t.world().CreateObject(name, parent);
    o->SetPosition(Vec3(at));
    o->AddComponent<SpriteRenderer>()->sortingOrder = order;
    o->AddComponent<PolygonCollider2D>()->points = Box(20);
    return o;
  }
  std::string HitAt(Vec2 p) {
    auto r = events->RaycastScene(p);
    return r.object ? r.object->Name() : "";
  }
};

}  // namespace

TEST_F(HitLookupTest, EqualOrdersGoToTheLaterInTreeWhateverTheEnableOrder) {
  auto* a = Item("a", {400, 300}, 0);
  auto* b = Item("b", {400, 300}, 0);
  EXPECT_EQ(HitAt({400, 300}), "b");
  // Switching b off and on lists it again after a; tree order still decides.
  b->GetComponent<PolygonCollider2D>()->SetEnabled(false);
  b->GetComponent<PolygonCollider2D>()->SetEnabled(true);
  a->SetActive(false);
  a->SetActive(true);
  EXPECT_EQ(HitAt({400, 300}), "b");
  // Reordering the tree changes the winner; a higher order beats tree order.
  b->SetSiblingIndex(0);
  EXPECT_EQ(HitAt({400, 300}), "a");
  b->GetComponent<SpriteRenderer>()->sortingOrder = 1;
  EXPECT_EQ(HitAt({400, 300}), "b");
  // A child comes after its parent in tree order.
  auto* child = Item("child", {400, 300}, 1, b);
  EXPECT_EQ(HitAt({400, 300}), "child");
  child->SetParent(a, true);
  b->SetSiblingIndex(5);
  EXPECT_EQ(HitAt({400, 300}), "b");  // b now follows a and a's child
}

TEST_F(HitLookupTest, DisabledDestroyedAndReplacedCollidersFollowAtOnce) {
  auto* a = Item("a", {400, 300}, 0);
  auto* col = a->GetComponent<PolygonCollider2D>();
  EXPECT_EQ(HitAt({400, 300}), "a");
  col->SetEnabled(false);
  EXPECT_EQ(HitAt({400, 300}), "");
  col->SetEnabled(true);
  auto* copy = t.world().Instantiate(*a);
  copy->SetName("copy");
  EXPECT_EQ(HitAt({400, 300}), "copy");
  t.world().DestroyImmediate(copy);
  EXPECT_EQ(HitAt({400, 300}), "a");
  t.world().DestroyImmediate(col);
  EXPECT_EQ(HitAt({400, 300}), "");
  // A collider added to an object created outside the tree joins when it is attached.
  a->AddComponent<PolygonCollider2D>()->points = Box(5);
  EXPECT_EQ(HitAt({400, 300}), "a");
}

TEST_F(HitLookupTest, NewPointsAreUsedAtOnceAndFarReachingOutlinesAreNotRejected) {
  auto* o = Item("o", {400, 300}, 0);
  auto* col = o->GetComponent<PolygonCollider2D>();
  EXPECT_EQ(HitAt({470, 300}), "");
  col->points = Box(80);  // grown after the first test
  EXPECT_EQ(HitAt({470, 300}), "o");
  col->points = {{100, -5}, {110, -5}, {110, 5}, {100, 5}};  // far from the origin
  EXPECT_EQ(HitAt({505, 300}), "o");
  EXPECT_EQ(HitAt({400, 300}), "");
  // The offset, the rotation and a negative, uneven scale all move the area with it.
  col->points = Box(5);
  col->offset = {0, 60};
  o->transform.localRotation = 90;
  o->SetLocalScale({-2, 0.5f});
  Vec2 expected = o->TransformPoint(col->offset);  // (400 - 30, 300)
  EXPECT_NEAR(expected.x, 370, 1e-3);
  EXPECT_NEAR(expected.y, 300, 1e-3);
  EXPECT_EQ(HitAt(expected), "o");
  EXPECT_EQ(HitAt({400, 300}), "");
  // Outlines with a point that is not a number never reject on reach, and never crash.
  col->offset = {};
  col->points = {{-5, -5}, {5, -5}, {NAN, 5}, {-5, 5}};
  EXPECT_TRUE(std::isinf(col->points.Radius()));
  (void)HitAt({400, 300});
}

TEST(HitOutline, ReachBoundsEveryPointAndReadsLikeItsVector) {
  const std::vector<std::vector<Vec2>> cases = {{}, {{3, 4}}, {{-6, 8}, {1, 1}, {0, -2}}, {{1e-3f, 0}}};
  const float reach[] = {0, 5, 10, 1e-3f};
  for (size_t i = 0; i < cases.size(); ++i) {
    PolygonOutline o = cases[i];
    EXPECT_FLOAT_EQ(o.Radius(), reach[i]) << i;
    EXPECT_EQ(o.size(), cases[i].size());
    EXPECT_TRUE(o == cases[i]);
    const std::vector<Vec2>& v = o;
    EXPECT_EQ(v.data(), o.Points().data());
  }
}

TEST(WorldRegistry, TreeOrderAndRegisteredComponentsOfOneWorld) {
  TestApp t;
  auto& w = t.world();
  auto* r1 = w.CreateObject("r1");
  auto* r2 = w.CreateObject("r2");
  auto* k1 = w.CreateObject("k1", r1);
  auto* k2 = w.CreateObject("k2", r1);
  auto* c1 = r1->AddComponent<Camera>();
  auto* c1b = r1->AddComponent<Camera>();
  auto* k1c = k1->AddComponent<Camera>();
  auto* k2c = k2->AddComponent<Camera>();
  auto* r2c = r2->AddComponent<Camera>();
  struct Case {
    Component* a;
    Component* b;
    bool less;
  };
  const Case cases[] = {
      {c1, c1b, true},  {c1b, c1, false}, {c1, k1c, true},  {k1c, c1, false}, {k1c, k2c, true},
      {k2c, k1c, false}, {k2c, r2c, true}, {r2c, c1, false}, {c1, c1, false},  {nullptr, c1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(World::TreeOrderLess(c.a, c.b), c.less) << c.a << " " << c.b;

  // All cameras by depth, ties in tree order, whatever the order they were enabled in.
  r1->SetActive(false);
  r1->SetActive(true);
  k1c->depth = 1;
  auto all = Camera::AllCameras(w);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], c1);
  EXPECT_EQ(all[1], c1b);
  EXPECT_EQ(all[2], k2c);
  EXPECT_EQ(all[3], r2c);
  EXPECT_EQ(all[4], k1c);
  k2->tag = "MainCamera";
  r2->tag = "MainCamera";
  EXPECT_EQ(Camera::Main(w), k2c);
  k2->SetActive(false);
  EXPECT_EQ(Camera::Main(w), r2c);
  EXPECT_EQ(Camera::AllCameras(w).size(), 4u);

  // The first event system in tree order is the current one.
  auto* e2 = r2->AddComponent<EventSystem>();
  auto* e1 = k1->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(w), e1);
  e1->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(w), e2);
}

// The fast hit-test picks exactly what a plain walk of the tree picks (every enabled collider
// in tree order, the later one winning ties), over random scenes with shared sorting orders,
// rotations, uneven and negative scales, offsets, nested objects and switched-off parts.
TEST_F(HitLookupTest, AgreesWithAPlainWalkOfTheTree) {
  uint32_t s = 12345;
  auto next = [&s] { return s = s * 1664525u + 1013904223u; };
  auto pick = [&](int n) { return static_cast<int>(next() >> 8) % n; };
  std::vector<GameObject*> made;
  for (int i = 0; i < 120; ++i) {
    GameObject* parent = made.empty() || pick(3) ? nullptr : made[static_cast<size_t>(pick(static_cast<int>(made.size())))];
    auto* o = t.world().CreateObject("o" + std::to_string(i), parent);
    o->SetLocalPosition({static_cast<float>(pick(800)) - (parent ? 400 : 0), static_cast<float>(pick(600)) - (parent ? 300 : 0), 0});
    o->transform.localRotation = static_cast<float>(pick(360));
    o->SetLocalScale({(pick(2) ? 1 : -1) * (0.5f + pick(20) / 10.f), 0.5f + pick(20) / 10.f});
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sortingOrder = pick(3);
    sr->sortingLayer = pick(4) == 0 ? 1 : 0;
    auto* col = o->AddComponent<PolygonCollider2D>();
    std::vector<Vec2> poly;
    const int corners = 3 + pick(6);
    for (int j = 0; j < corners; ++j) poly.push_back({static_cast<float>(pick(120)) - 40, static_cast<float>(pick(120)) - 40});
    col->points = poly;
    col->offset = {static_cast<float>(pick(40)) - 20, static_cast<float>(pick(40)) - 20};
    if (pick(10) == 0) col->SetEnabled(false);
    if (pick(15) == 0) o->SetActive(false);
    made.push_back(o);
  }
  auto reference = [&](Vec2 p) -> GameObject* {
    PolygonCollider2D* best = nullptr;
    int bl = 0, bo = 0;
    for (auto* c : t.world().FindAll<PolygonCollider2D>()) {
      if (!c->IsActiveAndEnabled()) continue;
      Vec2 sc = c->gameObject()->LossyScale();
      if (sc.x == 0 || sc.y == 0) continue;
      if (!PointInPolygon(c->gameObject()->InverseTransformPoint(p) - c->offset, c->EffectivePoints())) continue;
      auto* sr = c->gameObject()->GetComponent<SpriteRenderer>();
      if (!best || sr->sortingLayer > bl || (sr->sortingLayer == bl && sr->sortingOrder >= bo)) {
        best = c;
        bl = sr->sortingLayer;
        bo = sr->sortingOrder;
      }
    }
    return best ? best->gameObject() : nullptr;
  };
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    Vec2 p{static_cast<float>(pick(8000)) / 10, static_cast<float>(pick(6000)) / 10};
    GameObject* want = reference(p);
    hits += want != nullptr;
    ASSERT_EQ(events->RaycastScene(p).object, want) << p.x << "," << p.y;
  }
  EXPECT_GT(hits, 300);  // the scene is busy enough for ties and overlaps to matter
}

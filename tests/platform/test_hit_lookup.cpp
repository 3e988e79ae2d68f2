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

// The world pose worked out plainly from the local transforms down the parent chain (the same
// sums and products as the engine, so the answers agree to the bit), never from a kept pose.
GameObject::WorldPose PlainPose(const GameObject* o) {
  std::vector<const GameObject*> chain;
  for (; o; o = o->Parent()) chain.push_back(o);
  GameObject::WorldPose w;
  for (size_t i = chain.size(); i-- > 0;) {
    const Transform& t = chain[i]->LocalTransform();
    if (i + 1 == chain.size()) {
      w = {t.localPosition, t.localRotation, t.localScale};
      continue;
    }
    const Vec2 scaled = t.localPosition.xy() * w.scale;
    const Vec2 p = w.position.xy() + (w.rotation == 0 ? scaled : Rotate(scaled, w.rotation));
    w = {{p.x, p.y, w.position.z + t.localPosition.z}, w.rotation + t.localRotation, w.scale * t.localScale};
  }
  return w;
}

// What a tap at this world point should hit, by walking every enabled collider in tree order
// (the later one winning ties) with plainly worked-out poses.
GameObject* PlainHit(World& w, Vec2 p) {
  PolygonCollider2D* best = nullptr;
  int bl = 0, bo = 0;
  for (auto* c : w.FindAll<PolygonCollider2D>()) {
    if (!c->IsActiveAndEnabled()) continue;
    const GameObject::WorldPose pose = PlainPose(c->gameObject());
    if (!(std::fabs(pose.scale.x) > 1e-12f) || !(std::fabs(pose.scale.y) > 1e-12f)) continue;
    if (!PointInPolygon(pose.InverseTransformPoint(p) - c->Offset(), c->EffectivePoints())) continue;
    auto* sr = c->gameObject()->GetComponent<SpriteRenderer>();
    if (!best || sr->sortingLayer > bl || (sr->sortingLayer == bl && sr->sortingOrder >= bo)) {
      best = c;
      bl = sr->sortingLayer;
      bo = sr->sortingOrder;
    }
  }
  return best ? best->gameObject() : nullptr;
}

// A random scene of n items with shared sorting orders, rotations, uneven and negative scales,
// offsets, nested objects and switched-off parts.
struct RandomScene {
  World& w;
  uint32_t s = 12345;
  std::vector<Handle<GameObject>> made;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  int Pick(int n) { return static_cast<int>(Next() >> 8) % n; }
  GameObject* Any() {
    std::erase_if(made, [](const Handle<GameObject>& h) { return !h; });
    return made.empty() ? nullptr : made[static_cast<size_t>(Pick(static_cast<int>(made.size())))].Get();
  }
  std::vector<Vec2> Outline() {
    std::vector<Vec2> poly;
    const int corners = 3 + Pick(6);
    for (int j = 0; j < corners; ++j) poly.push_back({static_cast<float>(Pick(120)) - 40, static_cast<float>(Pick(120)) - 40});
    return poly;
  }
  Vec2 Scale() { return {(Pick(2) ? 1 : -1) * (0.5f + Pick(20) / 10.f), 0.5f + Pick(20) / 10.f}; }
  Vec2 Offset() { return {static_cast<float>(Pick(40)) - 20, static_cast<float>(Pick(40)) - 20}; }
  void Build(int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* parent = made.empty() || Pick(3) ? nullptr : Any();
      auto* o = w.CreateObject("o" + std::to_string(i), parent);
      o->SetLocalPosition({static_cast<float>(Pick(800)) - (parent ? 400 : 0), static_cast<float>(Pick(600)) - (parent ? 300 : 0), 0});
      o->SetLocalRotation(static_cast<float>(Pick(360)));
      o->SetLocalScale(Scale());
      auto* sr = o->AddComponent<SpriteRenderer>();
      sr->sortingOrder = Pick(3);
      sr->sortingLayer = Pick(4) == 0 ? 1 : 0;
      auto* col = o->AddComponent<PolygonCollider2D>();
      col->points = Outline();
      col->SetOffset(Offset());
      if (Pick(10) == 0) col->SetEnabled(false);
      if (Pick(15) == 0) o->SetActive(false);
      made.push_back(MakeHandle(o));
    }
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
  col->SetOffset({0, 60});
  o->SetLocalRotation(90);
  o->SetLocalScale({-2, 0.5f});
  Vec2 expected = o->TransformPoint(col->Offset());  // (400 - 30, 300)
  EXPECT_NEAR(expected.x, 370, 1e-3);
  EXPECT_NEAR(expected.y, 300, 1e-3);
  EXPECT_EQ(HitAt(expected), "o");
  EXPECT_EQ(HitAt({400, 300}), "");
  // Outlines with a point that is not a number never reject on reach, and never crash.
  col->SetOffset({});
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
  RandomScene scene{t.world()};
  scene.Build(120);
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    Vec2 p{static_cast<float>(scene.Pick(8000)) / 10, static_cast<float>(scene.Pick(6000)) / 10};
    GameObject* want = PlainHit(t.world(), p);
    hits += want != nullptr;
    ASSERT_EQ(events->RaycastScene(p).object, want) << p.x << "," << p.y;
  }
  EXPECT_GT(hits, 300);  // the scene is busy enough for ties and overlaps to matter
}

// Taps keep agreeing with the plain walk while, between them, things move, turn, scale, change
// parents, switch on and off, change outline or offset, are destroyed or copied, and the camera
// pans and zooms; poses are read in between (as drawing does) and frames run, so kept poses and
// boxes are both fresh and out of date when a tap comes.
TEST_F(HitLookupTest, AgreesWithAPlainWalkAsThingsMoveBetweenTaps) {
  World& w = t.world();
  RandomScene scene{w, 777};
  scene.Build(80);
  GameObject* camObj = w.Find("cam");
  auto* cam = camObj->GetComponent<Camera>();
  int hits = 0, taps = 0;
  for (int step = 0; step < 400; ++step) {
    for (int ops = 1 + scene.Pick(3); ops > 0; --ops) {
      GameObject* o = scene.Any();
      if (!o) break;
      auto* col = o->GetComponent<PolygonCollider2D>();
      const Vec3 at{static_cast<float>(scene.Pick(800)) - 100, static_cast<float>(scene.Pick(600)) - 100, 0};
      switch (scene.Pick(14)) {
        case 0: o->SetLocalPosition(at); break;
        case 1: o->SetLocalRotation(static_cast<float>(scene.Pick(360))); break;
        case 2: o->SetLocalScale(scene.Pick(10) ? scene.Scale() : Vec2{0, 1}); break;
        case 3: o->SetPosition(at); break;
        case 4: o->SetParent(scene.Pick(3) ? scene.Any() : nullptr, scene.Pick(2) == 0); break;
        case 5: o->SetActive(!o->ActiveSelf()); break;
        case 6: if (col) col->SetEnabled(!col->IsEnabled()); break;
        case 7: if (col) col->points = scene.Outline(); break;
        case 8: if (col) col->SetOffset(scene.Offset()); break;
        case 9: if (scene.Pick(3) == 0) w.DestroyImmediate(o); break;
        case 10: scene.made.push_back(MakeHandle(w.Instantiate(*o, scene.Pick(2) ? scene.Any() : nullptr))); break;
        case 11:
          camObj->SetLocalPosition({at.x + 100, at.y + 100, -10});
          cam->orthographicSize = 150.f + static_cast<float>(scene.Pick(300));
          break;
        case 12: (void)o->Position(); break;  // a read brings o and its ancestors up to date
        default: t.Frames(1); break;           // drawing reads every pose
      }
    }
    ASSERT_EQ(camObj->Position(), PlainPose(camObj).position) << "step " << step;
    for (int q = 0; q < 5; ++q, ++taps) {
      const Vec2 screen{static_cast<float>(scene.Pick(8000)) / 10, static_cast<float>(scene.Pick(6000)) / 10};
      GameObject* want = PlainHit(w, cam->ScreenToWorldPoint(Vec3(screen)).xy());
      hits += want != nullptr;
      ASSERT_EQ(events->RaycastScene(screen).object, want) << "step " << step << " at " << screen.x << "," << screen.y;
    }
  }
  EXPECT_GT(hits, taps / 8);  // enough of the taps land on something for the moves to matter
}

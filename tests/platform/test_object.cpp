/*
 * Steps a small world of objects frame by frame and checks hook order, activation, deferred
 * destruction, handles, transforms and cloning. Recorder components append "id:hook" strings to a
 * log owned by the fixture and reached through a global pointer, so a test can compare a whole
 * sequence at once. The usual path is to build objects, clear the log of setup entries, toggle
 * state or run frames, then compare what was added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApp.h"

using namespace platform;
using testing_support::TestApp;

namespace {

// Set only between SetUp and TearDown. Every Recorder hook dereferences it unchecked, so no
// Recorder may wake, run or die outside that span.
std::vector<std::string>* gLog = nullptr;

class Recorder : public ComponentT<Recorder> {
 public:
  // Read when a hook fires, not when the component is added: a hook that runs inside AddComponent
  // logs an empty prefix, as in ":awake".
  std::string id;
  void Awake() override { gLog->push_back(id + ":awake"); }
  void OnEnable() override { gLog->push_back(id + ":enable"); }
  void Start() override { gLog->push_back(id + ":start"); }
  void Update() override { gLog->push_back(id + ":update"); }
  void LateUpdate() override { gLog->push_back(id + ":late"); }
  void OnDisable() override { gLog->push_back(id + ":disable"); }
  void OnDestroy() override { gLog->push_back(id + ":destroy"); }
};

struct ObjectTest : ::testing::Test {
  std::vector<std::string> log;
  TestApp t;
  void SetUp() override { gLog = &log; }
  void TearDown() override {
    // Must come before the pointer is cleared, or those hooks would write through null.
    t.app.reset();  // destroy hooks still log
    gLog = nullptr;
  }
  // The id is set only after AddComponent returns, so on an active object the awake and enable
  // entries lack it; on an inactive one they come later and carry it.
  Recorder* Add(GameObject* o, const std::string& id) {
    auto* r = o->AddComponent<Recorder>();
    r->id = id;
    return r;
  }
};

}  // namespace

TEST_F(ObjectTest, LifecycleRunsInOrder) {
  auto* o = t.world().CreateObject("o");
  auto* r = o->AddComponent<Recorder>();
  // Awake and OnEnable run at once (id is not yet set: the log shows the order by prefix).
  r->id = "a";
  log.clear();
  t.Frames(2);
  // Start runs once, ahead of the first update; the second frame adds only update and late.
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "a:late", "a:update", "a:late"}));
  log.clear();
  o->SetActive(false);
  t.Frames(1);
  o->SetActive(true);
  t.world().Destroy(o);
  t.Frames(1);
  // Re-enabling brings no second awake or start, and the frame spent inactive adds nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "a:enable", "a:update", "a:late", "a:disable", "a:destroy"}));
}

TEST_F(ObjectTest, InactiveObjectDefersAwakeUntilActivated) {
  auto* o = t.world().CreateObject("o");
  o->SetActive(false);
  auto* r = Add(o, "x");
  (void)r;
  EXPECT_TRUE(log.empty());
  o->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"x:awake", "x:enable"}));
}

TEST_F(ObjectTest, ActiveFlagPropagatesToChildren) {
  auto* parent = t.world().CreateObject("p");
  auto* child = parent->CreateChild("c");
  auto* grand = child->CreateChild("g");
  Add(grand, "g");
  grand->SetActive(true);
  child->SetActive(false);
  EXPECT_TRUE(grand->ActiveSelf());
  // ActiveSelf reports the object's own flag, while ActiveInHierarchy also needs its ancestors
  // active.
  EXPECT_FALSE(grand->ActiveInHierarchy());
  log.clear();
  parent->SetActive(false);
  child->SetActive(true);  // still hidden by the parent
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  // One enable and no awake: the component already woke when it was added.
  EXPECT_EQ(log, (std::vector<std::string>{"g:enable"}));
}

TEST_F(ObjectTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
  struct Killer : ComponentT<Killer> {
    Handle<GameObject> victim;
    bool sawAlive = false;
    void Update() override {
      // An emptied handle yields null from Get(), which must not reach Destroy.
      if (!victim) return;
      gameObject()->world()->Destroy(victim.Get());
      sawAlive = static_cast<bool>(victim);  // still there until the frame ends
    }
  };
  auto* a = t.world().CreateObject("a");
  auto* b = t.world().CreateObject("b");
  Add(b, "b");
  auto* k = a->AddComponent<Killer>();
  k->victim = MakeHandle(b);
  log.clear();
  t.Frames(1);
  EXPECT_TRUE(k->sawAlive);
  EXPECT_FALSE(k->victim);
  EXPECT_EQ(t.world().Find("b"), nullptr);
  // b still updated in the frame it was destroyed in, then was disabled and destroyed.
  EXPECT_EQ(log, (std::vector<std::string>{"b:start", "b:update", "b:late", "b:disable", "b:destroy"}));
}

TEST_F(ObjectTest, HandlesGoEmptyWhenTargetsAreDestroyed) {
  auto* o = t.world().CreateObject("o");
  auto* child = o->CreateChild("c");
  auto* r = Add(child, "c");
  Handle<GameObject> ho = MakeHandle(o), hc = MakeHandle(child);
  // A base-typed handle to the same component as the typed one below; both must empty together.
  Handle<Component> hr = MakeHandle<Component>(r);
  Handle<Recorder> typed = MakeHandle(r);
  EXPECT_TRUE(ho && hc && hr && typed);
  // Takes effect without a frame, and takes the child and its component along.
  t.world().DestroyImmediate(o);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_FALSE(typed);
  EXPECT_EQ(typed.Get(), nullptr);
}

TEST_F(ObjectTest, DestroyingAComponentKeepsTheObject) {
  auto* o = t.world().CreateObject("o");
  auto* r = Add(o, "r");
  auto h = MakeHandle(r);
  t.world().Destroy(r);
  EXPECT_TRUE(h);  // deferred
  t.Frames(1);
  EXPECT_FALSE(h);
  EXPECT_NE(t.world().Find("o"), nullptr);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
}

TEST_F(ObjectTest, WorldTransformsComposeAndInvert) {
  auto* p = t.world().CreateObject("p");
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalRotation(90);
  p->SetLocalScale({2, 2});
  auto* c = p->CreateChild("c");
  c->SetLocalPosition({1, 0, 0});
  // Scale, then rotate, then move: (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
  Vec3 w = c->Position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  // The setter has to invert the parent's transform: world (0, 0) needs local (0, 5) here.
  c->SetPosition({0, 0, 0});
  EXPECT_NEAR(c->Position().x, 0, 1e-4);
  EXPECT_NEAR(c->Position().y, 0, 1e-4);
  // Re-parenting while keeping the world position.
  auto* q = t.world().CreateObject("q");
  q->SetLocalPosition({-5, 3, 0});
  c->SetPosition({4, 4, 0});
  // Keeping world (4, 4) under a parent at (-5, 3) means the local position becomes (9, 1).
  c->SetParent(q, true);
  EXPECT_NEAR(c->Position().x, 4, 1e-4);
  EXPECT_NEAR(c->Position().y, 4, 1e-4);
  EXPECT_EQ(c->Parent(), q);
}

TEST_F(ObjectTest, InstantiateCopiesTreeAndRemapsInnerReferences) {
  struct Linker : ComponentT<Linker> {
    Handle<GameObject> inner, outer;
    int value = 0;
    // Both handles are offered to the map; only a target inside the cloned tree is swapped for its
    // copy, so outer still points at the original.
    void RemapReferences(const CloneMap& m) override { m.Remap(inner); m.Remap(outer); }
  };
  auto* outside = t.world().CreateObject("outside");
  auto* root = t.world().CreateObject("root");
  auto* kid = root->CreateChild("kid");
  kid->SetLocalPosition({3, 4, 0});
  auto* l = root->AddComponent<Linker>();
  l->inner = MakeHandle(kid);
  l->outer = MakeHandle(outside);
  l->value = 7;
  Add(kid, "k");
  log.clear();
  GameObject* copy = t.world().Instantiate(*root);
  ASSERT_NE(copy, root);
  auto* l2 = copy->GetComponent<Linker>();
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->value, 7);
  EXPECT_EQ(l2->inner.Get(), copy->Find("kid"));
  EXPECT_EQ(l2->outer.Get(), outside);
  EXPECT_EQ(copy->Find("kid")->LocalPosition(), (Vec3{3, 4, 0}));
  // The "k" prefix shows that fields are copied before the clone's Awake runs.
  EXPECT_EQ(log, (std::vector<std::string>{"k:awake", "k:enable"}));  // the copy woke up
}

TEST_F(ObjectTest, AddingDuringUpdateStartsNextFrame) {
  struct Spawner : ComponentT<Spawner> {
    bool done = false;
    void Update() override {
      // Without this guard the second frame would spawn again and add another ":awake" and
      // ":enable" to the log.
      if (done) return;
      done = true;
      auto* o = gameObject()->world()->CreateObject("spawned");
      auto* r = o->AddComponent<Recorder>();
      r->id = "s";
    }
  };
  t.world().CreateObject("sp")->AddComponent<Spawner>();
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{":awake", ":enable"}));
  log.clear();
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"s:start", "s:update", "s:late"}));
}

// Scene bundles become live scenes: the scene's component factories on a small bundle made
// in the test (and on bundles that lie), and a whole shipped scene played through the real
// pointer dispatch until every wanted item is found.
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "content/BundleWriter.h"
#include "content/SceneBundle.h"
#include "content/SceneTemplate.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "scene/SceneComponents.h"
#include "demos/SceneDemo.h"

using namespace scene_test;
using korvix::HOGameSceneManager;

namespace {

// Three tests take scene bundles from serialized bytes to a running scene. Built does the shared
// half: it registers the component factories, writes and reads back the bundle, then builds a
// template from it. A failed read returns early, leaving tpl null and the reason in error, so a
// test checks tpl before instantiating it. The first two tests use a small bundle edited in
// memory, while the last loads a scene through the demo and drives it with injected presses. Each
// resets the static state at both ends, because the scene manager is reachable through a static
// Instance.
struct Built {
  testing_support::TestApp t{1.0 / 60.0, 1024, 768};
  korvix::SceneComponentRegistry registry;
  std::shared_ptr<korvix::SceneTemplate> tpl;
  std::string error;
  explicit Built(const content_test::BundleWriter& w) {
    korvix::RegisterSceneComponents(registry);
    auto r = korvix::ReadSceneBundle(w.Write());
    if (!r.bundle) {
      error = r.error;
      return;
    }
    korvix::SceneTemplateOptions opt;
    opt.renderer = &t.app->renderer();
    opt.registry = &registry;
    tpl = korvix::BuildSceneTemplate(r.bundle, "crimescenes/kitchen", opt, error);
  }
};

// Returns a reference into the bundle's JSON header, so an edit made through it ends up in what
// Built later writes out.
nlohmann::json& Components(content_test::BundleWriter& w, int node) { return w.header["nodes"][node]["components"]; }

}  // namespace

TEST(SceneBundleComponents, ABundleBecomesAPlayableScene) {
  platform::StaticState::ResetAll();
  Built b(content_test::KitchenBundle());
  ASSERT_TRUE(b.tpl) << b.error;
  EXPECT_TRUE(b.tpl->skippedTypes.empty());
  auto* root = b.t.world().Instantiate(*b.tpl->root);
  auto* m = root->GetComponent<HOGameSceneManager>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(HOGameSceneManager::Instance.Get(), m);
  EXPECT_EQ(m->SceneWidth, 1024);
  ASSERT_EQ(m->HiddenItems().size(), 3u);
  ASSERT_TRUE(m->backgroundItem);
  // Every link points into the copy, not into the template.
  for (auto& h : m->HiddenItems()) EXPECT_EQ(h->gameObject()->world(), &b.t.world());
  auto* cup = m->HiddenItems()[1].Get();
  EXPECT_EQ(cup->itemName, "cup");
  ASSERT_NE(cup->PatchItemGO(), nullptr);
  EXPECT_EQ(cup->PatchItemGO()->Name(), "cup_patch");
  // The background is hit everywhere on its picture.
  EXPECT_NE(m->backgroundItem->Collider(), nullptr);

  auto* camObj = b.t.world().CreateObject("cam");
  auto* cam = camObj->AddComponent<platform::Camera>();
  m->InitForGame("standart", 1, 1, 0, -1, false, cam, "");
  // The bundle links three hidden items, but only two are picked for this level, so this list is
  // shorter than HiddenItems().
  EXPECT_EQ(m->ActiveItemsInSearch().size(), 2u);
  b.t.world().DestroyAll();
  platform::StaticState::ResetAll();
}

TEST(SceneBundleComponents, LyingBundlesAreRejectedOrRepaired) {
  // Each lie edits the first component of one node. With rejected set, the build must give no
  // template and a non-empty error; otherwise the scene must still load and play with the bad
  // entries dropped.
  struct Case {
    const char* what;
    void (*lie)(content_test::BundleWriter&);
    bool rejected;
  } cases[] = {
      {"item name is a number", [](content_test::BundleWriter& w) { Components(w, 2)[0]["itemName"] = 5; }, true},
      {"group is a text", [](content_test::BundleWriter& w) { Components(w, 2)[0]["bombGroup"] = "x"; }, true},
      {"closed is a number", [](content_test::BundleWriter& w) { Components(w, 2)[0]["isClosed"] = 1; }, true},
      {"patch beyond the nodes", [](content_test::BundleWriter& w) { Components(w, 3)[0]["patchItemGO"] = 99; }, true},
      {"item is its own patch", [](content_test::BundleWriter& w) { Components(w, 3)[0]["patchItemGO"] = 3; }, true},
      {"scene of no size", [](content_test::BundleWriter& w) { Components(w, 0)[0]["sceneWidth"] = 0; }, true},
      {"hidden list names the background",
       [](content_test::BundleWriter& w) { Components(w, 0)[0]["hiddenItems"] = {1, 2, 2, 3}; }, false},
  };
  for (auto& c : cases) {
    platform::StaticState::ResetAll();
    // A fresh bundle for each case, so one lie never carries over into the next.
    auto w = content_test::KitchenBundle();
    c.lie(w);
    // Capture spans both the build and the instantiation, so a warning from either step is seen.
    // The rejected branch leaves early and therefore has to stop the capture itself.
    platform::Log::StartCapture();
    Built b(w);
    if (c.rejected) {
      platform::Log::StopCapture();
      EXPECT_FALSE(b.tpl) << c.what;
      EXPECT_FALSE(b.error.empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(b.tpl) << c.what << ": " << b.error;
    auto* root = b.t.world().Instantiate(*b.tpl->root);
    auto lines = platform::Log::StopCapture();
    auto* m = root->GetComponent<HOGameSceneManager>();
    // The node without an item is skipped (and logged); the doubled item is taken once.
    auto* camObj = b.t.world().CreateObject("cam");
    m->InitForGame("standart", 1, 1, 0, -1, false, camObj->AddComponent<platform::Camera>(), "");
    // From {1, 2, 2, 3}, node 1 drops out and the second 2 is ignored, which leaves nodes 2 and 3.
    EXPECT_EQ(m->ActiveItemsInSearch().size(), 2u) << c.what;
    bool logged = false;
    for (auto& l : lines) logged |= l.find("has no HOGameHiddenItem") != std::string::npos;
    EXPECT_TRUE(logged) << c.what;
    b.t.world().DestroyAll();
  }
  platform::StaticState::ResetAll();
}

TEST(SceneBundleComponents, EveryWantedItemOfAShippedSceneCanBeFoundByTapping) {
  platform::StaticState::ResetAll();
  testing_support::TestApp t{1.0 / 60.0, 1280, 720};
  platform::ServicesConfig cfg{SEEKWELL_DATA_DIR, "", 3, true};
  platform::Services services(cfg);
  auto info = korvix::BuildSceneDemo(*t.app, "kitchen");
  // Loading runs over several frames. The limit of 120 frames at 1/60 s is two simulated seconds,
  // and a failure ends the wait early.
  for (int i = 0; i < 120 && !info.play->Loaded() && !info.play->Failed(); ++i) t.Frames(1);
  ASSERT_TRUE(info.play->Loaded());
  t.Frames(2);
  auto* m = info.play->manager.Get();
  auto* cam = info.camera->GetComponent<platform::Camera>();
  auto* events = platform::EventSystem::Current(t.world());
  ASSERT_GE(m->ActiveItemsInSearch().size(), 3u);
  EXPECT_NE(m->BombItem(), nullptr);
  auto status = info.panel->GetItemsStatus();
  for (auto* it : m->ActiveItemsAtStartArray())
    EXPECT_NE(std::find(status.begin(), status.end(), it->itemName), status.end()) << it->itemName;

  // A tap on the bare background is a mistake.
  auto* bg = m->backgroundItem.Get();
  ASSERT_NE(bg, nullptr);
  // Walks along y = 700 in steps of 37 pixels and taps only where the raycast hits the background
  // itself, so no item is found by accident. The loop ends at the first counted mistake.
  for (float x = 20; x < 1280 && info.play->Mistakes() == 0; x += 37) {
    auto hit = events->RaycastScene({x, 700});
    if (hit.object != bg->gameObject()) continue;
    t.app->input().PushDown(1, {x, 700});
    t.Frames(1);
    t.app->input().PushUp(1, {x, 700});
    t.Frames(1);
  }
  EXPECT_EQ(info.play->Mistakes(), 1);

  // A copy, because found items leave the manager's own list while the loop below is running. The
  // handles also show when an item has been destroyed.
  std::vector<platform::Handle<korvix::HOGameHiddenItem>> wanted;
  for (auto& h : m->ActiveItemsInSearch()) wanted.push_back(h);
  for (auto& h : wanted) {
    auto* it = h.Get();
    ASSERT_NE(it, nullptr);
    // Copied by value, since the messages and panel lookups below still need the name after the
    // item is gone.
    const std::string name = it->itemName;
    // Bring it into view, then look for a screen point where a press lands on it.
    bool moved = false;
    m->ZoomOutAndMoveCam(it->LocalPos(), 0.05f, [&] { moved = true; });
    // The move should take 0.05 s; 30 frames allow half a second for its callback.
    for (int i = 0; i < 30 && !moved; ++i) t.Frames(1);
    ASSERT_TRUE(moved);
    // World-space bounds, sampled below in steps of a tenth. An item may be partly covered, so its
    // centre is not assumed to be pressable: a box at x = 100 with width 50 is first tried at x =
    // 105.
    platform::Rect box = it->Renderer()->Bounds();
    std::optional<Vec2> spot;
    for (float fy = 0.1f; fy < 1 && !spot; fy += 0.1f)
      for (float fx = 0.1f; fx < 1 && !spot; fx += 0.1f) {
        Vec3 s = cam->WorldToScreenPoint({box.x + box.w * fx, box.y + box.h * fy, 0});
        if (events->RaycastScene(s.xy()).object == it->gameObject()) spot = s.xy();
      }
    ASSERT_TRUE(spot) << name << " cannot be pressed anywhere";
    // Press and release share one point and get a frame each, so this counts as a tap and not as a
    // drag.
    t.app->input().PushDown(1, *spot);
    t.Frames(1);
    t.app->input().PushUp(1, *spot);
    t.Frames(1);
    // The item may already be destroyed here, so the handle is tested before it is read.
    EXPECT_TRUE(!h || h->IsFounded) << name;
    t.Seconds(0.6);  // it flies away and goes back to the scene manager
    EXPECT_FALSE(h) << name;
    ASSERT_NE(info.panel->GetItemPreview(name), nullptr) << name;
    EXPECT_EQ(info.panel->GetItemPreview(name)->Status(), "found") << name;
  }
  EXPECT_FALSE(m->ExistsItemsToSearch());
  t.Seconds(3);
  EXPECT_TRUE(info.play->Won());
  // Still only the background tap: finding the items added no mistakes.
  EXPECT_EQ(info.play->Mistakes(), 1);
  t.world().DestroyAll();
  platform::StaticState::ResetAll();
}

/*
 * Checks how a scene bundle becomes a tree of game objects that can be copied into a world. A
 * bundle is written in code, read back by ReadSceneBundle and passed to BuildSceneTemplate along
 * with a registry of component factories. The tests then inspect the finished template, the error
 * text of a rejected one, or a copy made with Instantiate. Each test constructs its own Built, so
 * edits to a bundle header must be made before that constructor runs.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "content/BundleWriter.h"
#include "content/SceneTemplate.h"
#include "platform/Log.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"

using namespace korvix;
using platform::GameObject;
using platform::Handle;

namespace {

// Stand-ins for the scene's own components, holding references to other nodes.
struct FakeSceneManager : platform::ComponentT<FakeSceneManager> {
  std::vector<Handle<GameObject>> hiddenItems;
  Handle<GameObject> background;
  float sceneWidth = 0;
  // Every handle to another node has to be passed to the map here. One left out would keep
  // pointing into the template after a copy, which the instantiate test detects by comparing
  // pointers.
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(hiddenItems);
    m.Remap(background);
  }
};
struct FakeHiddenItem : platform::ComponentT<FakeHiddenItem> {
  std::string itemName;
  Handle<GameObject> patch;
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(patch); }
};

// Registers factories for two component types only. The kitchen bundle also holds HOGameBackground
// and HOGameHiddenItemPatch, and the test for unknown types relies on those two having no factory.
SceneComponentRegistry MakeRegistry() {
  SceneComponentRegistry r;
  r.Register("HOGameSceneManager", [](SceneComponentContext& ctx) {
    auto* c = ctx.object.AddComponent<FakeSceneManager>();
    std::vector<GameObject*> items;
    GameObject* bg = nullptr;
    // A false return rejects the whole scene, not just this component, even though the component
    // has already been added to the object.
    if (!ctx.NodeRefs("hiddenItems", &items) || !ctx.NodeRef("backgroundItem", &bg)) return false;
    for (auto* g : items) c->hiddenItems.push_back(platform::MakeHandle(g));
    c->background = platform::MakeHandle(bg);
    c->sceneWidth = ctx.fields.value("sceneWidth", 0.0f);
    return true;
  });
  r.Register("HOGameHiddenItem", [](SceneComponentContext& ctx) {
    auto* c = ctx.object.AddComponent<FakeHiddenItem>();
    // The default covers only an absent key. A value of another type, such as the number 5, makes
    // the json library throw, and the build is expected to report that as an error naming the
    // component type.
    c->itemName = ctx.fields.value("itemName", std::string());
    GameObject* patch = nullptr;
    if (!ctx.NodeRef("patchItemGO", &patch)) return false;
    c->patch = platform::MakeHandle(patch);
    return true;
  });
  return r;
}

// Members are destroyed in reverse order, so the template goes before the registry and the app
// whose renderer it was built with. Keep the app declared first.
struct Built {
  testing_support::TestApp t;
  SceneComponentRegistry registry = MakeRegistry();
  std::shared_ptr<SceneTemplate> tpl;
  std::string error;
  explicit Built(content_test::BundleWriter w = content_test::KitchenBundle()) {
    auto r = ReadSceneBundle(w.Write());
    // A failed read leaves the template null and keeps the reader's message, so a test checks tpl
    // first and prints error whichever stage failed.
    if (!r.bundle) {
      error = r.error;
      return;
    }
    SceneTemplateOptions opt;
    opt.renderer = &t.app->renderer();
    opt.registry = &registry;
    tpl = BuildSceneTemplate(r.bundle, "crimescenes/kitchen", opt, error);
  }
};

}  // namespace

TEST(SceneTemplate, BuildsADetachedTree) {
  Built b;
  ASSERT_TRUE(b.tpl) << b.error;
  GameObject& root = *b.tpl->root;
  EXPECT_EQ(root.Name(), "crimescenes/kitchen");
  EXPECT_EQ(root.world(), nullptr);
  EXPECT_EQ(b.t.world().ObjectCount(), 0u);  // nothing entered the world
  ASSERT_EQ(root.ChildCount(), 1u);
  GameObject* bg = root.Find("background");
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->LocalPosition(), (platform::Vec3{512, 384, 10}));
  GameObject* knife = root.Find("background/knife_item01_diff1_layout_1");
  ASSERT_TRUE(knife);
  EXPECT_EQ(knife->LocalRotation(), 15);
  EXPECT_FALSE(root.Find("background/cup_silhouette_1_1")->ActiveSelf());
  EXPECT_TRUE(root.Find("background/cup_item01_diff1_layout_1/cup_patch"));

  auto* mgr = root.GetComponent<FakeSceneManager>();
  ASSERT_TRUE(mgr);
  EXPECT_EQ(mgr->sceneWidth, 1024);
  ASSERT_EQ(mgr->hiddenItems.size(), 3u);
  EXPECT_EQ(mgr->hiddenItems[0].Get(), knife);
  EXPECT_EQ(mgr->background.Get(), bg);
  EXPECT_EQ(knife->GetComponent<FakeHiddenItem>()->itemName, "knife");

  // Pictures are in the renderer's cache under the bundle path and sprite name.
  ASSERT_EQ(b.tpl->textures.size(), 3u);
  int w = 0, h = 0;
  ASSERT_TRUE(b.t.app->renderer().TextureSize(b.tpl->textures[1], w, h));
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 4);
  // The empty byte list holds no picture to decode, so getting the same handle back shows that the
  // lookup was answered from the cache under this key.
  EXPECT_EQ(b.t.app->renderer().LoadTextureFromMemory("crimescenes/kitchen#knife", {}), b.tpl->textures[1]);

  // Sprites and hit polygons become the engine's renderer and collider.
  auto* sr = knife->GetComponent<platform::SpriteRenderer>();
  ASSERT_TRUE(sr);
  EXPECT_EQ(sr->sortingOrder, 40);
  EXPECT_EQ(sr->sprite->texture, b.tpl->textures[1]);
  EXPECT_EQ(sr->sprite->Size(), (platform::Vec2{6, 2}));  // 12 x 4 pixels at 2 pixels per unit
  EXPECT_EQ(sr->material.kind, platform::Material::Plain);
  auto* silhouette = root.Find("background/cup_silhouette_1_1")->GetComponent<platform::SpriteRenderer>();
  EXPECT_EQ(silhouette->material.kind, platform::Material::Silhouette);
  auto* col = knife->GetComponent<platform::PolygonCollider2D>();
  ASSERT_TRUE(col);
  EXPECT_EQ(col->points.size(), 4u);
  EXPECT_FALSE(root.GetComponent<platform::SpriteRenderer>());
  EXPECT_FALSE(bg->GetComponent<platform::PolygonCollider2D>());
}

TEST(SceneTemplate, UnknownTypesAreLoggedOnceAndSkipped) {
  // Capture has to begin before Built is constructed, because the constructor does the building
  // and logging.
  platform::Log::StartCapture();
  Built b;
  auto lines = platform::Log::StopCapture();
  ASSERT_TRUE(b.tpl) << b.error;
  // The comparison is exact, so each skipped type must be listed once and in this order.
  EXPECT_EQ(b.tpl->skippedTypes, (std::vector<std::string>{"HOGameBackground", "HOGameHiddenItemPatch"}));
  int mentions = 0;
  // The comparison adds 1 for each matching line and 0 otherwise.
  for (auto& l : lines) mentions += l.find("unknown component type \"HOGameBackground\"") != std::string::npos;
  EXPECT_EQ(mentions, 1);
}

TEST(SceneTemplate, AFactoryRejectingItsFieldsRejectsTheWholeScene) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* error;
  } cases[] = {
      {"node index beyond the bundle", [](nlohmann::json& h) { h["nodes"][0]["components"][0]["hiddenItems"] = {2, 99}; },
       "hiddenItems[1]: node index 99 out of range"},
      {"node index of the wrong type", [](nlohmann::json& h) { h["nodes"][3]["components"][0]["patchItemGO"] = "five"; },
       "patchItemGO: expected a node index"},
      {"list that is not a list", [](nlohmann::json& h) { h["nodes"][0]["components"][0]["hiddenItems"] = 2; },
       "hiddenItems: expected a list"},
      {"field the factory reads with the wrong type", [](nlohmann::json& h) { h["nodes"][2]["components"][0]["itemName"] = 5; },
       "HOGameHiddenItem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bundle for each case keeps one edit from leaking into the next. In the first case
    // the list is {2, 99}: entry 0 is accepted and entry 1 fails, hence hiddenItems[1] in the
    // message.
    auto w = content_test::KitchenBundle();
    c.edit(w.header);
    Built b(w);
    EXPECT_FALSE(b.tpl);
    EXPECT_NE(b.error.find(c.error), std::string::npos) << b.error;
  }
}

TEST(SceneTemplate, InstantiateCopiesTheTreeAndPointsReferencesAtTheCopy) {
  Built b;
  ASSERT_TRUE(b.tpl) << b.error;
  GameObject* scene = b.t.world().Instantiate(*b.tpl->root);
  b.t.Frames(1);
  ASSERT_NE(scene, b.tpl->root.get());
  auto* mgr = scene->GetComponent<FakeSceneManager>();
  ASSERT_TRUE(mgr);
  GameObject* knife = scene->Find("background/knife_item01_diff1_layout_1");
  // Names are equal in the template and the copy, so only the pointer tells whether the handle was
  // moved to the copy's own knife.
  EXPECT_EQ(mgr->hiddenItems[0].Get(), knife);
  EXPECT_EQ(mgr->background.Get(), scene->Find("background"));
  auto* cup = scene->Find("background/cup_item01_diff1_layout_1")->GetComponent<FakeHiddenItem>();
  EXPECT_EQ(cup->patch.Get(), scene->Find("background/cup_item01_diff1_layout_1/cup_patch"));
  EXPECT_FALSE(scene->Find("background/cup_silhouette_1_1")->ActiveInHierarchy());
  // The copied collider is hit where the item lies in the world: the background sits at
  // (512, 384) and the knife 300, 200 further, turned by 15 degrees.
  auto* col = knife->GetComponent<platform::PolygonCollider2D>();
  platform::Vec2 centre = knife->Position().xy();
  EXPECT_NEAR(centre.x, 812, 1e-3);
  EXPECT_TRUE(col->OverlapPoint(centre));
  // This offset is in the knife's own axes and is turned with it, while the next one runs straight
  // along the world's y axis and must miss.
  EXPECT_TRUE(col->OverlapPoint(centre + platform::Rotate({2.5f, 1.5f}, 15)));
  EXPECT_FALSE(col->OverlapPoint(centre + platform::Vec2{0, 3.5f}));

  // The template survives the copy being destroyed, and can be copied again.
  b.t.world().Destroy(scene);
  // A frame runs between the destruction and the second copy, so the template is used again after
  // the world has moved on.
  b.t.Frames(1);
  GameObject* again = b.t.world().Instantiate(*b.tpl->root);
  EXPECT_TRUE(again->Find("background/knife_item01_diff1_layout_1"));
}

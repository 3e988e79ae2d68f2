// Pointer dispatch: UI first, then the front-most scene collider; release and click rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "test_scene2d_support.h"

using namespace platform;
using scene2d_test::RecApp;

namespace {

std::vector<std::string>* gLog = nullptr;

class Probe : public ComponentT<Probe>, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  std::string id;
  PointerEventData last;
  void OnPointerDown(PointerEventData& e) override {
    last = e;
    gLog->push_back(id + ":down");
  }
  void OnPointerUp(PointerEventData& e) override {
    last = e;
    gLog->push_back(id + ":up");
  }
  void OnPointerClick(PointerEventData& e) override {
    last = e;
    gLog->push_back(id + ":click");
  }
};

// A scene seen by one camera at one unit per pixel over an 800 x 600 window, world = screen.
struct DispatchTest : ::testing::Test {
  std::vector<std::string> log;
  RecApp t{800, 600};
  Camera* cam = nullptr;
  void SetUp() override {
    gLog = &log;
    t.world().CreateObject("EventSystem")->AddComponent<EventSystem>();
    auto* c = t.world().CreateObject("cam");
    c->SetLocalPosition({400, 300, -10});
    cam = c->AddComponent<Camera>();
    cam->orthographicSize = 300;
  }
  void TearDown() override {
    t.app.reset();
    gLog = nullptr;
  }
  // A square item of the given half size, with a collider and a sprite order.
  Probe* Item(const std::string& id, Vec2 center, float half, int order, GameObject* parent = nullptr) {
    auto* o = t.world().CreateObject(id, parent);
    o->SetPosition(Vec3(center));
    o->AddComponent<SpriteRenderer>()->sortingOrder = order;
    o->AddComponent<PolygonCollider2D>()->points = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    auto* p = o->AddComponent<Probe>();
    p->id = id;
    return p;
  }
  void Tap(Vec2 p, int finger = 0) {
    t.input().PushDown(finger, p);
    t.Frames(1);
    t.input().PushUp(finger, p);
    t.Frames(1);
  }
};

}  // namespace

TEST_F(DispatchTest, FrontMostColliderGetsThePressAndTheClick) {
  Item("background", {400, 300}, 400, -10);
  Item("low", {200, 200}, 50, 1);
  Item("high", {220, 200}, 50, 2);
  Item("tieA", {600, 400}, 30, 3);
  Item("tieB", {600, 400}, 30, 3);  // same order, later in the tree: in front
  Tap({210, 200});
  Tap({600, 400});
  Tap({700, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"high:down", "high:up", "high:click", "tieB:down", "tieB:up", "tieB:click",
                                           "background:down", "background:up", "background:click"}));
}

TEST_F(DispatchTest, DisabledCollidersAndInactiveObjectsLetThePressThrough) {
  Item("background", {400, 300}, 400, -10);
  auto* front = Item("front", {200, 200}, 50, 5);
  front->gameObject()->GetComponent<PolygonCollider2D>()->SetEnabled(false);
  auto* hidden = Item("hidden", {200, 200}, 50, 6);
  hidden->gameObject()->SetActive(false);
  auto* deaf = Item("deaf", {200, 200}, 50, 7);
  deaf->SetEnabled(false);  // hit, but its handler is off: nothing receives the press
  t.input().PushDown(0, {200, 200});
  t.Frames(1);
  EXPECT_TRUE(log.empty());
  t.input().PushUp(0, {200, 200});
  t.Frames(1);
  deaf->gameObject()->SetActive(false);
  Tap({200, 200});
  EXPECT_EQ(log, (std::vector<std::string>{"background:down", "background:up", "background:click"}));
}

TEST_F(DispatchTest, ReleaseGoesToThePressedObjectWhereverTheFingerIs) {
  auto* a = Item("a", {200, 200}, 50, 1);
  Item("b", {600, 200}, 50, 1);
  t.input().PushDown(3, {200, 200});
  t.Frames(1);
  t.input().PushMove(3, {400, 250});
  t.Frames(1);
  t.input().PushUp(3, {600, 200});  // over b: a gets the release, nobody the click
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:down", "a:up"}));
  EXPECT_EQ(a->last.pointerId, 3);
  EXPECT_EQ(a->last.pressPosition, (Vec2{200, 200}));
  EXPECT_EQ(a->last.position, (Vec2{600, 200}));
  EXPECT_EQ(a->last.pressEventCamera.Get(), cam);
  // Moving off and back before the release still clicks (the press and release are what count).
  log.clear();
  t.input().PushDown(0, {200, 200});
  t.Frames(1);
  t.input().PushMove(0, {600, 200});
  t.Frames(1);
  t.input().PushMove(0, {205, 195});
  t.Frames(1);
  t.input().PushUp(0, {205, 195});
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:down", "a:up", "a:click"}));
  EXPECT_EQ(a->last.delta, (Vec2{0, 0}));
}

TEST_F(DispatchTest, TwoFingersAreTrackedApartAndACancelGivesNoClick) {
  Item("a", {200, 200}, 50, 1);
  Item("b", {600, 200}, 50, 1);
  t.input().PushDown(0, {200, 200});
  t.input().PushDown(1, {600, 200});
  t.Frames(1);
  t.input().PushUp(1, {600, 200});
  t.input().PushCancel(0);
  t.Frames(1);
    // Touches are handled in the order the input lists them.
  EXPECT_EQ(log, (std::vector<std::string>{"a:down", "b:down", "a:up", "b:up", "b:click"}));
}

TEST_F(DispatchTest, ObjectsDestroyedOrDeactivatedAfterThePressGetNothingMore) {
  auto* a = Item("a", {200, 200}, 50, 1);
  auto* b = Item("b", {600, 200}, 50, 1);
  t.input().PushDown(0, {200, 200});
  t.input().PushDown(1, {600, 200});
  t.Frames(1);
  t.world().Destroy(a->gameObject());
  b->gameObject()->SetActive(false);
  t.Frames(1);
  t.input().PushUp(0, {200, 200});
  t.input().PushUp(1, {600, 200});
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:down", "b:down"}));
  // A handler that destroys at once its own object during the press does no harm either.
  class Killer : public ComponentT<Killer>, public IPointerDownHandler {
   public:
    void OnPointerDown(PointerEventData&) override { gameObject()->world()->DestroyImmediate(gameObject()); }
  };
  auto* k = Item("k", {400, 500}, 20, 1);
  k->gameObject()->AddComponent<Killer>();
  Tap({400, 500});
  EXPECT_EQ(t.world().Find("k"), nullptr);
}

TEST_F(DispatchTest, EventBubblesToTheNearestAncestorThatHandlesIt) {
  auto* parentProbe = t.world().CreateObject("group")->AddComponent<Probe>();
  parentProbe->id = "group";
  auto* child = t.world().CreateObject("part", parentProbe->gameObject());
  child->SetPosition({300, 300, 0});
  child->AddComponent<PolygonCollider2D>()->points = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  Tap({300, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"group:down", "group:up", "group:click"}));
}

TEST_F(DispatchTest, FrontCameraTakesThePressInsideItsRectangleOnly) {
  // A second camera on the right half shows another part of the world.
  auto* c2 = t.world().CreateObject("cam2");
  c2->SetLocalPosition({5000, 5000, -10});
  auto* side = c2->AddComponent<Camera>();
  side->depth = 5;
  side->orthographicSize = 300;
  side->rect = {0.5f, 0, 0.5f, 1};  // 400 x 600 px, sees x 4800..5200
  Item("main", {600, 300}, 100, 1);
  Item("side", {5000, 5000}, 100, 1);
  Tap({600, 300});  // right half: the side camera looks at (5000, 5000)
  Tap({100, 300});  // left half: only the main camera; nothing there
  EXPECT_EQ(log, (std::vector<std::string>{"side:down", "side:up", "side:click"}));
  // The scene camera's culling mask also decides what it can hit.
  side->cullingMask = 0;
  Tap({600, 300});
  EXPECT_EQ(log.back(), "main:click");
}

// ---- UI in front of the scene --------------------------------------------------------------

struct UiOverSceneTest : DispatchTest {
  Canvas* canvas = nullptr;
  Image* panel = nullptr;
  Probe* item = nullptr;
  void SetUp() override {
    DispatchTest::SetUp();
    item = Item("item", {400, 300}, 100, 1);
    canvas = CreateCanvas(t.world(), "ui", {800, 600});
    auto* p = CreateUIObject(t.world(), canvas->gameObject(), "panel");
    p->GetComponent<RectTransform>()->SetSizeDelta({100, 100});  // centred: 350..450
    panel = p->AddComponent<Image>();
  }
};

TEST_F(UiOverSceneTest, AnImageOverAColliderTakesThePress) {
  Tap({400, 300});
  EXPECT_TRUE(log.empty());  // the image has no handler: it swallows the press
  Tap({320, 300});           // beside the panel the item gets it
  EXPECT_EQ(log, (std::vector<std::string>{"item:down", "item:up", "item:click"}));
  auto* es = EventSystem::Current(t.world());
  EXPECT_TRUE(es->IsPointerOverUI({400, 300}));
  EXPECT_EQ(es->Raycast({400, 300}).object, panel->gameObject());
  EXPECT_EQ(es->Raycast({320, 300}).object, item->gameObject());
}

TEST_F(UiOverSceneTest, PressesFallThroughWhatDoesNotBlock) {
  struct Case {
    const char* what;
    std::function<void()> make, undo;
  };
  CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
  Case cases[] = {
      {"not a raycast target", [&] { panel->raycastTarget = false; }, [&] { panel->raycastTarget = true; }},
      {"group blocks no raycasts", [&] { group->blocksRaycasts = false; }, [&] { group->blocksRaycasts = true; }},
      {"raycaster off", [&] { canvas->gameObject()->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
       [&] { canvas->gameObject()->GetComponent<GraphicRaycaster>()->SetEnabled(true); }},
      {"image disabled", [&] { panel->SetEnabled(false); }, [&] { panel->SetEnabled(true); }},
      {"panel inactive", [&] { panel->gameObject()->SetActive(false); }, [&] { panel->gameObject()->SetActive(true); }},
      {"canvas disabled", [&] { canvas->SetEnabled(false); }, [&] { canvas->SetEnabled(true); }},
  };
  for (auto& c : cases) {
    log.clear();
    c.make();
    Tap({400, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"item:down", "item:up", "item:click"})) << c.what;
    c.undo();
    log.clear();
    Tap({400, 300});
    EXPECT_TRUE(log.empty()) << c.what << " (restored)";
  }
  // A non-interactable group still blocks (it only stops the controls inside from reacting).
  group->interactable = false;
  Tap({400, 300});
  EXPECT_TRUE(log.empty());
}

TEST_F(UiOverSceneTest, TopMostElementAndCanvasWin) {
  auto* over = CreateUIObject(t.world(), canvas->gameObject(), "over");
  over->GetComponent<RectTransform>()->SetSizeDelta({50, 50});
  over->AddComponent<Image>();
  auto* overProbe = over->AddComponent<Probe>();
  overProbe->id = "over";
  auto* basePanelProbe = panel->gameObject()->AddComponent<Probe>();
  basePanelProbe->id = "panel";
  Tap({400, 300});  // 'over' is drawn later, so it is on top
  Tap({440, 300});  // outside 'over', inside the panel
  EXPECT_EQ(log, (std::vector<std::string>{"over:down", "over:up", "over:click", "panel:down", "panel:up", "panel:click"}));
  // A second canvas with a higher sorting order is above the first one.
  log.clear();
  auto* top = CreateCanvas(t.world(), "popup", {800, 600}, 0, 10);
  auto* cover = CreateUIObject(t.world(), top->gameObject(), "cover");
  cover->GetComponent<RectTransform>()->StretchToParent();
  cover->AddComponent<Image>();
  auto* coverProbe = cover->AddComponent<Probe>();
  coverProbe->id = "cover";
  Tap({400, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"cover:down", "cover:up", "cover:click"}));
  EXPECT_EQ(coverProbe->last.pressEventCamera.Get(), nullptr);  // overlay UI: no camera
}

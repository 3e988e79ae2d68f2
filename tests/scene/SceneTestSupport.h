/*
 * Drives a real game scene from tests. The SceneFixture constructor clears the static state,
 * creates services, event system and camera, and calls Build, which turns a list of ItemSpec into
 * objects and registers them with the scene manager. A test then calls Init to choose mode,
 * difficulty and layout, and Start to open input and begin play, in that order. Tap and Drag push
 * touches and step frames, and EventLog turns the manager's events into lists and counters to
 * compare.
 */
#pragma once
// A small hidden-object scene built in code for the scene tests: a 1024 x 768 picture with a
// background and a few items at known places, the game camera showing it one world unit per
// pixel on a 1024 x 768 window, and an event system, so that injected touches go through the
// real pointer dispatch.
#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/SceneFeedback.h"

namespace scene_test {

using platform::Rect;
using platform::Vec2;
using platform::Vec3;

struct ItemSpec {
  std::string objectName;  // carries the level pattern
  std::string itemName;
  // x and y are the corner with the smallest coordinates; Build adds half the size, so {100, 500,
  // 80, 40} is centred on (140, 520).
  Rect box;                // world units (= screen pixels at zoom 1)
  bool closed = false;
  bool patch = false;
};

// One pixel per unit makes the sprite exactly as large in the world as the polygon BoxPolygon
// gives for the same size.
inline platform::SpritePtr BoxSprite(float w, float h) {
  auto s = std::make_shared<platform::Sprite>();
  s->name = "box";
  s->textureWidth = static_cast<int>(w);
  s->textureHeight = static_cast<int>(h);
  s->rect = {0, 0, w, h};
  s->pixelsPerUnit = 1;
  return s;
}

// Corners lie around the origin because Build places objects by their centre: 80 x 40 runs from
// (-40, -20) to (40, 20).
inline std::vector<Vec2> BoxPolygon(float w, float h) {
  return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

// Three standart items of difficulty 1 layout 1, one of layout 10 (never in layout 1), one
// silhouette item and a passive piece of scenery.
inline std::vector<ItemSpec> DefaultItems() {
  return {
      {"Knife_item01_diff1_layout_1", "Knife", {100, 500, 80, 40}, false, true},
      {"gun_item01_diff1_layout_1", "gun", {400, 300, 60, 60}},
      {"cup_item01_diff1_layout_1", "cup", {700, 600, 50, 50}},
      {"lamp_item01_diff1_layout_10", "lamp", {800, 150, 60, 60}},
      {"key_silhouette_1_1", "key", {250, 150, 40, 40}},
  };
}

class SceneFixture {
 public:
  // Declared first, so it is destroyed last, after the services and the input hold.
  testing_support::TestApp t;
  std::unique_ptr<platform::Services> services;
  platform::GameObject* camObj = nullptr;
  platform::Camera* cam = nullptr;
  platform::GameObject* root = nullptr;
  korvix::HOGameSceneManager* mgr = nullptr;
  platform::GameObject* passive = nullptr;
  // Raw pointers in spec order. They dangle once the scene is destroyed, and Build only appends,
  // so clear the list before building again.
  std::vector<korvix::HOGameHiddenItem*> items;
  std::vector<std::string> sounds;
  // Until Start() the scene takes no input, as under a level controller whose level is not yet
  // in play.
  platform::Hold notInPlay;

  explicit SceneFixture(std::vector<ItemSpec> specs = DefaultItems(), int width = 1024, int height = 768)
      : t(1.0 / 60.0, width, height) {
    // Runs before the hold is taken and the hooks are set, so that state left by an earlier test
    // does not carry over.
    platform::StaticState::ResetAll();
    notInPlay = korvix::HOGameSceneManager::canInput.Take("test: level not in play");
    platform::ServicesConfig cfg;
    cfg.seed = 7;
    cfg.fixedSeed = true;
    services = std::make_unique<platform::Services>(cfg, std::make_unique<platform::ManualClock>());
    // The lambda captures this, so it is valid only while the fixture lives at this address.
    korvix::SceneFeedback::playSound = [this](const std::string& s) { sounds.push_back(s); };
    auto& w = t.world();
    w.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
    camObj = w.CreateObject("GameCamera");
    cam = camObj->AddComponent<platform::Camera>();
    // Half the visible height: 2 x 384 units on 768 pixels is one unit per pixel. With the centre
    // at (512, 384), world and screen coordinates coincide; a window of another height breaks
    // that.
    cam->orthographicSize = 384;
    camObj->SetPosition({512, 384, -10});
    Build(std::move(specs));
  }
  ~SceneFixture() {
    // Objects go first, while the app and the services, which are destroyed after this body, still
    // exist.
    t.world().DestroyAll();
    platform::StaticState::ResetAll();
  }

  void Build(std::vector<ItemSpec> specs) {
    auto& w = t.world();
    root = w.CreateObject("scene");
    auto* bg = root->CreateChild("background");
    bg->SetLocalPosition({512, 384, 0});
    auto* bgr = bg->AddComponent<platform::SpriteRenderer>();
    bgr->sprite = BoxSprite(1024, 768);
    bg->AddComponent<platform::PolygonCollider2D>()->points = BoxPolygon(1024, 768);
    auto* bgc = bg->AddComponent<korvix::HOGameBackground>();

    passive = root->CreateChild("rug_passive");
    passive->SetLocalPosition({600, 400, 0});
    auto* pr = passive->AddComponent<platform::SpriteRenderer>();
    pr->sprite = BoxSprite(100, 40);
    pr->sortingOrder = 1;
    passive->AddComponent<platform::PolygonCollider2D>()->points = BoxPolygon(100, 40);
    auto* pc = passive->AddComponent<korvix::HOGamePassiveItem>();

    mgr = root->AddComponent<korvix::HOGameSceneManager>();
    mgr->SceneWidth = 1024;
    mgr->SceneHeight = 768;
    mgr->backgroundItem = platform::MakeHandle(bgc);
    mgr->passiveItems.push_back(platform::MakeHandle(pc));
    // Items are drawn above the rug, which has order 1, and a later spec is drawn above an earlier
    // one it overlaps.
    int order = 10;
    for (auto& s : specs) {
      auto* o = root->CreateChild(s.objectName);
      o->SetLocalPosition({s.box.x + s.box.w / 2, s.box.y + s.box.h / 2, 0});
      auto* r = o->AddComponent<platform::SpriteRenderer>();
      r->sprite = BoxSprite(s.box.w, s.box.h);
      r->sortingOrder = order++;
      o->AddComponent<platform::PolygonCollider2D>()->points = BoxPolygon(s.box.w, s.box.h);
      auto* it = o->AddComponent<korvix::HOGameHiddenItem>();
      it->itemName = s.itemName;
      it->isClosed = s.closed;
      if (s.patch) {
        auto* p = root->CreateChild(s.objectName + "_patch");
        // The patch is a sibling of the item, not its child, so the same local position puts both
        // in one place.
        p->SetLocalPosition(o->LocalPosition());
        p->AddComponent<platform::SpriteRenderer>()->sprite = BoxSprite(s.box.w, 8);
        it->patchItemGO = platform::MakeHandle(p);
        mgr->patchItems.push_back(platform::MakeHandle(p->AddComponent<korvix::HOGameHiddenItemPatch>()));
      }
      mgr->hiddenItems.push_back(platform::MakeHandle(it));
      items.push_back(it);
    }
  }

  // Returns the first item with exactly this name, case included, or nullptr.
  korvix::HOGameHiddenItem* Item(const std::string& itemName) const {
    for (auto* it : items)
      if (it->itemName == itemName) return it;
    return nullptr;
  }
  // A world position, usable directly as a touch point because of the camera setup.
  static Vec2 Centre(const korvix::HOGameHiddenItem* it) { return it->gameObject()->Position().xy(); }

  // With bombIndx -1 the manager picks the bomb item itself.
  void Init(const std::string& mode = "standart", int diff = 1, int layout = 1, int bombSecs = 0, int bombIndx = -1,
            bool restore = false, const std::string& tutorial = "") {
    mgr->InitForGame(mode, diff, layout, bombSecs, bombIndx, restore, cam, tutorial);
    t.Frames(1);  // the camera controller starts
  }
  void Start(bool restore = false) {
    notInPlay.Release();
    mgr->StartGame(restore);
  }
  korvix::HOGameCam* Controller() const { return mgr->hoGameCam.Get(); }

  platform::Input& input() { return t.app->input(); }
  void Step(int n = 1) { t.Frames(n); }
  // Press and release get a frame each, so neither is lost in the other.
  void Tap(Vec2 p, int finger = 1) {
    input().PushDown(finger, p);
    Step();
    input().PushUp(finger, p);
    Step();
  }
  // Press at a, move to b in `steps` frames, release at b.
  void Drag(Vec2 a, Vec2 b, int steps = 4, int finger = 1) {
    // Takes steps + 2 frames. From x = 0 to 100 in 4 steps the moves go to 25, 50, 75 and 100, so
    // the finger is already at b when it is released.
    input().PushDown(finger, a);
    Step();
    for (int i = 1; i <= steps; ++i) {
      input().PushMove(finger, Vec2::Lerp(a, b, static_cast<float>(i) / steps));
      Step();
    }
    input().PushUp(finger, b);
    Step();
  }
};

// Collects the manager's events.
struct EventLog {
  std::vector<std::string> finds;
  int mistakes = 0;
  int bombStarts = 0;
  std::vector<float> progress;
  int explosions = 0;
  // The callbacks keep this pointer, so the log must stay where it is as long as the manager can
  // fire. Events raised before it is created are missed.
  explicit EventLog(korvix::HOGameSceneManager* m) {
    m->OnItemFindedEvent.Add(this, [this](std::vector<korvix::HOGameHiddenItem*> v) {
      for (auto* it : v) finds.push_back(it->itemName);
    });
    m->OnMistakeClickEvent.Add(this, [this] { ++mistakes; });
    m->OnItemCloseWordStartEvent.Add(this, [this](korvix::HOGameHiddenItem*) { ++bombStarts; });
    m->OnItemCloseWordProgressEvent.Add(this, [this](korvix::HOGameHiddenItem*, float p) { progress.push_back(p); });
    m->OnItemCloseWordCompleteEvent.Add(this, [this](std::vector<korvix::HOGameHiddenItem*>) { ++explosions; });
  }
};

}  // namespace scene_test

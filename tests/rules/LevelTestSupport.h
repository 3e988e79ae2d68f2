/*
 * Builds a complete level that tests can play without a window or real screens. LevelFixture
 * resets the static state, fixes the randomness and settings, builds the level screen and gives
 * its controller the recording screens, the recording adverts and a scene source. Play then has
 * the controller load a scene from MakeTemplate, waits for it to be ready and starts the game,
 * whose outcome lands in results. Tests act through taps and by calling the callbacks that
 * ScriptScreens and ScriptAds have kept, then run frames to see the effect.
 */
#pragma once
// A level played headless for the controller tests: the level screen of the game, a small
// crime scene built in code as a scene template (a 2048 x 1536 picture with items at known
// places), screens and adverts that record what was asked and wait for the test to answer,
// and taps through the real pointer dispatch.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestApp.h"
#include "content/SceneTemplate.h"
#include "content/TJ.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/HOGamePlayController.h"
#include "rules/LevelScreenRig.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/ItemsContainer.h"
#include "scene/SceneFeedback.h"

namespace rules_test {

using korvix::HOGamePlayController;
using Result = HOGamePlayController::FinishResults;
using State = HOGamePlayController::LevelState;
using platform::Rect;
using platform::Vec2;
using platform::Vec3;

struct ItemSpec {
  std::string objectName;
  std::string itemName;
  // Given by its minimum corner and size, while objects are placed by their centre: the knife at
  // {300, 900, 120, 60} has its centre at (360, 930).
  Rect box;  // world units of the 2048 x 1536 picture
};

// Three items of difficulty 1, layout 1 (standart and bomb) and three silhouette items.
inline std::vector<ItemSpec> DefaultItems() {
  return {
      {"knife_item01_diff1_layout_1", "knife", {300, 900, 120, 60}},
      {"gun_item01_diff1_layout_1", "gun", {900, 600, 100, 100}},
      {"cup_item01_diff1_layout_1", "cup", {1500, 1100, 90, 90}},
      {"key_silhouette_1_1", "key", {400, 500, 80, 80}},
      {"lamp_silhouette_1_1", "lamp", {1200, 1200, 80, 120}},
      {"boot_silhouette_1_1", "boot", {1700, 500, 100, 80}},
  };
}

// Fills in the sizes only and loads no picture. With one pixel per unit a w x h sprite covers
// exactly w x h world units, the same area as the collider from BoxPolygon.
inline platform::SpritePtr BoxSprite(const std::string& name, float w, float h) {
  auto s = std::make_shared<platform::Sprite>();
  s->name = name;
  s->textureWidth = static_cast<int>(w);
  s->textureHeight = static_cast<int>(h);
  s->rect = {0, 0, w, h};
  s->pixelsPerUnit = 1;
  return s;
}

inline std::vector<Vec2> BoxPolygon(float w, float h) {
  // The corners lie around the local origin, because each object sits at the centre of its box.
  return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

// A scene template as a bundle would give it: a detached tree with the scene manager on
// its root.
inline std::shared_ptr<korvix::SceneTemplate> MakeTemplate(const std::vector<ItemSpec>& specs) {
  auto t = std::make_shared<korvix::SceneTemplate>();
  t->name = "crimescenes/testroom";
  t->root = std::make_unique<platform::GameObject>("testroom");
  auto* root = t->root.get();
  auto* bg = root->CreateChild("background");
  // Centred here, the picture spans 0..2048 x 0..1536, so the boxes of the items can be read as
  // picture coordinates.
  bg->SetLocalPosition({1024, 768, 0});
  bg->AddComponent<platform::SpriteRenderer>()->sprite = BoxSprite("bg", 2048, 1536);
  bg->AddComponent<platform::PolygonCollider2D>()->points = BoxPolygon(2048, 1536);
  auto* bgc = bg->AddComponent<korvix::HOGameBackground>();
  auto* mgr = root->AddComponent<korvix::HOGameSceneManager>();
  mgr->SceneWidth = 2048;
  mgr->SceneHeight = 1536;
  mgr->backgroundItem = platform::MakeHandle(bgc);
  int order = 10;
  for (auto& s : specs) {
    auto* o = root->CreateChild(s.objectName);
    o->SetLocalPosition({s.box.x + s.box.w / 2, s.box.y + s.box.h / 2, 0});
    auto* r = o->AddComponent<platform::SpriteRenderer>();
    r->sprite = BoxSprite(s.itemName, s.box.w, s.box.h);
    // The order rises along the list, so where boxes overlap the later item is drawn above the
    // earlier one.
    r->sortingOrder = order++;
    o->AddComponent<platform::PolygonCollider2D>()->points = BoxPolygon(s.box.w, s.box.h);
    auto* it = o->AddComponent<korvix::HOGameHiddenItem>();
    it->itemName = s.itemName;
    // The manager lists the items in the order of the specs, which tests can rely on as long as
    // the random source does not shuffle.
    mgr->hiddenItems.push_back(platform::MakeHandle(it));
  }
  return t;
}

// Screens that record each request and keep its callback for the test to answer.
struct ScriptScreens : korvix::ILevelScreens {
  std::vector<std::string> calls;
  // Each holds only the latest request: a second show replaces the callback of the first. They are
  // empty until the screen has been asked for.
  std::function<void(PauseBtn)> pause;
  std::function<void(AddTimeBtn)> addTime;
  std::function<void(BombBtn)> bomb;
  std::function<void()> addTimeHidden, bombHidden, refillHidden;
  bool startOrFinish = false;
  // Set it to false to hold the level in the moment between the hide request and its end; the test
  // then calls addTimeHidden or bombHidden itself.
  bool autoHide = true;  // hide requests complete at once

  void CheckTimerVisibility() override { calls.push_back("timer"); }
  void StartPauseScreenShow(std::function<void(PauseBtn)> cb) override {
    calls.push_back("pause");
    pause = std::move(cb);
  }
  void AddTimeScreenShow(std::function<void(AddTimeBtn)> cb) override {
    calls.push_back("addtime");
    addTime = std::move(cb);
  }
  void AddTimeScreenHide(std::function<void()> done) override {
    calls.push_back("addtime_hide");
    if (autoHide) {
      if (done) done();
    } else {
      addTimeHidden = std::move(done);
    }
  }
  void BombScreenShow(std::function<void(BombBtn)> cb) override {
    calls.push_back("bomb");
    bomb = std::move(cb);
  }
  void BombScreenHide(std::function<void()> done) override {
    calls.push_back("bomb_hide");
    if (autoHide) {
      if (done) done();
    } else {
      bombHidden = std::move(done);
    }
  }
  void LifeRefillScreenShowHints(std::function<void()> hidden) override {
    calls.push_back("refill");
    // Kept whatever autoHide says, so the test has to call it to report the refill screen as
    // closed.
    refillHidden = std::move(hidden);
  }
  bool StartOrFinishScreenShowing() const override { return startOrFinish; }
  // Compares whole names, so Count("bomb") leaves out "bomb_hide".
  int Count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

struct ScriptAds : korvix::ILevelAds {
  std::vector<std::string> placements;
  std::function<void(Result)> pending;
  std::optional<Result> answerAtOnce;
  void ShowAd(const std::string& placement, std::function<void(Result)> cb) override {
    placements.push_back(placement);
    // With an answer set, the callback runs inside ShowAd, before the caller gets control back.
    // Otherwise the advert stays open until the test calls pending.
    if (answerAtOnce) cb(*answerAtOnce);
    else pending = std::move(cb);
  }
};

class LevelFixture {
 public:
  testing_support::TestApp t;
  std::unique_ptr<platform::Services> services;
  korvix::LevelScreenRig rig;
  HOGamePlayController* ctrl = nullptr;
  ScriptScreens screens;
  ScriptAds ads;
  std::vector<Result> results;
  std::vector<std::string> sounds;
  std::shared_ptr<korvix::LevelDiff> diff;
  std::vector<ItemSpec> specs;
  bool ready = false;

  // 1024 x 768 window: the whole 2048 x 1536 picture at half a pixel per unit.
  explicit LevelFixture(std::vector<ItemSpec> items = DefaultItems(), int width = 1024, int height = 768)
      : t(1.0 / 60.0, width, height), specs(std::move(items)) {
    // Has to come first, because the hooks and settings made below are themselves static and would
    // be lost in a later reset.
    platform::StaticState::ResetAll();
    korvix::SetRandomRangeForTests([](int lo, int) { return lo; });  // no shuffle: slots in scene order
    platform::ServicesConfig cfg;
    // A fixed seed and a clock that is moved by hand make each run repeat exactly.
    cfg.seed = 11;
    cfg.fixedSeed = true;
    services = std::make_unique<platform::Services>(cfg, std::make_unique<platform::ManualClock>());
    korvix::SceneFeedback::playSound = [this](const std::string& s) { sounds.push_back(s); };
    // These values all differ, so a reward or penalty taken from the wrong setting shows up in the
    // numbers.
    korvix::GlobalGameData::MissClickTimePenalty = 5;
    korvix::GlobalGameData::RewardTimeStandartMode = 30;
    korvix::GlobalGameData::RewardTimeBombMode = 45;
    korvix::GlobalGameData::RewardHintStandartMode = 1;
    korvix::GlobalGameData::RewardHintBombMode = 2;
    korvix::GlobalGameData::bombSecs = 10;
    korvix::GlobalGameData::SetBoosterHintCount(3);
    rig = korvix::BuildLevelScreen(t.world());
    ctrl = rig.controller;
    ctrl->SetScreens(&screens);
    ctrl->SetAds(&ads);
    // Answers at once and ignores both names. The template is built anew from specs on each
    // request, so a change to specs counts from the next load.
    ctrl->SetSceneSource([this](const std::string&, const std::string&, HOGamePlayController::SceneTemplateCallback cb) {
      cb(MakeTemplate(specs));
    });
    diff = std::make_shared<korvix::LevelDiff>();
    diff->lvl = 7;
    diff->scene = "TestRoom";
    diff->mode = "standart";
    diff->diff = 1;
    diff->layout = 1;
    diff->time = 60;
    korvix::GlobalGameData::SetLevel(7);
    // The level data is handed over as a shared pointer, and Play later writes the mode and time
    // into this same object.
    korvix::GlobalGameData::SetLevelDifficulty(diff);
    t.Frames(1);
  }
  ~LevelFixture() {
    // The objects go while screens, ads and services still exist, since the controller was given
    // plain pointers to the first two.
    t.world().DestroyAll();
    platform::StaticState::ResetAll();
  }

  // Loads the level and starts it.
  void Play(const std::string& mode = "standart", int time = 60) {
    diff->mode = mode;
    diff->time = time;
    // Cleared so that a second Play waits for its own load instead of seeing the flag of the
    // first.
    ready = false;
    ctrl->Init(false, [this] { ready = true; });
    // Loading may take several frames, and ten are the limit. If it isn't ready by then, the
    // assertion leaves only Play, and the calling test goes on.
    for (int i = 0; i < 10 && !ready; ++i) t.Frames(1);
    ASSERT_TRUE(ready);
    ctrl->StartGame([this](Result r) { results.push_back(r); });
    t.Frames(1);
  }

  korvix::HOGameSceneManager* Mgr() const { return ctrl->HogManager(); }
  korvix::HOGameHiddenItem* Item(const std::string& name) const {
    // Gives null when no scene is loaded, so callers have to check before using the item.
    return Mgr() ? Mgr()->FindItemContainName(name) : nullptr;
  }
  Vec2 ScreenOf(const korvix::HOGameHiddenItem* it) const {
    // Goes through the level camera, so the point stays right when the view has moved or zoomed.
    // The item must not be null.
    Vec3 s = rig.camera->WorldToScreenPoint(it->CenteredWorldPos());
    return {s.x, s.y};
  }
  void Tap(Vec2 p) {
    t.app->input().PushDown(1, p);
    t.Frames(1);
    t.app->input().PushUp(1, p);
    t.Frames(1);
  }
  void TapItem(const std::string& name) {
    auto* it = Item(name);
    // Stops here on a wrong name, before ScreenOf would read through a null pointer.
    ASSERT_NE(it, nullptr) << name;
    Tap(ScreenOf(it));
  }
  // A tap on the empty picture (well inside the view, clear of every item and the UI).
  void TapBackground() { Tap({512, 250}); }
  void Seconds(double s) { t.Seconds(s); }
  int Timer() const { return korvix::GlobalGameData::Timer(); }
};

}  // namespace rules_test

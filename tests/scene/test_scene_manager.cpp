// The scene manager: choosing a level's items, taps through the real pointer dispatch, the
// mistake tally, hints and the end of a scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneTestSupport.h"
#include "platform/Log.h"

using namespace scene_test;
using korvix::HOGameSceneManager;

namespace {

std::vector<std::string> Names(const std::vector<HOGameSceneManager::ItemH>& v) {
  std::vector<std::string> out;
  for (auto& h : v) out.push_back(h ? h->itemName : "<gone>");
  return out;
}

}  // namespace

TEST(SceneManagerPattern, NamesCarryTheLevelPattern) {
  EXPECT_EQ(HOGameSceneManager::NeedFormat("standart", 2, 1), "_item01_diff2_layout_1");
  EXPECT_EQ(HOGameSceneManager::NeedFormat("bomb", 0, 3), "_item01_diff0_layout_3");
  EXPECT_EQ(HOGameSceneManager::NeedFormat("silhouette", 2, 1), "_silhouette_2_1");
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"Knife_Item01_Diff2_Layout_1", "_item01_diff2_layout_1", true},  // any case
      {"knife_item01_diff2_layout_1_b", "_item01_diff2_layout_1", true},
      {"knife_item01_diff2_layout_10", "_item01_diff2_layout_1", false},  // layout 10 is not layout 1
      {"knife_item01_diff12_layout_1", "_item01_diff2_layout_1", false},
      {"key_silhouette_2_1", "_silhouette_2_1", true},
      {"key_silhouette_2_11", "_silhouette_2_1", false},
      {"knife", "_item01_diff2_layout_1", false},
  };
  for (auto& c : cases) EXPECT_EQ(HOGameSceneManager::NameMatchesPattern(c.name, c.pattern), c.match) << c.name;
}

TEST(SceneManagerInit, PicksTheLevelsItemsAndLeavesTheRestAsScenery) {
  SceneFixture f;
  platform::Log::StartCapture();
  f.Init("standart", 1, 1);
  EXPECT_TRUE(platform::Log::CapturedContains("needFormat:_item01_diff1_layout_1"));
  platform::Log::StopCapture();
  auto names = Names(f.mgr->ActiveItemsInSearch());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cup", "gun", "knife"}));  // lower-cased, layout 10 left out
  EXPECT_EQ(Names(f.mgr->ActiveItemsAtStart()), Names(f.mgr->ActiveItemsInSearch()));
  for (size_t i = 0; i < f.mgr->ActiveItemsInSearch().size(); ++i) {
    auto* it = f.mgr->ActiveItemsInSearch()[i].Get();
    EXPECT_EQ(it->SearchIndx, static_cast<int>(i));
    EXPECT_TRUE(it->IsSearchEnabled());
  }
  EXPECT_FALSE(f.Item("lamp")->IsSearchEnabled());
  EXPECT_FALSE(f.Item("key")->IsSearchEnabled());
  EXPECT_TRUE(f.Item("lamp")->gameObject()->ActiveSelf());  // still drawn
  EXPECT_EQ(f.mgr->ActiveItemsCnt(), 3);
  // The game camera took over, with its controller.
  EXPECT_EQ(HOGameSceneManager::HogCamera.Get(), f.cam);
  ASSERT_NE(f.Controller(), nullptr);
  EXPECT_EQ(f.Controller()->gameObject(), f.camObj);

  f.Init("silhouette", 1, 1);  // a second set-up starts over, it does not double the list
  EXPECT_EQ(Names(f.mgr->ActiveItemsInSearch()), (std::vector<std::string>{"key"}));
  EXPECT_EQ(f.camObj->GetComponents<korvix::HOGameCam>().size(), 1u);
}

TEST(SceneManagerInit, NoMatchingItemLeavesNothingToSearch) {
  SceneFixture f;
  f.Init("standart", 3, 3);
  EXPECT_TRUE(f.mgr->ActiveItemsInSearch().empty());
  EXPECT_FALSE(f.mgr->ExistsItemsToSearch());
}

TEST(SceneManagerInit, ShuffleDrawsEachSlotFromTheRemainingCandidates) {
  SceneFixture f;
  std::vector<std::pair<int, int>> draws;
  // Always the last candidate left: the scene order reversed.
  korvix::SetRandomRangeForTests([&](int lo, int hi) {
    draws.emplace_back(lo, hi);
    return hi - 1;
  });
  f.Init("standart", 1, 1);
  EXPECT_EQ(Names(f.mgr->ActiveItemsInSearch()), (std::vector<std::string>{"cup", "gun", "knife"}));
  EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {0, 1}}));
}

TEST(SceneManagerInit, TutorialItemMatchesWithoutCase) {
  SceneFixture f;
  f.Init("standart", 1, 1, 0, -1, false, "KNIFE");
  EXPECT_EQ(HOGameSceneManager::TutorialItem.Get(), f.Item("knife"));
}

TEST(SceneManagerTaps, TapFindsBackgroundMissesDragDoesNeither) {
  SceneFixture f;
  f.Init();
  f.Start();
  EventLog log(f.mgr);
  auto* knife = f.Item("knife");
  auto* patch = knife->PatchItemGO();
  ASSERT_NE(patch, nullptr);
  platform::Handle<platform::GameObject> patchH = platform::MakeHandle(patch);

  f.Tap(SceneFixture::Centre(knife));
  EXPECT_EQ(log.finds, (std::vector<std::string>{"knife"}));
  EXPECT_TRUE(knife->IsFounded);
  EXPECT_FALSE(knife->IsSearchEnabled());
  EXPECT_FALSE(patchH);  // the patch is destroyed at once
  EXPECT_EQ(f.mgr->ActiveItemsCnt(), 2);
  EXPECT_EQ(f.mgr->ActiveItemsInSearch().size(), 3u);  // until the fly animation hands it back
  EXPECT_EQ(f.sounds, (std::vector<std::string>{"GAME_RIGHT"}));

  f.Tap({900, 700});  // background
  EXPECT_EQ(log.mistakes, 1);
  f.Tap(SceneFixture::Centre(knife));  // found, collider off: the press reaches the background
  EXPECT_EQ(log.mistakes, 2);
  EXPECT_EQ(log.finds.size(), 1u);
  f.Tap(f.passive->Position().xy());  // scenery never takes a press
  EXPECT_EQ(log.mistakes, 3);
  f.Tap(SceneFixture::Centre(f.Item("lamp")));  // an item of another layout is scenery
  EXPECT_EQ(log.mistakes, 4);

  // A drag that moved the camera is neither a find nor a mistake.
  f.Controller()->newSize = 192;  // zoomed in, so that there is room to pan
  f.Drag({800, 200}, {700, 200});
  EXPECT_GT(f.Controller()->moveCnt, 0);
  EXPECT_EQ(log.mistakes, 4);
}

TEST(SceneManagerTaps, FifteenPixelsApartIsADrag) {
  struct Case {
    float dx;
    bool click;
  } cases[] = {{0, true}, {14, true}, {14.9f, true}, {15, false}, {40, false}};
  for (auto c : cases) {
    SceneFixture f;
    f.Init();
    f.Start();
    EventLog log(f.mgr);
    Vec2 p = SceneFixture::Centre(f.Item("gun"));
    f.input().PushDown(1, p);
    f.Step();
    f.input().PushUp(1, p + Vec2{c.dx, 0});
    f.Step();
    EXPECT_EQ(log.finds.size(), c.click ? 1u : 0u) << c.dx;
    EXPECT_EQ(log.mistakes, 0) << c.dx;
  }
}

TEST(SceneManagerTaps, ReleaseOffTheItemWithinFifteenPixelsStillFinds) {
  SceneFixture f;
  f.Init();
  f.Start();
  EventLog log(f.mgr);
  auto* gun = f.Item("gun");  // 60 x 60 at (430, 330)
  f.input().PushDown(1, {455, 330});
  f.Step();
  f.input().PushUp(1, {465, 330});  // beyond its right edge, 10 px from the press
  f.Step();
  EXPECT_EQ(log.finds, (std::vector<std::string>{"gun"}));
  EXPECT_TRUE(gun->IsFounded);
}

TEST(SceneManagerTaps, SecondFingerOnAnotherItemCancelsBothTaps) {
  SceneFixture f;
  f.Init();
  f.Start();
  EventLog log(f.mgr);
  f.input().PushDown(1, SceneFixture::Centre(f.Item("gun")));
  f.Step();
  f.input().PushDown(2, SceneFixture::Centre(f.Item("cup")));
  f.Step();
  f.input().PushUp(1, SceneFixture::Centre(f.Item("gun")));
  f.Step();
  EXPECT_TRUE(log.finds.empty());
  f.input().PushUp(2, SceneFixture::Centre(f.Item("cup")));
  f.Step();
  EXPECT_TRUE(log.finds.empty());  // the first release took the shared press with it
  EXPECT_EQ(log.mistakes, 0);  // a two-finger touch is a pinch, never a mistake
}

TEST(SceneManagerTaps, InputOffIgnoresTapsExceptOnTheTutorialItem) {
  SceneFixture f;
  f.Init();
  f.Start();
  EventLog log(f.mgr);
  platform::Hold off = HOGameSceneManager::canInput.Take("test: input off");
  f.Tap(SceneFixture::Centre(f.Item("gun")));
  f.Tap({900, 700});
  EXPECT_TRUE(log.finds.empty());
  EXPECT_EQ(log.mistakes, 0);
  HOGameSceneManager::TutorialItem = platform::MakeHandle(f.Item("cup"));
  f.Tap(SceneFixture::Centre(f.Item("gun")));  // any item of the level counts then
  EXPECT_EQ(log.finds, (std::vector<std::string>{"gun"}));
}

TEST(SceneManagerTaps, AnItemIsFoundOnlyOnce) {
  SceneFixture f;
  f.Init();
  f.Start();
  EventLog log(f.mgr);
  auto* gun = f.Item("gun");
  f.mgr->onItemClick(gun);
  f.mgr->onItemClick(gun);  // a late release of a second finger on the same item
  EXPECT_EQ(log.finds.size(), 1u);
  f.mgr->onItemClick(f.Item("lamp"));  // not an item of this level
  EXPECT_EQ(log.finds.size(), 1u);
}

TEST(SceneManagerTaps, ClosedItemCountsAsAMistake) {
  auto specs = DefaultItems();
  specs[1].closed = true;  // gun
  SceneFixture f(specs);
  f.Init();
  f.Start();
  EventLog log(f.mgr);
  f.Tap(SceneFixture::Centre(f.Item("gun")));
  EXPECT_TRUE(log.finds.empty());
  EXPECT_EQ(log.mistakes, 1);
  EXPECT_EQ(f.sounds, (std::vector<std::string>{"GAME_RIGHT"}));  // the tap itself was accepted
}

TEST(SceneManagerTaps, BlockedCornersIgnoreBackgroundTaps) {
  struct Case {
    Vec2 p;
    bool mistake;
  } cases[] = {
      {{50, 50}, false},   // inside the left corner (100 x 80)
      {{99, 79}, false},
      {{100, 50}, true},   // on its edge: outside
      {{50, 80}, true},
      {{1000, 30}, false},  // inside the right corner (60 x 40)
      {{1000, 41}, true},
      {{500, 30}, true},
  };
  for (auto c : cases) {
    SceneFixture f;
    f.Init();
    f.Start();
    f.mgr->SetBlockedRects({100, 80}, {60, 40});
    EventLog log(f.mgr);
    f.Tap(c.p);
    EXPECT_EQ(log.mistakes, c.mistake ? 1 : 0) << c.p.x << "," << c.p.y;
  }
}

TEST(SceneManagerTaps, MistakeTallyCountsWantedItemsOnly) {
  SceneFixture f;
  korvix::SetRandomRangeForTests([](int lo, int) { return lo; });  // scene order: knife, gun, cup
  f.Init();
  f.Start();
  f.Tap({900, 700});
  f.Tap(SceneFixture::Centre(f.Item("gun")));
  f.Tap({900, 700});
  f.Tap({900, 700});
  auto top = f.mgr->TopWrongItemsList();
  ASSERT_EQ(top.size(), 3u);
  // knife and cup missed 3 times (stable order), gun only once before it was found.
  EXPECT_EQ(top[0].Name, "knife");
  EXPECT_EQ(top[0].WrongCounter, 3);
  EXPECT_EQ(top[1].Name, "cup");
  EXPECT_EQ(top[2].Name, "gun");
  EXPECT_EQ(top[2].WrongCounter, 1);
  EXPECT_TRUE(top[2].Founded);
}

TEST(SceneManagerTaps, RemovingFoundItemsDestroysThem) {
  SceneFixture f;
  f.Init();
  f.Start();
  auto* gun = f.Item("gun");
  platform::Handle<korvix::HOGameHiddenItem> h = platform::MakeHandle(gun);
  f.Tap(SceneFixture::Centre(gun));
  f.mgr->RemoveFindedItems({gun});
  EXPECT_FALSE(h);
  EXPECT_EQ(f.mgr->ActiveItemsInSearch().size(), 2u);
  f.mgr->RemoveFindedItems({gun});  // a second hand-back of the same item is harmless
  EXPECT_EQ(f.mgr->ActiveItemsInSearch().size(), 2u);
}

TEST(SceneManagerHints, HintsNeverPointAtAFoundItem) {
  SceneFixture f;
  f.Init();
  f.Start();
  f.Tap(SceneFixture::Centre(f.Item("gun")));
  f.Tap(SceneFixture::Centre(f.Item("cup")));  // both still in the list, flying to the panel
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(f.mgr->FindRandomItem(), f.Item("knife"));
    auto hints = f.mgr->GetHintItems();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], f.Item("knife"));
  }
  EXPECT_EQ(f.mgr->FindItemContainName("gun"), nullptr);
  EXPECT_EQ(f.mgr->FindItemContainName("Knife"), nullptr);  // exact, lower-case names
  EXPECT_EQ(f.mgr->FindItemContainName("knife"), f.Item("knife"));
  EXPECT_EQ(f.mgr->GetImageForHint(f.Item("cup")), nullptr);  // the last one found
  EXPECT_NE(f.mgr->GetImageForHint(f.Item("knife")), nullptr);
}

TEST(SceneManagerHints, ShakeReturnsTheItemWhereItRested) {
  SceneFixture f;
  f.Init();
  f.Start();
  auto* knife = f.Item("knife");
  const Vec3 rest = knife->LocalPos();
  korvix::HOGameHiddenItem* shaken = nullptr;
  f.mgr->OnNeedShowNightEffectEvent.Add(&f, [&](korvix::HOGameHiddenItem* it) { shaken = it; });
  EXPECT_EQ(f.mgr->FindAndShakeAnimItemContainName("knife"), knife);
  EXPECT_EQ(shaken, knife);
  EXPECT_EQ(knife->LocalPos().z, 10.f);
  EXPECT_FALSE(knife->PatchItemGO()->ActiveSelf());
  f.t.Seconds(1.5);
  f.mgr->FindAndShakeAnimItem(knife);  // again, mid-shake
  f.t.Seconds(3.2);
  EXPECT_EQ(knife->LocalPos(), rest);
  EXPECT_TRUE(knife->PatchItemGO()->ActiveSelf());
}

TEST(SceneManagerLifetime, DestroyingTheSceneTakesItsCameraControllerAlong) {
  SceneFixture f;
  f.Init();
  f.Start();
  ASSERT_EQ(HOGameSceneManager::Instance.Get(), f.mgr);
  f.t.world().Destroy(f.root);
  f.Step(2);
  EXPECT_FALSE(HOGameSceneManager::Instance);
  EXPECT_FALSE(HOGameSceneManager::HogCamera);
  EXPECT_TRUE(f.camObj->GetComponents<korvix::HOGameCam>().empty());
  EXPECT_TRUE(korvix::HOGameCam::OnCamPosChangedEvent.Empty());
}

TEST(SceneManagerCamera, HelpersAnswerEvenWithoutAController) {
  SceneFixture f;
  int called = 0;
  f.mgr->ZoomOutCam([&] { ++called; });
  f.mgr->ZoomOutAndMoveCam({0, 0, 0}, 0.3f, [&] { ++called; });
  EXPECT_EQ(called, 2);
}

// The bomb countdown of a "bomb" level and the save/restore of an interrupted level.
#include <gtest/gtest.h>

#include <set>

#include "SceneTestSupport.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

using namespace scene_test;
using korvix::HOGameSceneManager;

namespace {

// Four wanted items in scene order (the shuffle is scripted to keep it).
std::vector<ItemSpec> FourItems() {
  // All four belong to difficulty 1, layout 1, so all are wanted; with KeepSceneOrder, knife, gun,
  // cup and pen get slots 0 to 3.
  return {
      {"knife_item01_diff1_layout_1", "knife", {100, 500, 80, 40}, false, true},
      {"gun_item01_diff1_layout_1", "gun", {400, 300, 60, 60}},
      {"cup_item01_diff1_layout_1", "cup", {700, 600, 50, 50}},
      {"pen_item01_diff1_layout_1", "pen", {850, 250, 40, 40}},
  };
}

// Every draw returns its lower bound. The tests call this after building the fixture, whose
// constructor resets static state, and before Init, which hands out the slots.
void KeepSceneOrder() {
  korvix::SetRandomRangeForTests([](int lo, int) { return lo; });
}

// Copies names and slots out of the items, so the result can still be compared after the scene has
// been destroyed and rebuilt.
std::vector<std::pair<std::string, int>> SearchList(const HOGameSceneManager* m) {
  std::vector<std::pair<std::string, int>> out;
  for (auto& h : m->ActiveItemsInSearch()) out.emplace_back(h->itemName, h->SearchIndx);
  return out;
}

}  // namespace

TEST(SceneBomb, GoesOffAfterNOverTickSecondsOfRealTime) {
  for (int secs : {0, 1, 3, 40}) {  // 3 and 40 are where summed 0.05 steps overshoot
    SceneFixture f(FourItems());
    KeepSceneOrder();
    f.Init("bomb", 1, 1, secs, 0);
    f.Start();
    EventLog log(f.mgr);
    auto* bomb = f.mgr->BombItem();
    ASSERT_EQ(bomb, f.Item("knife"));
    int frames = 0;
    // The limit only ends the loop if the bomb never goes off: 40 s take about 2400 frames at 60 a
    // second, well below 4000.
    while (log.explosions == 0 && frames < 4000) {
      f.Step();
      ++frames;
    }
    // A bomb of 0 s still reports one tick. Otherwise the quotient is rounded to the nearest whole
    // number, as 0.05 has no exact binary form: 3 s give 60 ticks, 40 s give 800.
    const size_t ticks = secs == 0 ? 1 : static_cast<size_t>(secs / 0.05 + 0.5);
    EXPECT_EQ(log.explosions, 1) << secs;
    EXPECT_EQ(log.progress.size(), ticks) << secs;  // no extra tick for a rounding crumb
    EXPECT_FLOAT_EQ(log.progress.back(), 100.f);
    if (ticks > 1) {
      // Progress is the elapsed share in percent, so with 60 ticks the first report is about 1.67.
      EXPECT_NEAR(log.progress.front(), 100.f / ticks, 1e-3);
    }
    EXPECT_EQ(f.mgr->BombItem(), nullptr);
    // Half a second more shows that the countdown has ended and does not fire a second time.
    f.Step(30);
    EXPECT_EQ(log.explosions, 1);
  }
}

TEST(SceneBomb, KeepsToRealSecondsAtALowFrameRate) {
  // At 30 frames a second a 0.05 s tick lasts two frames (0.067 s); the countdown takes off the
  // time that really passed, so a 10 s bomb still goes off after 10 s, not 13.3 s.
  SceneFixture f(FourItems());
  KeepSceneOrder();
  // Set before Init and Start, so the whole countdown runs at the slower rate.
  f.t.backend->SetStep(1.0 / 30.0);
  f.Init("bomb", 1, 1, 10, 0);
  f.Start();
  EventLog log(f.mgr);
  const double start = f.t.app->RealTime();
  int frames = 0;
  while (log.explosions == 0 && frames < 2000) {
    f.Step();
    ++frames;
  }
  EXPECT_EQ(log.explosions, 1);
  // The tolerance is three frames of 1/30 s, far less than the 3.3 s that counting ticks at their
  // nominal length would add.
  EXPECT_NEAR(f.t.app->RealTime() - start, 10.0, 0.1);
}

TEST(SceneBomb, StandsStillWhileInputIsOff) {
  SceneFixture f(FourItems());
  KeepSceneOrder();
  f.Init("bomb", 1, 1, 10, 0);
  f.Start();
  EventLog log(f.mgr);
  f.t.Seconds(0.5);
  const size_t before = log.progress.size();
  // Half a second holds ten ticks of 0.05 s at best; asking for eight leaves room for ticks that
  // end on a later frame.
  EXPECT_GE(before, 8u);
  platform::Hold off = HOGameSceneManager::canInput.Take("test: input off");
  f.Step(4);  // a tick that was running when input went off does not count either
  const size_t frozen = log.progress.size();
  EXPECT_EQ(frozen, before);
  f.t.Seconds(5);
  EXPECT_EQ(log.progress.size(), frozen);
  off.Release();
  f.Step(2);  // input is back: it waits one more tick first
  EXPECT_EQ(log.progress.size(), frozen);
  // Six frames, enough for at least one full tick after the waiting one.
  f.t.Seconds(0.1);
  EXPECT_GT(log.progress.size(), frozen);
}

TEST(SceneBomb, FoundBombIsDefusedEvenWhileItFlies) {
  SceneFixture f(FourItems());
  KeepSceneOrder();
  f.Init("bomb", 1, 1, 1, 0);
  f.Start();
  EventLog log(f.mgr);
  // Half of the 1 s countdown is gone, so the 2 s after the tap reach well past the moment it
  // would have gone off.
  f.t.Seconds(0.5);
  f.Tap(SceneFixture::Centre(f.Item("knife")));  // found; the fly animation has not handed it back
  f.t.Seconds(2);
  EXPECT_EQ(log.explosions, 0);
  // Stands in for the end of the fly animation, when the found item is handed back to the manager.
  f.mgr->RemoveFindedItems({f.Item("knife")});
  EXPECT_EQ(f.mgr->BombItem(), nullptr);
  f.t.Seconds(2);
  EXPECT_EQ(log.explosions, 0);
  EXPECT_FALSE(f.mgr->CountdownRunning());
}

TEST(SceneBomb, CountdownDiesWithItsScene) {
  SceneFixture f(FourItems());
  f.Init("bomb", 1, 1, 1, 0);
  f.Start();
  int events = 0;
  f.mgr->OnItemCloseWordProgressEvent.Add(&events, [&](korvix::HOGameHiddenItem*, float) { ++events; });
  f.Step(10);
  // Other tasks may be running too, so the check at the end looks for exactly one task fewer
  // instead of none.
  const size_t tasks = f.t.app->tasks().Count();
  EXPECT_GE(tasks, 1u);
  // From here on f.mgr, f.root and the item pointers must not be used; the test watches only its
  // own counter and the app.
  f.t.world().Destroy(f.root);
  f.Step(1);
  // Taken one frame after Destroy, so an event in the frame of the destruction itself is not held
  // against the countdown.
  const int atDestroy = events;
  f.t.Seconds(2);
  EXPECT_EQ(events, atDestroy);
  EXPECT_EQ(f.t.app->tasks().Count(), tasks - 1);
}

TEST(SceneBomb, ThirdSlotNeverCarriesTheBomb) {
  // With no closed items, index k is slot k below 2 and slot k + 1 from 2 on.
  struct Case {
    int indx;
    int slot;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}};
  // Four items leave slots 0, 1 and 3 as candidates, so index 2 means the third candidate, slot 3.
  for (auto c : cases) {
    SceneFixture f(FourItems());
    KeepSceneOrder();
    f.Init("bomb", 1, 1, 40, c.indx);
    ASSERT_NE(f.mgr->BombItem(), nullptr);
    EXPECT_EQ(f.mgr->BombItem()->SearchIndx, c.slot) << c.indx;
  }
  for (int i = 0; i < 30; ++i) {  // random choice
    SceneFixture f(FourItems());
    f.Init("bomb", 1, 1, 40, -1);
    ASSERT_NE(f.mgr->BombItem(), nullptr);
    EXPECT_NE(f.mgr->BombItem()->SearchIndx, 2);
  }
  SceneFixture f(FourItems());
  f.Init("bomb", 1, 1, 40, 9);  // beyond the candidates: still a bomb, chosen among them
  ASSERT_NE(f.mgr->BombItem(), nullptr);
  EXPECT_NE(f.mgr->BombItem()->SearchIndx, 2);
  // The same scene is set up again: bomb seconds and index are passed, but the mode decides, and
  // the bomb of the previous Init is dropped.
  f.Init("standart", 1, 1, 40, 0);
  EXPECT_EQ(f.mgr->BombItem(), nullptr);
}

// --- Saving and restoring ------------------------------------------------------------------

TEST(SceneResume, SaveThenRestoreGivesBackTheSearchListAndSlots) {
  SceneFixture f(FourItems());
  f.Init("bomb", 1, 1, 40, 0);
  f.Start();
  // The shuffle is not scripted here, so the item is taken from the list, not by name. It must not
  // be the bomb, because BombItem() is dereferenced further down.
  auto* first = f.mgr->ActiveItemsInSearch()[1].Get();
  // Copied, because the item itself is destroyed before the name is needed again.
  const std::string foundName = first->itemName;
  f.Tap(SceneFixture::Centre(first));
  f.mgr->RemoveFindedItems({first});
  f.t.Seconds(1);
  const auto before = SearchList(f.mgr);
  const std::string bombName = f.mgr->BombItem()->itemName;
  const double left = f.mgr->closeWordSec;
  f.mgr->SaveData();
  auto& prefs = f.services->prefs();
  // Builds the expected texts from the live list: entry k of the indexes belongs to entry k of the
  // names, and a found item leaves a gap in the slot numbers.
  std::string names, idx;
  for (auto& [n, i] : before) {
    names += (names.empty() ? "" : ",") + n;
    idx += (idx.empty() ? "" : ",") + std::to_string(i);
  }
  EXPECT_EQ(prefs.GetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES), names);
  EXPECT_EQ(prefs.GetString(HOGameSceneManager::KEY_ACTIVE_ITEM_INDEXES), idx);
  EXPECT_EQ(prefs.GetString(HOGameSceneManager::KEY_MODE_NAME), "bomb");
  EXPECT_EQ(prefs.GetString(HOGameSceneManager::KEY_BOMB_NAME), bombName);

  // The level comes back in a fresh copy of the scene (another shuffle), same preferences.
  f.t.world().DestroyImmediate(f.root);
  // The old pointers are dead, and Build appends, so Item() would otherwise run into them first.
  f.items.clear();
  f.Build(FourItems());
  // Draws the upper end each time, so that equal slots below speak for the saved indexes and not
  // for a repeated shuffle.
  korvix::SetRandomRangeForTests([](int, int hi) { return hi - 1; });
  f.Init("bomb", 1, 1, 40, 0, true);
  EXPECT_EQ(SearchList(f.mgr), before);
  // The found item stays in the start list, although only three are still wanted.
  EXPECT_EQ(f.mgr->ActiveItemsAtStart().size(), 4u);
  auto* found = f.Item(foundName);
  EXPECT_FALSE(found->gameObject()->ActiveSelf());
  EXPECT_FALSE(found->IsSearchEnabled());
  EXPECT_EQ(f.mgr->ActiveItemsCnt(), 3);
  ASSERT_NE(f.mgr->BombItem(), nullptr);
  EXPECT_EQ(f.mgr->BombItem()->itemName, bombName);
  EXPECT_NEAR(f.mgr->closeWordSec, left, 1e-4);
  // The resumed countdown carries on from what was left.
  EventLog log(f.mgr);
  f.Start(true);
  f.t.Seconds(0.2);
  ASSERT_FALSE(log.progress.empty());
  // A fresh 40 s countdown would first report 0.05 / 40, or 0.125 percent; with a good second
  // already used, the first report is above 2.
  EXPECT_GT(log.progress.front(), 2.f);
}

TEST(SceneResume, ItemFoundDuringItsFlightIsNotSavedAsWanted) {
  SceneFixture f(FourItems());
  KeepSceneOrder();
  f.Init();
  f.Start();
  f.Tap(SceneFixture::Centre(f.Item("gun")));  // found, not yet handed back
  // Saved without RemoveFindedItems, as when the player leaves while the item is still flying.
  f.mgr->SaveData();
  EXPECT_EQ(f.services->prefs().GetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES), "knife,cup,pen");
  // The remaining items keep their slots, so the gun's slot 1 is missing and the list is not
  // renumbered.
  EXPECT_EQ(f.services->prefs().GetString(HOGameSceneManager::KEY_ACTIVE_ITEM_INDEXES), "0,2,3");
}

TEST(SceneResume, ResumeTextsThatDoNotFitTheSceneAreRepaired) {
  // A start list that differs from the scene's four items discards the whole save, even if its
  // wanted names exist. With a fitting list, bad indexes cost no item its place: "x,-3" still
  // leaves knife and cup wanted. An empty wanted list means a finished search only if a start list
  // backs it up.
  struct Case {
    const char* what;
    const char* names;
    const char* indexes;
    const char* onStart;
    bool afresh;           // the save is not this level's: every item wanted again
    std::set<std::string> wanted;
  } cases[] = {
      {"renamed items", "spoon,fork", "0,1", "spoon,fork,plate,bowl", true, {"knife", "gun", "cup", "pen"}},
      {"other level's start list", "knife,gun", "0,1", "knife,gun,cup", true, {"knife", "gun", "cup", "pen"}},
      {"short index list", "knife,gun,cup", "2", "knife,gun,cup,pen", false, {"knife", "gun", "cup"}},
      {"junk indexes", "knife,cup", "x,-3", "knife,gun,cup,pen", false, {"knife", "cup"}},
      {"shared slot", "gun,cup", "1,1", "knife,gun,cup,pen", false, {"gun", "cup"}},
      {"slot beyond the row", "pen", "99", "knife,gun,cup,pen", false, {"pen"}},
      {"unknown entry among good ones", "knife,ghost", "0,5", "", false, {"knife"}},
      {"all found", "", "", "knife,gun,cup,pen", false, {}},
      {"all found, no start list", "", "", "", true, {"knife", "gun", "cup", "pen"}},
  };
  for (auto& c : cases) {
    SceneFixture f(FourItems());
    KeepSceneOrder();
    auto& p = f.services->prefs();
    p.SetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES, c.names);
    p.SetString(HOGameSceneManager::KEY_ACTIVE_ITEM_INDEXES, c.indexes);
    // An empty onStart leaves the key unset, whereas names and indexes are written even when
    // empty.
    if (*c.onStart) p.SetString(HOGameSceneManager::KEY_ITEM_NAMES_ON_START, c.onStart);
    platform::Log::StartCapture();
    f.Init("standart", 1, 1, 0, -1, true);
    auto lines = platform::Log::StopCapture();
    std::set<std::string> wanted;
    std::set<int> slots;
    for (auto& h : f.mgr->ActiveItemsInSearch()) {
      wanted.insert(h->itemName);
      // insert reports false in second if the slot was already taken, which catches saves such as
      // "1,1".
      EXPECT_TRUE(slots.insert(h->SearchIndx).second) << c.what << ": two items share slot " << h->SearchIndx;
      EXPECT_GE(h->SearchIndx, 0) << c.what;
      // Four items make slots 0 to 3 the valid row, so a saved 99 has to be replaced.
      EXPECT_LT(h->SearchIndx, 4) << c.what;
    }
    EXPECT_EQ(wanted, c.wanted) << c.what;
    for (auto* it : f.items)
      EXPECT_EQ(it->gameObject()->ActiveSelf(), wanted.count(it->itemName) > 0) << c.what << " " << it->itemName;
    EXPECT_FALSE(f.mgr->ActiveItemsAtStart().empty()) << c.what;  // the panel always has the level
    if (c.afresh) {
      bool logged = false;
      // The flag is gathered over all captured lines; one matching line is enough.
      for (auto& l : lines) logged |= l.find("does not match") != std::string::npos;
      EXPECT_TRUE(logged) << c.what;
    }
  }
}

TEST(SceneResume, NothingSavedStartsAfresh) {
  SceneFixture f(FourItems());
  f.Init("standart", 1, 1, 0, -1, true);
  EXPECT_EQ(f.mgr->ActiveItemsInSearch().size(), 4u);
  EXPECT_EQ(f.mgr->ActiveItemsAtStart().size(), 4u);
  // Init has written the start list itself, so a later save of this level can be recognised as its
  // own.
  EXPECT_FALSE(f.services->prefs().GetString(HOGameSceneManager::KEY_ITEM_NAMES_ON_START).empty());
}

TEST(SceneResume, BombStatesComeBackSoundly) {
  struct Case {
    const char* what;
    const char* mode;
    const char* bomb;  // nullptr = key absent
    float secLeft;     // < 0 = key absent
    const char* expectBomb;  // "" = no bomb
    double expectLeft;
  } cases[] = {
      {"running bomb", "bomb", "gun", 12.5f, "gun", 12.5},
      {"defused before", "bomb", nullptr, -1, "", 0},
      {"went off, played on", "standart", "gun", 3, "", 0},
      {"bomb name of nothing", "bomb", "ghost", 3, "knife", 40},
      {"remaining time missing", "bomb", "gun", -1, "gun", 40},
      {"remaining time past the total", "bomb", "gun", 900, "gun", 40},
  };
  for (auto& c : cases) {
    SceneFixture f(FourItems());
    KeepSceneOrder();
    auto& p = f.services->prefs();
    p.SetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES, "knife,gun,cup,pen");
    p.SetString(HOGameSceneManager::KEY_ACTIVE_ITEM_INDEXES, "0,1,2,3");
    p.SetString(HOGameSceneManager::KEY_ITEM_NAMES_ON_START, "knife,gun,cup,pen");
    p.SetString(HOGameSceneManager::KEY_MODE_NAME, c.mode);
    // Keys the case marks as absent are not written, which is different from storing an empty name
    // or zero seconds.
    if (c.bomb) p.SetString(HOGameSceneManager::KEY_BOMB_NAME, c.bomb);
    if (c.secLeft >= 0) p.SetFloat(HOGameSceneManager::KEY_BOMB_SEC, c.secLeft);
    // Index 0 and 40 s are what an unusable save falls back to: an unknown bomb name gives knife
    // with 40 s, and 900 s left, more than the total, also becomes 40.
    f.Init("bomb", 1, 1, 40, 0, true);
    auto* bomb = f.mgr->BombItem();
    EXPECT_EQ(bomb ? bomb->itemName : "", c.expectBomb) << c.what;
    if (bomb) {
      EXPECT_NEAR(f.mgr->closeWordSec, c.expectLeft, 1e-4) << c.what;
    }
    EventLog log(f.mgr);
    f.Start(true);
    f.t.Seconds(0.3);
    EXPECT_EQ(log.explosions, 0) << c.what;  // nothing goes off at once
    // Progress arrives exactly when there is a bomb. The shortest expected remainder is 12.5 s, so
    // 0.3 s brings some ticks but no explosion.
    EXPECT_EQ(log.progress.empty(), bomb == nullptr) << c.what;
    // The saved mode wins over the "bomb" passed to Init, so a level whose bomb has gone off does
    // not get a new one.
    if (std::string(c.mode) == "standart") {
      EXPECT_EQ(f.mgr->CurModeName(), "standart");
    }
  }
}

TEST(SceneResume, FreshStartReplacesAnEarlierLevelsProgress) {
  SceneFixture f(FourItems());
  auto& p = f.services->prefs();
  p.SetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES, "spoon");
  f.Init();
  // The shuffle is not scripted, so the order of the names may vary; the length, 17 characters, is
  // the same in any order and differs from the stale "spoon".
  EXPECT_EQ(p.GetString(HOGameSceneManager::KEY_ACTIVE_ITEM_NAMES).size(), std::string("knife,gun,cup,pen").size());
  EXPECT_FALSE(p.HasKey(HOGameSceneManager::KEY_BOMB_NAME));
}

// Named holds: who holds a thing and why, tokens that let go when they go (also from a task's
// frame when the task is stopped), clearing, and the two bool readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApp.h"
#include "platform/Holds.h"
#include "platform/Task.h"

using namespace platform;
using testing_support::TestApp;

namespace {

struct Owner : ComponentT<Owner> {
  Hold kept;  // a hold kept as a member ends with its owner
};

Task HoldWhileWaiting(Holds* h, std::string who) {
  Hold hold = h->Take(std::move(who));
  while (true) co_await NextFrame();
}

}  // namespace

TEST(HoldsTest, HoldersAreListedAndEachTokenLetsGoOfItsOwnHoldOnly) {
  Holds h("scene input");
  EXPECT_FALSE(h.Held());
  EXPECT_EQ(h.Describe(), "scene input: free");
  Hold a = h.Take("pause screen");
  {
    Hold b = h.Take("lesson");
    Hold again = h.Take("lesson");
    EXPECT_EQ(h.Holders(), (std::vector<std::string>{"pause screen", "lesson", "lesson"}));
    EXPECT_EQ(h.Describe(), "scene input: held by pause screen, lesson, lesson");
  }
  EXPECT_EQ(h.Holders(), (std::vector<std::string>{"pause screen"}));
  Hold moved = std::move(a);
  EXPECT_FALSE(a.Active());
  EXPECT_TRUE(moved.Active());
  a.Release();  // an empty token lets go of nothing
  EXPECT_TRUE(h.Held());
  moved.Release();
  moved.Release();
  EXPECT_FALSE(h.Held());
}

TEST(HoldsTest, ClearLetsGoOfAllAndLaterReleasesOfOldTokensTouchNewHolds) {
  Holds h("level timer");
  Hold old = h.Take("lesson");
  h.Clear("a new level");
  EXPECT_FALSE(h.Held());
  EXPECT_FALSE(old.Active());
  Hold fresh = h.Take("hint refill screen");
  old.Release();
  EXPECT_TRUE(fresh.Active()) << "the old token cannot let go of a hold taken after the clear";
  EXPECT_TRUE(h.Held());
}

TEST(HoldsTest, AHoldInATaskFrameOrAComponentEndsWithTheTaskOrTheComponent) {
  TestApp t;
  Holds h("level timer");
  auto* go = t.world().CreateObject("o");
  auto* o = go->AddComponent<Owner>();
  TaskHandle task = o->StartTask(HoldWhileWaiting(&h, "hint refill screen"), "hint");
  t.Frames(2);
  EXPECT_EQ(h.Holders(), (std::vector<std::string>{"hint refill screen"}));
  task.Stop();
  EXPECT_FALSE(h.Held()) << "stopping the task ends the hold it kept";

  o->kept = h.Take("pause screen");
  Owner copy(*o);  // a copy of a component holds nothing of its own
  EXPECT_FALSE(copy.kept.Active());
  o->StartTask(HoldWhileWaiting(&h, "refill"), "hint");
  EXPECT_EQ(h.Holders().size(), 2u);
  t.world().DestroyImmediate(go);
  EXPECT_FALSE(h.Held()) << "destroying the owner ends its tasks' holds and its own";
}

TEST(HoldsTest, TokensOutlivingTheirHoldsAreHarmless) {
  Hold survivor;
  {
    Holds h("scene input");
    survivor = h.Take("pause screen");
  }
  EXPECT_FALSE(survivor.Active());
  survivor.Release();
}

TEST(HoldsTest, AFlagReadsTrueWhileHeldAndAGateWhileFree) {
  HoldFlag pause("level timer");
  Gate input("scene input");
  EXPECT_FALSE(pause);
  EXPECT_TRUE(input);
  Hold p = pause.Take("lesson");
  Hold i = input.Take("lesson");
  EXPECT_TRUE(pause);
  EXPECT_FALSE(input);
}

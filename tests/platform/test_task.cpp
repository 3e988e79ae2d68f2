/*
 * Drives coroutine tasks through a running test app frame by frame and checks when they resume,
 * when they end and when their frames are freed. The coroutines report through pointers into the
 * test's locals: a test starts one on an owner component, steps frames or seconds, then reads the
 * counters and flags. Starting a task runs it at once up to its first wait; after that, frame
 * steps move it on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"

using namespace platform;
using testing_support::TestApp;

namespace {

struct Owner : ComponentT<Owner> {};

// Frees its flag when the coroutine frame is destroyed; ASan catches double frees.
struct Guard {
  bool* destroyed;
  explicit Guard(bool* d) : destroyed(d) {}
  ~Guard() { *destroyed = true; }
};

// Has no exit, so it ends only when it is stopped from outside. The wait comes first: the first
// count needs one full period.
Task Ticker(int* count, double period) {
  while (true) {
    co_await Wait(period);
    ++*count;
  }
}

Task AfterRealtime(bool* done, double s) {
  co_await WaitRealtime(s);
  *done = true;
}

Task Child(std::vector<std::string>* log) {
  log->push_back("child-start");
  co_await NextFrame();
  log->push_back("child-end");
}

Task Parent(std::vector<std::string>* log) {
  log->push_back("parent-start");
  co_await Child(log);
  log->push_back("parent-after-child");
  co_await Child(log);
  log->push_back("parent-end");
}

// The guard lives in the coroutine frame across the wait. A frame destroyed while suspended sets
// destroyed and leaves ranOn false, which tells a dropped task from a resumed one.
Task Guarded(bool* destroyed, bool* ranOn) {
  Guard g(destroyed);
  co_await Wait(1.0);
  *ranOn = true;
}

Task NestedGuarded(bool* outerGone, bool* innerGone, bool* ranOn) {
  Guard g(outerGone);
  co_await Guarded(innerGone, ranOn);
  *ranOn = true;
}

Task WaitFlag(bool* flag, bool* done) {
  // The lambda copies the pointer, not the flag, so each check reads the test's current value.
  co_await Until([flag] { return *flag; });
  *done = true;
}

}  // namespace

TEST(TaskTest, WaitCountsGameTime) {
  TestApp t(0.1);
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  int count = 0;
  o->StartTask(Ticker(&count, 1.0), "tick");
  t.Frames(9);
  EXPECT_EQ(count, 0);
  t.Frames(1);
  EXPECT_EQ(count, 1);
  // 20 more frames bring the total to 3.0 s, so two further periods end.
  t.Frames(20);
  EXPECT_EQ(count, 3);
}

TEST(TaskTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
  TestApp t(0.1);
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  int ticks = 0;
  bool realDone = false;
  o->StartTask(Ticker(&ticks, 0.5));
  o->StartTask(AfterRealtime(&realDone, 1.0));
  t.app->SetTimeScale(0);
  t.Frames(20);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(realDone);
  EXPECT_DOUBLE_EQ(t.app->Time(), 0.0);
  EXPECT_NEAR(t.app->RealTime(), 2.0, 1e-9);
  t.app->SetTimeScale(2);
  t.Frames(3);  // 0.6 s of game time in 0.3 s of real time
  // 0.6 s passes the tick at 0.5 but not the next one at 1.0.
  EXPECT_EQ(ticks, 1);
  EXPECT_NEAR(t.app->Time(), 0.6, 1e-9);
}

TEST(TaskTest, ChildTasksRunInlineAndResumeTheParent) {
  TestApp t;
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  std::vector<std::string> log;
  auto h = o->StartTask(Parent(&log), "parent");
  EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
  // One frame ends the first child, resumes the parent and enters the second child up to its wait:
  // 2 + 3 = 5 entries.
  t.Frames(1);
  EXPECT_EQ(log.back(), "child-start");
  EXPECT_EQ(log.size(), 5u);  // + child-end, parent-after-child, child-start
  t.Frames(1);
  EXPECT_EQ(log.back(), "parent-end");
  EXPECT_FALSE(h.Running());
}

TEST(TaskTest, DestroyingOrDisablingTheOwnerEndsTasksWithoutRunningThem) {
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    TestApp t;
    auto* go = t.world().CreateObject("o");
    auto* o = go->AddComponent<Owner>();
    bool outerGone = false, innerGone = false, ran = false;
    auto h = o->StartTask(NestedGuarded(&outerGone, &innerGone, &ran), "n");
    EXPECT_TRUE(h.Running());
    if (mode == 0) t.world().DestroyImmediate(go);
    if (mode == 1) o->SetEnabled(false);
    if (mode == 2) go->SetActive(false);
    // Checked before any frame is stepped: the ending call itself must free both frames, the
    // parent's and its suspended child's.
    EXPECT_TRUE(outerGone);
    EXPECT_TRUE(innerGone);
    // Longer than the 1 s wait, so a task that survived would have set ran by now.
    t.Seconds(2);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(h.Running());
    if (mode == 1) {
      // Re-enabling does not bring a stopped task back.
      o->SetEnabled(true);
      t.Seconds(2);
      EXPECT_FALSE(ran);
    }
  }
}

TEST(TaskTest, StopByNameAndByHandle) {
  TestApp t(0.1);
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  int a = 0, b = 0;
  o->StartTask(Ticker(&a, 0.1), "a");
  auto hb = o->StartTask(Ticker(&b, 0.1), "b");
  EXPECT_TRUE(o->IsTaskRunning("a"));
  t.Frames(3);
  o->StopTask("a");
  EXPECT_FALSE(o->IsTaskRunning("a"));
  hb.Stop();
  // Snapshots taken after both stops; five more frames must not change them.
  int a0 = a, b0 = b;
  t.Frames(5);
  EXPECT_EQ(a, a0);
  EXPECT_EQ(b, b0);
  EXPECT_EQ(t.app->tasks().Count(), 0u);
}

TEST(TaskTest, UntilChecksOncePerFrame) {
  TestApp t;
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  bool flag = false, done = false;
  o->StartTask(WaitFlag(&flag, &done));
  flag = true;  // set before the first check: still waits for the next frame
  EXPECT_FALSE(done);
  t.Frames(1);
  EXPECT_TRUE(done);
}

namespace {
struct SelfStopper : ComponentT<SelfStopper> {
  int after = 0;
  Task Run() {
    co_await NextFrame();
    gameObject()->SetActive(false);  // stops this very task at its next wait
    ++after;                          // code up to the next wait still runs
    co_await NextFrame();
    ++after;
  }
};
}  // namespace

TEST(TaskTest, ATaskThatDisablesItsOwnerEndsAtItsNextWait) {
  TestApp t;
  auto* s = t.world().CreateObject("o")->AddComponent<SelfStopper>();
  // The coroutine reaches its members through this, so the component has to outlive the task's
  // last step.
  s->StartTask(s->Run());
  t.Frames(5);
  EXPECT_EQ(s->after, 1);
  EXPECT_EQ(t.app->tasks().Count(), 0u);
}

TEST(TaskTest, TaskOnInactiveOwnerDoesNotStart) {
  TestApp t;
  auto* go = t.world().CreateObject("o");
  auto* o = go->AddComponent<Owner>();
  go->SetActive(false);
  int n = 0;
  // A refused start still returns a usable handle, which reports that nothing is running.
  auto h = o->StartTask(Ticker(&n, 0.1));
  EXPECT_FALSE(h.Running());
}

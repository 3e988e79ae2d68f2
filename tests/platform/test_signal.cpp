// Signals ("this callback fired") awaited by timed tasks: completion before and after the
// await, twice, after the waiter has gone, time-outs on both clocks, the first of several;
// and the end of a task as its handle reports it, also for a task that could not start.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestApp.h"
#include "platform/Signal.h"

using namespace platform;
using testing_support::TestApp;

namespace {

// Tasks started on this component await signals and write what they saw through raw pointers into
// the test's locals, which must outlive any resume. The tests then fire the signal or step frames
// on TestApp, and read those locals back. StartTask runs a task at once up to its first real
// suspension, so some checks come straight after it with no frame between. Signals are passed by
// value, yet firing the test's own copy wakes the task, because copies share one state.
struct Owner : ComponentT<Owner> {};

// What a waiting task saw: whether it got past the await, at which frame, and the result.
struct Seen {
  bool resumed = false;
  uint64_t frame = 0;
  // Empty both before the task resumes and after a time-out; resumed tells the two apart.
  std::optional<int> value;
  // Starts at -2 because -1 is a real result, the time-out of WaitAny.
  int index = -2;
};

Task AwaitValue(Signal<int> s, Seen* seen, App* app) {
  auto w = s.operator co_await();
  const int v = co_await w;
  seen->resumed = true;
  seen->frame = app->FrameCount();
  seen->value = v;
}

// The clock is picked when the wait is built: game time follows the app's time scale, real time
// does not. A time-out arrives as an empty optional, so the lines after the await run either way.
Task AwaitWithin(Signal<int> s, double seconds, bool realtime, Seen* seen, App* app) {
  auto w = realtime ? s.WithinRealtime(seconds) : s.Within(seconds);
  std::optional<int> v = co_await w;
  seen->resumed = true;
  seen->frame = app->FrameCount();
  seen->value = v;
}

Task AwaitAny(Signal<> a, Signal<int> b, double seconds, Seen* seen) {
  // The result is the position in the argument list: 0 for a, 1 for b, -1 when the seconds run out
  // first.
  auto w = WaitAny(a, b).WithinRealtime(seconds);
  seen->index = co_await w;
  seen->resumed = true;
}

// Presses of a button that may be pressed again: each round re-arms the signal.
Task AwaitInTaskPhase(Signal<> s, Seen* seen, App* app) {
  // Keeps the rest of the task out of the call to Fire; it runs from a later frame's task phase
  // instead.
  auto w = s.InTaskPhase();
  co_await w;
  seen->resumed = true;
  seen->frame = app->FrameCount();
}

Task CountPresses(Signal<int> press, std::vector<int>* got) {
  while (true) {
    // Must come before the await. A signal stays completed until it is rearmed, so without this
    // the second round would find the old value, go on at once and loop forever without
    // suspending.
    press.Rearm();
    auto w = press.operator co_await();
    const int v = co_await w;
    got->push_back(v);
  }
}

// Leaves out empty until the watched task has ended, so a test can tell "still waiting" from any
// TaskEnd value.
Task AwaitEnd(TaskHandle h, std::optional<TaskEnd>* out) {
  auto w = h.Ended();
  auto a = w.operator co_await();
  *out = co_await a;
}

Task OneFrame() { co_await NextFrame(); }
// Has no end of its own: only Stop or the loss of its owner finishes it.
Task Forever() {
  while (true) co_await NextFrame();
}

}  // namespace

TEST(SignalTest, CompletionBeforeTheAwaitOrDuringItGoesOnAtOnce) {
  TestApp t;
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  t.Frames(1);

  Signal<int> early;
  early.Callback()(7);
  Seen a;
  o->StartTask(AwaitValue(early, &a, t.app.get()));
  EXPECT_TRUE(a.resumed) << "already fired: no wait at all";
  EXPECT_EQ(a.value, 7);

  Signal<int> late;
  Seen b;
  o->StartTask(AwaitValue(late, &b, t.app.get()));
  t.Frames(3);
  EXPECT_FALSE(b.resumed);
  late.Fire(9);
  ASSERT_TRUE(b.resumed) << "the task goes on inside the callback, as callback code would";
  // No frame is stepped between Fire and this check, so equal counts show that the task resumed in
  // the present frame.
  EXPECT_EQ(b.frame, t.app->FrameCount());
  EXPECT_EQ(b.value, 9);
}

TEST(SignalTest, AWaitInTheTaskPhaseGoesOnInALaterFrameOnly) {
  TestApp t;
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  t.Frames(1);
  Signal<> early;
  early.Fire();
  Seen a;
  o->StartTask(AwaitInTaskPhase(early, &a, t.app.get()));
  EXPECT_FALSE(a.resumed) << "even a signal that fired already waits for the next task phase";
  const uint64_t started = t.app->FrameCount();
  t.Frames(1);
  EXPECT_TRUE(a.resumed);
  EXPECT_EQ(a.frame, started + 1);

  Signal<> late;
  Seen b;
  o->StartTask(AwaitInTaskPhase(late, &b, t.app.get()));
  t.Frames(2);
  late.Fire();
  EXPECT_FALSE(b.resumed) << "never inside the call that fired it";
  t.Frames(1);
  EXPECT_TRUE(b.resumed);
}

TEST(SignalTest, TheFirstCompletionCountsUntilItIsRearmed) {
  TestApp t;
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  Signal<int> s;
  auto cb = s.Callback();
  cb(1);
  cb(2);
  EXPECT_EQ(s.Value(), 1);
  // Fire reports whether it completed the signal; here the 1 already had, so the 3 is refused.
  EXPECT_FALSE(s.Fire(3));

  Signal<int> press;
  std::vector<int> got;
  o->StartTask(CountPresses(press, &got));
  auto pressCb = press.Callback();
  // The task resumes inside this call, stores 10, rearms and waits again before the call returns.
  // That is why 11 counts as a new completion with no frame in between.
  pressCb(10);
  pressCb(11);
  EXPECT_EQ(got, (std::vector<int>{10, 11})) << "each press resumes the waiting round at once";
}

TEST(SignalTest, ACallbackAfterItsWaiterOrTheWholeAppHasGoneChangesNothing) {
  std::function<void(int)> cb;
  Seen seen;
  {
    TestApp t;
    auto* go = t.world().CreateObject("o");
    auto* o = go->AddComponent<Owner>();
    Signal<int> s;
    cb = s.Callback();
    o->StartTask(AwaitWithin(s, 5.0, false, &seen, t.app.get()));
    t.Frames(2);
    t.world().DestroyImmediate(go);  // the task ends with its owner
    cb(1);
    t.Frames(2);
    EXPECT_FALSE(seen.resumed);
    // The state holds its waiters weakly, so a dead wait may still be listed, but only as an
    // expired entry.
    EXPECT_TRUE(s.State()->waiters.empty() || s.State()->waiters.front().expired());
  }
  cb(2);  // the app is gone; the signal state still exists and takes it quietly
  EXPECT_FALSE(seen.resumed);
}

TEST(SignalTest, TimeOutsOnGameAndRealTime) {
  struct Case {
    const char* what;
    bool realtime;
    double timeScale;
    double fireAfter;  // seconds of frames before the fire; < 0: never
    bool expectValue;
    bool expectResumedAtOneSecond;
  };
  const Case cases[] = {
      {"game time runs out", false, 1.0, -1, false, true},
      {"game time frozen never runs out", false, 0.0, -1, false, false},
      {"real time runs out while game time is frozen", true, 0.0, -1, false, true},
      {"fired in time", false, 1.0, 0.5, true, true},
      {"fired in time on real time", true, 1.0, 0.5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Steps of 0.1 s make the ten frames below one second, which puts the 0.8 s time-out between
    // the fire at 0.5 s and the final check.
    TestApp t(0.1);
    auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
    t.app->SetTimeScale(c.timeScale);
    Signal<int> s;
    Seen seen;
    o->StartTask(AwaitWithin(s, 0.8, c.realtime, &seen, t.app.get()));
    if (c.fireAfter >= 0) {
      // Adding 0.5 rounds to the nearest frame, so an inexact quotient cannot lose one: 0.5 / 0.1
      // + 0.5 is about 5.5, cut to 5 frames, and the other 5 follow the fire.
      t.Frames(static_cast<int>(c.fireAfter / 0.1 + 0.5));
      s.Fire(4);
      t.Frames(10 - static_cast<int>(c.fireAfter / 0.1 + 0.5));
    } else {
      t.Frames(10);
    }
    EXPECT_EQ(seen.resumed, c.expectResumedAtOneSecond);
    if (seen.resumed) { EXPECT_EQ(seen.value.has_value(), c.expectValue); }
    if (c.expectValue) { EXPECT_EQ(seen.value, 4); }
    // A completion after the time-out does not resume the task a second time; one that
    // arrives while it still waits ends the wait.
    const Seen before = seen;
    // After a time-out this is the signal's first completion, but nobody waits, so the value stays
    // empty. Where 4 was fired it stays 4. Only the frozen game-time case is still waiting, and it
    // receives 5.
    s.Fire(5);
    t.Frames(2);
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.value, before.resumed ? before.value : std::optional<int>(5));
  }
}

TEST(SignalTest, WaitAnyGivesTheFirstThatFiredOrMinusOneAfterTheTimeOut) {
  TestApp t(0.1);
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  {
    Signal<> a;
    Signal<int> b;
    Seen seen;
    o->StartTask(AwaitAny(a, b, 5.0, &seen));
    t.Frames(2);
    b.Fire(1);
    a.Fire();
    t.Frames(1);
    EXPECT_EQ(seen.index, 1) << "b fired first; a fired after the wait had ended";
  }
  {
    Signal<> a;
    Signal<int> b;
    a.Fire();
    b.Fire(2);
    Seen seen;
    o->StartTask(AwaitAny(a, b, 5.0, &seen));
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.index, 0) << "both fired before the await: the earlier one";
  }
  {
    Signal<> a;
    Signal<int> b;
    Seen seen;
    o->StartTask(AwaitAny(a, b, 0.5, &seen));
    // Checks at 0.4 s and 0.6 s lie on either side of the 0.5 s limit, so the test does not depend
    // on how rounding falls on the fifth frame.
    t.Frames(4);
    EXPECT_FALSE(seen.resumed);
    t.Frames(2);
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.index, -1);
  }
}

TEST(SignalTest, ALongLivedSignalAwaitedOverAndOverKeepsNoDeadWaits) {
  TestApp t(0.1);
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  Signal<int> never;
  for (int i = 0; i < 50; ++i) {
    Seen seen;
    o->StartTask(AwaitWithin(never, 0.1, false, &seen, t.app.get()));
    t.Frames(2);
    // Also guards the pointer: the task must be finished with seen before this round's local goes
    // out of scope.
    ASSERT_TRUE(seen.resumed);
  }
  // One ended wait may remain from the last round; without clean-up there would be up to 50.
  EXPECT_LE(never.State()->waiters.size(), 1u);
}

TEST(TaskEndTest, HandlesReportHowTheirTaskEndedAndATaskThatCouldNotStartEndsAtOnce) {
  TestApp t;
  auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
  auto* off = t.world().CreateObject("off");
  auto* idle = off->AddComponent<Owner>();
  // An inactive object cannot start tasks, which gives the NotStarted handle below.
  off->SetActive(false);
  t.Frames(1);

  TaskHandle notStarted = idle->StartTask(Forever(), "idle");
  EXPECT_FALSE(notStarted.Started());
  EXPECT_FALSE(notStarted.Running());
  EXPECT_EQ(notStarted.End(), TaskEnd::NotStarted);
  std::optional<TaskEnd> seenNotStarted;
  o->StartTask(AwaitEnd(notStarted, &seenNotStarted));
  EXPECT_EQ(seenNotStarted, TaskEnd::NotStarted) << "awaiting it does not hang";

  TaskHandle done = o->StartTask(OneFrame(), "one");
  TaskHandle stopped = o->StartTask(Forever(), "forever");
  EXPECT_TRUE(done.Started());
  EXPECT_EQ(done.End(), std::nullopt);
  std::optional<TaskEnd> seenDone, seenStopped;
  o->StartTask(AwaitEnd(done, &seenDone));
  o->StartTask(AwaitEnd(stopped, &seenStopped));
  // Lets OneFrame finish while Forever is still running, so the two handles end in different ways.
  // Both watchers are already waiting by then.
  t.Frames(1);
  stopped.Stop();
  t.Frames(1);
  EXPECT_EQ(done.End(), TaskEnd::Completed);
  EXPECT_EQ(stopped.End(), TaskEnd::Stopped);
  EXPECT_EQ(seenDone, TaskEnd::Completed);
  EXPECT_EQ(seenStopped, TaskEnd::Stopped);
  EXPECT_FALSE(TaskHandle().Started());
}

TEST(TaskEndTest, ATaskStoppedWithItsOwnerReportsStoppedAfterTheAppHasGone) {
  // Declared outside the block so that the handle outlives the app and its scheduler.
  TaskHandle h;
  {
    TestApp t;
    auto* o = t.world().CreateObject("o")->AddComponent<Owner>();
    h = o->StartTask(Forever(), "forever");
    t.Frames(2);
    EXPECT_TRUE(h.Running());
  }
  EXPECT_FALSE(h.Running()) << "read without the scheduler, which is gone";
  EXPECT_EQ(h.End(), TaskEnd::Stopped);
}

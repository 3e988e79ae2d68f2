// Tween timelines: easing, loops, sequences, callbacks and control, on a manager stepped by
// hand with an exact step (1/8 s is exact in binary, so boundaries land on frames).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Tween.h"

using namespace platform;

namespace {

constexpr float kStep = 0.125f;

struct Rig {
  TweenManager tw;
  std::vector<std::string> log;
  void Steps(int n, float dt = kStep) {
    // The same step goes in for both arguments, so tweens in these tests see a single clock.
    for (int i = 0; i < n; ++i) tw.Update(dt, dt);
  }
  // Rounds to the nearest whole number of steps: 0.375 s gives 3, while 0.3 s would give 2 and
  // stop at 0.25 s.
  void Seconds(double s, float dt = kStep) { Steps(static_cast<int>(std::lround(s / dt)), dt); }
  // The returned callback holds this, so the rig must stay where it is for as long as the callback
  // can fire.
  std::function<void()> Note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
  // Getter and setter both refer to v, which must live as long as the tween can run. The linear
  // curve lets tests work out values as start + (to - start) * time / dur.
  Tween Linear(float& v, float to, float dur) {
    return tw.To([&v] { return v; }, [&v](float x) { v = x; }, to, dur).SetEase(Ease::Linear);
  }
};

// ---------------------------------------------------------------------------------------------
// Easing

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(Easing, ValuesAtKnownPoints) {
  // The expected numbers follow from the curve formulas: InSine at 0.5 is 1 - cos(45 degrees) =
  // 0.2929, and InOutQuad at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875. The back curves leave the 0..1
  // range on purpose, one above 1 and one below 0.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 0.5f},       {Ease::Linear, 0.25f, 0.25f},
      {Ease::InSine, 0.5f, 0.2928932f},  {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndClampsTime) {
  // Walks the enum by number, so it relies on values without gaps and on InOutBounce being the
  // last. A curve placed after it would not be covered here.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_NEAR(EaseValue(e, 0), 0, 1e-6f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, 1), 1, 1e-6f) << EaseName(e);
    // Times outside 0..1 must give exactly 0 or 1, with no rounding slack, and NaN counts as 0.
    EXPECT_EQ(EaseValue(e, -3), 0) << EaseName(e);
    EXPECT_EQ(EaseValue(e, 7), 1) << EaseName(e);
    EXPECT_EQ(EaseValue(e, std::nanf("")), 0) << EaseName(e);
    // Names round-trip.
    ASSERT_TRUE(EaseFromName(EaseName(e)).has_value());
    // The ASSERT above leaves the test before an empty optional could be dereferenced.
    EXPECT_EQ(*EaseFromName(EaseName(e)), e);
  }
}

TEST(Easing, OutBackOvershootIsAParameter) {
  // Without overshoot the back curve is a cubic; more overshoot goes further past 1.
  EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f, 0), EaseValue(Ease::OutCubic, 0.5f), 1e-6f);
  float peakDefault = 0, peakStrong = 0;
  // The top of the curve shifts with the overshoot, so both peaks are searched for over 101
  // samples instead of being read at one fixed time.
  for (int i = 0; i <= 100; ++i) {
    peakDefault = std::max(peakDefault, EaseValue(Ease::OutBack, i / 100.f));
    peakStrong = std::max(peakStrong, EaseValue(Ease::OutBack, i / 100.f, 3.f));
  }
  EXPECT_NEAR(peakDefault, 1.1f, 0.01f);
  EXPECT_GT(peakStrong, peakDefault + 0.1f);
}

// Letter case, surrounding spaces and an "Ease." prefix are ignored. An unknown or empty name
// gives no value, not a default curve, so the caller decides what to use instead.
TEST(Easing, NamesAreForgiving) {
  EXPECT_EQ(EaseFromName("outback"), Ease::OutBack);
  EXPECT_EQ(EaseFromName(" Ease.InOutSine "), Ease::InOutSine);
  EXPECT_FALSE(EaseFromName("Wobbly").has_value());
  EXPECT_FALSE(EaseFromName("").has_value());
}

// ---------------------------------------------------------------------------------------------
// Single tweens

TEST(Tween, RunsFromTheValueAtStartToTheEnd) {
  Rig r;
  float v = 0;
  int completes = 0;
  Tween t = r.Linear(v, 10, 1).OnComplete([&] { ++completes; });
  v = 2;  // changed before the first update: the tween starts from here
  r.Seconds(0.5);
  // 2 + (10 - 2) * 0.5 = 6. A start value read at creation would have given 5.
  EXPECT_FLOAT_EQ(v, 6);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
  // Time after the end must neither move the value nor complete the tween a second time.
  r.Seconds(1);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(v, 10);
}

TEST(Tween, DelayHoldsTheStartAndOnStartFiresAfterIt) {
  Rig r;
  float v = 0;
  int starts = 0;
  r.Linear(v, 8, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
  // Three steps, one short of the end of the delay.
  r.Seconds(0.375);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(starts, 0);
  r.Seconds(0.25);  // 0.625: 0.125 into the tween
  EXPECT_EQ(starts, 1);
  // Time left over from the step that ends the delay counts as play time: 8 * 0.125 = 1.
  EXPECT_FLOAT_EQ(v, 1);
  r.Seconds(2);
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(v, 8);
}

TEST(Tween, DefaultCurveIsOutQuadAndCanBeNamed) {
  Rig r;
  float a = 0, b = 0;
  // No curve is set here, so the default applies: OutQuad at half time is 1 - 0.5 * 0.5 = 0.75,
  // against 0.25 for InQuad.
  r.tw.To([&] { return a; }, [&](float x) { a = x; }, 1.f, 1);
  r.tw.To([&] { return b; }, [&](float x) { b = x; }, 1.f, 1).SetEase("InQuad");
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(a, 0.75f);
  EXPECT_FLOAT_EQ(b, 0.25f);
}

struct LoopCase {
  LoopType type;
  int loops;
  double at;
  float expected;
};

TEST(Tween, LoopsRestartOrYoyo) {
  // In a yoyo every second pass runs backwards: at 1.25 it is 0.25 into the way back, 10 - 2.5 =
  // 7.5. Three passes therefore end at 10, but two end at the start value 0. Restart ends at 10
  // for any number of passes.
  const LoopCase cases[] = {
      {LoopType::Restart, 3, 0.25, 2.5f}, {LoopType::Restart, 3, 1.25, 2.5f}, {LoopType::Restart, 3, 2.75, 7.5f},
      {LoopType::Restart, 3, 9.0, 10.f},  {LoopType::Yoyo, 3, 0.25, 2.5f},    {LoopType::Yoyo, 3, 1.25, 7.5f},
      {LoopType::Yoyo, 3, 2.25, 2.5f},    {LoopType::Yoyo, 3, 9.0, 10.f},     {LoopType::Yoyo, 2, 9.0, 0.f},
  };
  for (const auto& c : cases) {
    Rig r;
    float v = 0;
    int steps = 0, completes = 0;
    r.Linear(v, 10, 1)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    r.Seconds(c.at);
    EXPECT_FLOAT_EQ(v, c.expected) << (c.type == LoopType::Yoyo ? "yoyo " : "restart ") << c.loops << " at " << c.at;
    // Only the cases at 9.0 run beyond their last pass. The last pass counts as a step too, so
    // steps equals the loop count, while completion comes once.
    if (c.at > c.loops) {
      EXPECT_EQ(steps, c.loops);
      EXPECT_EQ(completes, 1);
    }
  }
}

TEST(Tween, IntYoyoGoesThereAndBackInWholeNumbers) {
  // The first-level camera nudge: 768 -> 700 -> 768 over two yoyo passes of 1 s.
  Rig r;
  std::vector<int> seen;
  bool done = false;
  // Int has no getter: the start value is given, and the callback receives each whole number.
  r.tw.Int(768, 700, 1, [&](int v) { seen.push_back(v); }).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
    done = true;
  });
  r.Seconds(1);
  EXPECT_EQ(seen.back(), 700);
  // The end of a pass is not the end of the tween; two loops of 1 s take 2 s.
  EXPECT_FALSE(done);
  r.Seconds(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(seen.back(), 768);
  // Rounding to whole numbers must not step outside the two end values.
  for (int v : seen) EXPECT_TRUE(v >= 700 && v <= 768) << v;
}

TEST(Tween, EndlessLoopsNeverCompleteUntilAskedTo) {
  Rig r;
  float v = 0;
  int completes = 0, steps = 0;
  Tween t = r.Linear(v, 10, 1).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; }).OnComplete([&] {
    ++completes;
  });
  // Ten passes are over and the eleventh, a forward one, is halfway, so v is 5.
  r.Seconds(10.5);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(steps, 10);
  EXPECT_FLOAT_EQ(v, 5);
  EXPECT_TRUE(std::isinf(t.Duration()));
  t.Complete();  // ends the current (forward) pass
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());

  // Completed exactly on a pass boundary: stays at that end and completes at once.
  float w = 0;
  Tween u = r.Linear(w, 10, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  r.Seconds(2);
  u.Complete();
  // The counter is shared with the first tween, which already brought it to 1.
  EXPECT_EQ(completes, 2);
  EXPECT_FALSE(u.IsActive());
  EXPECT_FLOAT_EQ(w, 0);
}

TEST(Tween, FromAndRelative) {
  Rig r;
  float a = 3, b = 3;
  r.Linear(a, 10, 1).From();  // jumps to 10 at once and comes back to 3
  EXPECT_FLOAT_EQ(a, 10);
  r.Linear(b, 4, 1).SetRelative();  // 3 -> 7
  r.Seconds(0.5);
  // Halfway on the way from 10 back to 3, and halfway from 3 to 7.
  EXPECT_FLOAT_EQ(a, 6.5f);
  EXPECT_FLOAT_EQ(b, 5);
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(a, 3);
  EXPECT_FLOAT_EQ(b, 7);
}

TEST(Tween, VectorAndColourValues) {
  Rig r;
  Vec2 p{0, 0};
  Color c = Color::White();
  r.tw.To([&] { return p; }, [&](Vec2 v) { p = v; }, Vec2{4, -8}, 1).SetEase(Ease::Linear);
  r.tw.To([&] { return c; }, [&](Color v) { c = v; }, Color{1, 1, 1, 0}, 1).SetEase(Ease::Linear);
  r.Seconds(0.25);
  // Each component is interpolated by itself. A quarter is exact in binary, so the vector can be
  // compared without tolerance.
  EXPECT_EQ(p, (Vec2{1, -2}));
  EXPECT_FLOAT_EQ(c.a, 0.75f);
  EXPECT_FLOAT_EQ(c.r, 1);
}

// ---------------------------------------------------------------------------------------------
// Control

TEST(TweenControl, KillNeverCompletesKillTrueDoes) {
  Rig r;
  float a = 0, b = 0, c = 0;
  int completeA = 0, killA = 0, completeB = 0, killB = 0, completeC = 0;
  Tween ta = r.Linear(a, 10, 1).OnComplete([&] { ++completeA; }).OnKill([&] { ++killA; });
  Tween tb = r.Linear(b, 10, 1).OnComplete([&] { ++completeB; }).OnKill([&] { ++killB; });
  Tween tc = r.Linear(c, 10, 1).OnComplete([&] { ++completeC; });
  r.Seconds(0.25);
  // Three ways to end a tween: Kill() leaves the value where it is and fires only OnKill,
  // Kill(true) jumps to the end value and fires OnComplete as well as OnKill, and Complete() jumps
  // to the end and, with auto-kill on, also releases the tween.
  ta.Kill();
  tb.Kill(true);
  tc.Complete();
  EXPECT_FLOAT_EQ(a, 2.5f);
  EXPECT_FLOAT_EQ(b, 10);
  EXPECT_FLOAT_EQ(c, 10);
  EXPECT_EQ(completeA, 0);
  EXPECT_EQ(killA, 1);
  EXPECT_EQ(completeB, 1);
  EXPECT_EQ(killB, 1);
  EXPECT_EQ(completeC, 1);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_FALSE(tc.IsActive());
  r.Seconds(1);
  EXPECT_FLOAT_EQ(a, 2.5f);
  EXPECT_EQ(completeA, 0);
  ta.Kill();  // twice is harmless
  EXPECT_EQ(killA, 1);
  EXPECT_EQ(r.tw.ActiveCount(), 0u);
}

TEST(TweenControl, PausePlayRestartRewind) {
  Rig r;
  float v = 0;
  int starts = 0;
  // With auto-kill off a finished tween can still be restarted, rewound or moved, but it stays in
  // the manager until Kill() is called on it.
  Tween t = r.Linear(v, 10, 1).SetAutoKill(false).OnStart([&] { ++starts; });
  r.Seconds(0.25);
  t.Pause();
  EXPECT_TRUE(t.IsPaused());
  EXPECT_FALSE(t.IsPlaying());
  r.Seconds(1);
  EXPECT_FLOAT_EQ(v, 2.5f);
  t.Play();
  // From 0.25 this runs past the end; the surplus is dropped and the value stops at 10.
  r.Seconds(1);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_TRUE(t.IsComplete());
  EXPECT_TRUE(t.IsActive());  // kept alive by SetAutoKill(false)
  EXPECT_FALSE(t.IsPlaying());
  t.Restart();
  EXPECT_FLOAT_EQ(v, 0);
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(v, 5);
  // Unlike Restart, Rewind leaves the tween paused at its start, so the following second changes
  // nothing.
  t.Rewind();
  EXPECT_FLOAT_EQ(v, 0);
  r.Seconds(1);
  EXPECT_FLOAT_EQ(v, 0);
  t.Goto(0.75f, true);
  // Goto applies the value at once, without waiting for an update.
  EXPECT_FLOAT_EQ(v, 7.5f);
  // OnStart belongs to the first start only; Restart, Rewind and Goto do not fire it again.
  EXPECT_EQ(starts, 1);
  t.Kill();

  // Rewinding from inside its own update leaves it rewound and paused.
  float w = 0;
  // Declared before it is assigned so that the callback can refer to the handle it will later
  // hold.
  Tween u;
  u = r.Linear(w, 10, 1).OnUpdate([&] {
    if (w >= 5) u.Rewind();
  });
  r.Seconds(2);
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(u.IsPaused());
  u.Kill();
}

TEST(TweenControl, CallbacksMayKillAndCreateTweens) {
  Rig r;
  float a = 0, b = 0, c = 0;
  int completeA = 0;
  // Both handles exist before their tweens do, because the callbacks capture them by reference.
  Tween ta, tb;
  // a kills itself from its own update: it stops there and never completes.
  ta = r.Linear(a, 10, 1).OnUpdate([&] {
         if (a >= 5) ta.Kill();
       }).OnComplete([&] { ++completeA; });
  // b, when done, starts c (which begins on the next update) and kills... itself again.
  tb = r.Linear(b, 1, 0.25f).OnComplete([&] {
    r.Linear(c, 8, 1);
    tb.Kill();
  });
  r.Seconds(0.25);
  EXPECT_FLOAT_EQ(b, 1);
  // c was created while the manager was updating, and that same update must not advance it.
  EXPECT_EQ(c, 0);
  r.Seconds(0.5);
  // Half of its 1 s has passed: 8 * 0.5 = 4.
  EXPECT_FLOAT_EQ(c, 4);
  // 0.75 s have passed, but a was stopped in the update that brought it to 5.
  EXPECT_FLOAT_EQ(a, 5);
  r.Seconds(2);
  EXPECT_FLOAT_EQ(a, 5);
  EXPECT_EQ(completeA, 0);
  EXPECT_FALSE(ta.IsActive());
}

TEST(TweenControl, OneRunningAnimationPerPurpose) {
  // The owner pattern: kill the previous sequence before starting the next; its completion
  // must not run.
  Rig r;
  float v = 1;
  Sequence pulse;
  int pulseDone = 0;
  auto start = [&] {
    // On the first call the handle is still empty, and killing it does nothing.
    pulse.Kill();
    pulse = r.tw.CreateSequence();
    pulse.Append(r.Linear(v, 1.2f, 0.25f)).Append(r.Linear(v, 1, 0.25f)).OnComplete([&] { ++pulseDone; });
  };
  start();
  r.Seconds(0.25);
  start();  // restarts from the current scale
  r.Seconds(0.125);
  // The new sequence begins at the current 1.2 and its first tween also aims for 1.2, so the value
  // holds. Had it begun at 1 again, it would be 1.1 here.
  EXPECT_FLOAT_EQ(v, 1.2f);
  r.Seconds(1);
  EXPECT_FLOAT_EQ(v, 1);
  // Two sequences were started, but the killed one must not report completion.
  EXPECT_EQ(pulseDone, 1);
  EXPECT_FALSE(pulse.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Sequences

TEST(Sequence, AppendJoinInsertIntervalsAndCallbacksInTimelineOrder) {
  Rig r;
  float a = 0, b = 0, c = 0, d = 0;
  double now = 0;
  std::vector<std::string> log;
  // The text is copied, while the clock and the log are captured by reference: the time is read
  // when the callback fires, not when it is made. std::to_string prints six decimals, hence
  // "@0.500000" below.
  auto note = [&](std::string s) { return [&, s] { log.push_back(s + "@" + std::to_string(now)); }; };
  Sequence s = r.tw.CreateSequence();
  s.Append(r.Linear(a, 1, 1).OnStart(note("a+")).OnComplete(note("a.")))     // 0 .. 1
      .Join(r.Linear(b, 1, 0.5f).OnComplete(note("b.")))                      // 0 .. 0.5
      .Append(r.Linear(c, 1, 1).OnStart(note("c+")).OnComplete(note("c.")))   // 1 .. 2
      .Insert(0.25f, r.Linear(d, 1, 0.25f).OnComplete(note("d.")))            // 0.25 .. 0.5
      .AppendInterval(0.5f)                                                   // .. 2.5
      .AppendCallback(note("end"))
      .InsertCallback(1.5f, note("mid"))
      .OnComplete(note("done"));
  // The interval adds to the length although nothing plays in it; the callbacks add nothing.
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  for (int i = 0; i < 30; ++i) {
    // Set before the step to the time that step will reach, so log entries carry the end of their
    // frame.
    now = (i + 1) * 0.125;
    r.Steps(1);
    // Multiples of 0.125 are exact in a double, so == is reliable here.
    if (now == 0.75) {
      EXPECT_FLOAT_EQ(a, 0.75f);
      EXPECT_FLOAT_EQ(b, 1);
      EXPECT_FLOAT_EQ(d, 1);
      EXPECT_EQ(c, 0);
    }
  }
  // Several events can share a frame. At 1.0 the end of a comes before the start of c, and at 2.5
  // the sequence's own completion comes after its last callback.
  const std::vector<std::string> expected = {"a+@0.125000", "b.@0.500000", "d.@0.500000", "a.@1.000000",
                                             "c+@1.000000", "mid@1.500000", "c.@2.000000", "end@2.500000",
                                             "done@2.500000"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, OneFrameJumpingOverCallbacksFiresEachOnceInOrder) {
  Rig r;
  Sequence s = r.tw.CreateSequence();
  // Inserting at 0.3 stretches the empty timeline to 0.3, so "end" is appended there and fires
  // after "0.3". The interval then makes each pass 0.4 s long, and the late insert at 0.2 still
  // fires in time order.
  s.InsertCallback(0.3f, r.Note("0.3"))
      .InsertCallback(0.1f, r.Note("0.1"))
      .AppendCallback(r.Note("end"))
      .InsertCallback(0.2f, r.Note("0.2"))
      .AppendInterval(0.1f)
      .SetLoops(3)
      .OnStepComplete(r.Note("pass"))
      .OnComplete(r.Note("done"));
  r.Steps(1, 0.25f);  // over the first two
  EXPECT_EQ(r.log, (std::vector<std::string>{"0.1", "0.2"}));
  // Emptied so that the next check sees just what Complete() fires.
  r.log.clear();
  s.Complete();  // jumps over the rest of three passes
  const std::vector<std::string> expected = {"0.3", "end", "pass", "0.1", "0.2", "0.3", "end", "pass",
                                             "0.1", "0.2", "0.3", "end", "pass", "done"};
  EXPECT_EQ(r.log, expected);
}

TEST(Sequence, YoyoPlaysBackwardsAndFiresCallbacksOncePerPass) {
  Rig r;
  float x = 0;
  Sequence s = r.tw.CreateSequence();
  s.Append(r.Linear(x, 10, 1))
      .InsertCallback(0.5f, r.Note("mid"))
      .AppendCallback(r.Note("end"))
      .InsertCallback(0, r.Note("start"))
      .SetLoops(3, LoopType::Yoyo)
      .OnComplete(r.Note("done"));
  r.Seconds(1.25);
  EXPECT_FLOAT_EQ(x, 7.5f);  // on the way back
  r.Seconds(1);
  EXPECT_FLOAT_EQ(x, 2.5f);  // forwards again
  r.Seconds(1);
  EXPECT_FLOAT_EQ(x, 10);
  // A callback sitting at a turning point fires once per turn: "end" is not repeated when the
  // backward pass begins, nor "start" when the third pass begins.
  const std::vector<std::string> expected = {"start", "mid", "end", "mid", "start", "mid", "end", "done"};
  EXPECT_EQ(r.log, expected);
}

TEST(Sequence, RestartLoopsPutEveryTweenBackToItsStart) {
  // The preloader dots: each pass moves the dots and scales/fades one of them with overlapping
  // tweens on the same value; every pass must begin from the original values.
  Rig r;
  float x = -24, scale = 1;
  Sequence s = r.tw.CreateSequence();
  s.Append(r.Linear(x, 24, 0.75f))
      .Join(r.Linear(scale, 0.5f, 0.25f))
      .Insert(0.5f, r.Linear(scale, 1, 0.25f))
      .SetLoops(-1);
  r.Seconds(0.25);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(x, 24);
  EXPECT_FLOAT_EQ(scale, 1);
  r.Seconds(0.125);  // 0.125 into the second pass
  // 48 / 6 = 8 beyond the original start, so x is -16. A pass that began from the x it found, 24,
  // would have no distance to cover.
  EXPECT_FLOAT_EQ(x, -24 + 48 * (0.125f / 0.75f));
  EXPECT_FLOAT_EQ(scale, 0.75f);
  // 6.25 s in total: eight passes of 0.75 s make 6.0, which leaves 0.25 s in the ninth.
  r.Seconds(0.125 + 0.75 * 7);  // many passes later, still the same pattern
  EXPECT_FLOAT_EQ(x, -24 + 48 * (0.25f / 0.75f));
  EXPECT_FLOAT_EQ(scale, 0.5f);
  s.Kill();
}

TEST(Sequence, NestedSequencesAndPrepend) {
  Rig r;
  float a = 0, b = 0;
  Sequence inner = r.tw.CreateSequence();
  inner.Append(r.Linear(a, 1, 0.5f)).AppendCallback(r.Note("inner")).SetLoops(2);
  Sequence outer = r.tw.CreateSequence();
  // Prepending pushes the existing contents back, and the last item prepended comes first: the
  // call 0 .. 0.25, the interval to 0.5, the two inner passes to 1.5 and b to 2.0.
  outer.Append(inner)
      .Append(r.Linear(b, 1, 0.5f).OnStart(r.Note("b")))
      .PrependInterval(0.25f)
      .Prepend(r.tw.DelayedCall(0.25f, r.Note("first")))
      .OnComplete(r.Note("done"));
  EXPECT_TRUE(inner.IsNested());
  EXPECT_FLOAT_EQ(outer.Duration(), 0.25f + 0.25f + 1.f + 0.5f);
  r.Seconds(0.75);  // 0.25 into the inner
  EXPECT_FLOAT_EQ(a, 0.5f);
  r.Seconds(0.5);  // second inner pass, restarted
  // At 1.25 s the inner sequence is 0.25 into its second pass, so a shows 0.5 again after going
  // back to 0.
  EXPECT_FLOAT_EQ(a, 0.5f);
  r.Seconds(1);
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"first", "inner", "inner", "b", "done"}));
  // A nested tween is controlled through its sequence.
  EXPECT_FALSE(inner.IsActive());
}

TEST(Sequence, RestartPlaysEverythingAgainFromTheStart) {
  Rig r;
  float x = 0;
  Sequence s = r.tw.CreateSequence();
  // With auto-kill off, the sequence survives its completion and can be restarted a second time
  // below.
  s.InsertCallback(0, r.Note("start"))
      .Append(r.Linear(x, 10, 1))
      .AppendCallback(r.Note("end"))
      .SetAutoKill(false)
      .OnComplete(r.Note("done"));
  r.Seconds(0.5);
  s.Restart();
  EXPECT_EQ(x, 0);
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(x, 5);
  r.Seconds(1);
  s.Restart();  // after completion too
  r.Seconds(2);
  // Three runs: the first was cut off at 0.5 s and left only "start", the other two played
  // through.
  EXPECT_EQ(r.log, (std::vector<std::string>{"start", "start", "end", "done", "start", "end", "done"}));
  s.Kill();
}

TEST(Sequence, EaseOnTheWholeTimeline) {
  Rig r;
  float x = 0;
  Sequence s = r.tw.CreateSequence();
  // The curve bends the sequence's own clock, and the children then apply their linear curves to
  // the result. At half time the clock reads 0.5 * 0.5 = 0.25.
  s.Append(r.Linear(x, 1, 0.5f)).Append(r.Linear(x, 2, 0.5f)).SetEase(Ease::InQuad);
  r.Seconds(0.5);  // sequence time 0.25 -> first half of the first tween
  EXPECT_FLOAT_EQ(x, 0.5f);
  r.Seconds(0.5);
  EXPECT_FLOAT_EQ(x, 2);
}

TEST(Sequence, KillingTheSequenceInsideAChildCallbackStopsEverything) {
  Rig r;
  float a = 0, b = 0;
  Sequence s = r.tw.CreateSequence();
  // The handle is captured by reference, so the child ends the very sequence that is updating it.
  // a already has its end value by then; b must not start, and the kill is reported once.
  s.Append(r.Linear(a, 1, 0.25f).OnComplete([&] { s.Kill(); }))
      .Append(r.Linear(b, 1, 0.25f))
      .OnComplete(r.Note("done"))
      .OnKill(r.Note("killed"));
  r.Seconds(2);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(r.log, (std::vector<std::string>{"killed"}));
}

// ---------------------------------------------------------------------------------------------
// Bad input: logged, never a hang or a crash.

TEST(TweenInput, BadValuesFallBackSafely) {
  // Capturing starts before the tweens are built, since bad arguments may be logged while they are
  // being set up.
  Log::StartCapture();
  Rig r;
  float a = 0, b = 0, c = 0;
  int completes = 0;
  r.Linear(a, 5, -1).OnComplete([&] { ++completes; });                     // negative duration: instant
  r.Linear(b, 5, 0).SetLoops(-1).OnStepComplete([&] { ++completes; });     // endless zero-length: no hang
  r.Linear(c, 5, 1).SetLoops(0).SetDelay(std::nanf(""));                   // no loops, NaN delay
  r.Linear(c, 5, 1).SetEase("NoSuchCurve");
  r.Steps(2);
  EXPECT_FLOAT_EQ(a, 5);
  EXPECT_FLOAT_EQ(b, 5);
  // One completion from a, plus two passes of b over the two updates.
  EXPECT_EQ(completes, 1 + 2);
  r.Seconds(1);
  // Both tweens on c end at 5, so it does not matter which of them writes last.
  EXPECT_FLOAT_EQ(c, 5);
  auto lines = Log::StopCapture();
  for (const char* needle : {"bad duration", "bad loop count", "bad delay", "NoSuchCurve"}) {
    bool found = false;
    for (auto& l : lines) found |= l.find(needle) != std::string::npos;
    EXPECT_TRUE(found) << needle;
  }
}

TEST(TweenInput, SequencesRefuseWhatTheyCannotHold) {
  Log::StartCapture();
  Rig r;
  float a = 0, b = 0;
  Sequence s = r.tw.CreateSequence();
  Tween t = r.Linear(a, 1, 1);
  s.Append(t).Append(t).Append(s).Append(Tween{});  // twice, itself, empty
  Sequence other = r.tw.CreateSequence();
  other.Append(t);  // already nested elsewhere
  Tween endless = r.Linear(b, 1, 0.5f).SetLoops(-1);
  s.Append(endless);  // plays once inside the sequence
  // t counts once for 1 s and the endless tween adds a single pass of 0.5 s; the refused calls add
  // nothing.
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  // After this step the sequence is playing and its timeline is fixed, though a callback can still
  // be set on it below.
  r.Steps(1);
  s.AppendInterval(5);  // already playing
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  bool done = false;
  s.OnComplete([&] { done = true; });
  r.Seconds(2);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 1);
  auto lines = Log::StopCapture();
  EXPECT_GE(lines.size(), 5u);
}

// The handles and v are declared outside the manager's scope. Once the manager is gone the handles
// report inactive, and calls on them do nothing.
TEST(TweenInput, HandlesOutliveTheirManager) {
  Tween t;
  Sequence s;
  float v = 0;
  {
    TweenManager tw;
    t = tw.To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1);
    s = tw.CreateSequence();
    s.Append(tw.Number(0, 1, 1, [](float) {}));
    tw.Update(0.5f, 0.5f);
  }
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(s.IsActive());
  t.Kill();
  s.Complete();
  t.Restart();
  // The half-second update moved v off 0, and the late Restart must not put it back.
  EXPECT_GT(v, 0);
}

}  // namespace

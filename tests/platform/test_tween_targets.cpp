// Tweens in the running App: transform creators, linked targets that get destroyed, game time
// versus real time, Catmull-Rom paths and shakes. Headless with a fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestApp.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Tween.h"

using namespace platform;
using testing_support::TestApp;

namespace {

constexpr double kStep = 0.125;

float Dist(Vec3 a, Vec3 b) { return (a - b).Length(); }

class Counter final : public ComponentT<Counter> {
 public:
  int value = 0;
};

TEST(TweenTransforms, MoveScaleRotateReachTheirTargets) {
  TestApp t(kStep);
  auto& tw = t.app->tweens();
  GameObject* parent = t.world().CreateObject("parent");
  parent->SetLocalPosition({10, 0, 0});
  GameObject* a = t.world().CreateObject("a", parent);
  GameObject* b = t.world().CreateObject("b");
  b->SetLocalRotation(30);
  // The parent stands at x = 10, so the world path runs from 10 to 20 while the local one runs
  // from 0 to 10.
  tw.Move(a, {20, 5, 0}, 1).SetEase(Ease::Linear);  // world space: local ends at (10, 5)
  tw.Scale(a, 2.f, 1).SetEase(Ease::Linear);
  tw.Rotate(b, 720, 1).SetRelative().SetEase(Ease::Linear);  // two full turns on top of 30
  tw.MoveLocalY(b, -4, 1).SetEase(Ease::Linear);
  t.Seconds(0.5);
  EXPECT_NEAR(a->Position().x, 15, 1e-4f);
  EXPECT_NEAR(a->LocalScale().x, 1.5f, 1e-6f);
  // 30 + 720 / 2 = 390. The angle is not wrapped into 0..360, which would lose the full turns.
  EXPECT_NEAR(b->LocalRotation(), 390, 1e-3f);
  t.Seconds(0.5);
  EXPECT_NEAR(a->LocalPosition().x, 10, 1e-4f);
  EXPECT_NEAR(a->LocalPosition().y, 5, 1e-4f);
  EXPECT_EQ(a->LocalScale(), (Vec2{2, 2}));
  EXPECT_FLOAT_EQ(b->LocalRotation(), 750);
  EXPECT_FLOAT_EQ(b->LocalPosition().y, -4);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(TweenTargets, ADestroyedTargetEndsItsTweensQuietly) {
  TestApp t(kStep);
  auto& tw = t.app->tweens();
  GameObject* item = t.world().CreateObject("item");
  GameObject* other = t.world().CreateObject("other");
  // Counts completions and kills alike. Both must stay silent when a target is destroyed, unlike
  // with an explicit Kill(), which fires OnKill.
  int callbacks = 0;
  float number = 0;
  Tween move = tw.MoveLocal(item, {10, 0, 0}, 1).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  // A sequence that also moves a survivor: it dies with the item too, so its completion (which
  // could refer to the item) never runs.
  Sequence seq = tw.CreateSequence();
  // The item is used only from 0.5 s on, but it is destroyed at 0.25 s. The sequence must end even
  // though the part that needs the item has not begun; its update callback would otherwise look at
  // a dead object.
  seq.Append(tw.Scale(other, 2.f, 0.5f))
      .Append(tw.Scale(item, 0.f, 0.5f))
      .Join(tw.Number(0, 1, 0.5f, [&](float v) { number = v; }))
      .OnComplete([&] { ++callbacks; })
      .OnUpdate([&] { EXPECT_FALSE(item->IsDestroyed()); });
  t.Seconds(0.25);
  t.world().DestroyImmediate(item);  // the tween must never touch it again (ASan checks)
  t.Seconds(2);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(seq.IsActive());
  // The joined tween was due to start at 0.5 s, after the sequence had ended.
  EXPECT_EQ(number, 0);
  EXPECT_LT(other->LocalScale().x, 2);  // the sequence stopped where it was
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(TweenTargets, DeferredDestroyAndComponentLinks) {
  TestApp t(kStep);
  auto& tw = t.app->tweens();
  GameObject* host = t.world().CreateObject("host");
  auto* counter = host->AddComponent<Counter>();
  GameObject* item = t.world().CreateObject("item");
  bool completed = false;
  // The setter holds a plain pointer to the component. The link ties the tween to that component's
  // life, so it stops writing once the component is destroyed.
  tw.Int(0, 100, 1, [counter](int v) { counter->value = v; }).SetLink(counter).OnComplete([&] { completed = true; });
  Tween shake = tw.ShakePosition(item, 1, 3);
  t.Seconds(0.25);
  int seen = counter->value;
  EXPECT_GT(seen, 0);
  t.world().Destroy(counter);  // at the end of this frame
  t.world().Destroy(item);
  // Destroy only marks its argument; this frame carries it out. The two seconds that follow would
  // have finished both tweens.
  t.Frames(1);
  t.Seconds(2);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(shake.IsActive());
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(TweenTargets, KillAllByTargetTakesTheSequencesHoldingIt) {
  TestApp t(kStep);
  auto& tw = t.app->tweens();
  GameObject* a = t.world().CreateObject("a");
  GameObject* b = t.world().CreateObject("b");
  int kills = 0, completes = 0;
  tw.MoveLocal(a, {5, 0, 0}, 1).OnKill([&] { ++kills; });
  Sequence s = tw.CreateSequence();
  // Only the second child works on a, yet the whole sequence counts as holding it.
  s.Append(tw.Scale(b, 3.f, 0.5f)).Append(tw.Scale(a, 3.f, 0.5f)).OnKill([&] { ++kills; });
  Tween onB = tw.MoveLocal(b, {0, 5, 0}, 1).OnComplete([&] { ++completes; });
  // A number tween has no target of its own; the link makes it count as one of b's.
  tw.Number(0, 1, 1, [](float) {}).SetLink(b);
  EXPECT_TRUE(tw.IsTweening(a));
  EXPECT_TRUE(tw.IsTweening(b));
  t.Seconds(0.25);
  // The move and the sequence: a sequence counts as one, however many children it has.
  EXPECT_EQ(tw.KillAll(a), 2);
  EXPECT_EQ(kills, 2);
  EXPECT_FALSE(tw.IsTweening(a));
  EXPECT_TRUE(onB.IsActive());
  // The move on b and the linked number remain, since the sequence that scaled b went with a.
  EXPECT_EQ(tw.KillAll(b, true), 2);  // completes first
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(b->LocalPosition().y, 5);
  // Null matches nothing; it does not mean every tween.
  EXPECT_EQ(tw.KillAll(nullptr), 0);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(TweenTargets, MissingObjectGivesAHarmlessTween) {
  TestApp t(kStep);
  Log::StartCapture();
  bool done = false;
  // The tween still runs its time and completes, so code waiting for OnComplete is not left
  // hanging.
  Tween m = t.app->tweens().MoveLocal(nullptr, {1, 1, 0}, 0.5f).OnComplete([&] { done = true; });
  t.Seconds(1);
  auto lines = Log::StopCapture();
  EXPECT_TRUE(done);
  EXPECT_FALSE(lines.empty());
}

TEST(TweenTargets, AppShutdownDropsRunningTweensQuietly) {
  int callbacks = 0;
  // Declared outside the app's scope to see what the handle does after shutdown.
  Tween kept;
  {
    TestApp t(kStep);
    GameObject* o = t.world().CreateObject("o");
    kept = t.app->tweens().MoveLocal(o, {1, 0, 0}, 1).OnKill([&] { ++callbacks; }).OnComplete([&] { ++callbacks; });
    t.app->tweens().Number(0, 1, 1, [&](float) {}).OnKill([&] { ++callbacks; });
    t.Frames(2);
  }
  // Shutdown fires neither OnKill nor OnComplete for the tweens it drops.
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(kept.IsActive());
  kept.Complete();  // nothing to do, nothing to touch
}

// ---------------------------------------------------------------------------------------------
// Game time and real time

TEST(TweenTime, TimeScaleDrivesGameTweensNotRealTimeOnes) {
  TestApp t(kStep);
  auto& tw = t.app->tweens();
  float game = 0, real = 0;
  bool realCall = false, gameCall = false;
  tw.Number(0, 1, 1, [&](float v) { game = v; }).SetEase(Ease::Linear);
  // SetUpdate(true) puts the tween on real time; the last argument of DelayedCall below does the
  // same.
  tw.Number(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(true);
  tw.DelayedCall(0.5f, [&] { realCall = true; }, true);
  tw.DelayedCall(0.5f, [&] { gameCall = true; });
  t.app->SetTimeScale(0);
  t.Frames(4);  // 0.5 s of real time, no game time
  EXPECT_EQ(game, 0);
  EXPECT_FLOAT_EQ(real, 0.5f);
  EXPECT_TRUE(realCall);
  EXPECT_FALSE(gameCall);
  t.app->SetTimeScale(2);
  t.Frames(2);  // 0.25 s real = 0.5 s game
  EXPECT_FLOAT_EQ(game, 0.5f);
  // Real time ignores the scale: 0.5 from before plus 0.25.
  EXPECT_FLOAT_EQ(real, 0.75f);
  EXPECT_TRUE(gameCall);
}

TEST(TweenTime, PerTweenTimeScale) {
  TestApp t(kStep);
  float v = 0;
  t.app->tweens().Number(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetTimeScale(0.5f);
  // One second at half speed is half of the tween.
  t.Seconds(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(TweenPath, CurvePassesThroughEveryPoint) {
  // The repeated point makes a segment of zero length, which the path has to get through without
  // losing its place.
  const std::vector<Vec3> pts = {{0, 0, 0}, {3, 4, 0}, {6, 0, 1}, {9, 4, 0}, {9, 4, 0}, {12, -2, 0}};
  for (bool constant : {true, false}) {
    CatmullRomPath path(pts, constant, 5);
    for (size_t i = 0; i < pts.size(); ++i) {
      // With constant speed a point's progress depends on distance travelled, so the path is asked
      // for it instead of using i / (n - 1).
      Vec3 p = path.Evaluate(path.ProgressAtPoint(i));
      EXPECT_LT(Dist(p, pts[i]), 1e-4f) << "point " << i << (constant ? " constant speed" : "");
    }
    // The ends are compared exactly, and progress outside 0..1 stays at the nearest end.
    EXPECT_EQ(path.Evaluate(0), pts.front());
    EXPECT_EQ(path.Evaluate(1), pts.back());
    EXPECT_EQ(path.Evaluate(-1), pts.front());
    EXPECT_EQ(path.Evaluate(2), pts.back());
  }
  // Degenerate input: no points, one point, all points equal.
  EXPECT_EQ(CatmullRomPath({}, true).Evaluate(0.5f), Vec3{});
  EXPECT_EQ(CatmullRomPath({{1, 2, 3}}).Evaluate(0.5f), (Vec3{1, 2, 3}));
  EXPECT_EQ(CatmullRomPath({{1, 1, 0}, {1, 1, 0}}).Evaluate(0.5f), (Vec3{1, 1, 0}));
}

TEST(TweenPath, ConstantSpeedOnAStraightLineIsEvenlyPaced) {
  // Bend factor 0 of a thrown object: the path through the middle of the line is straight.
  CatmullRomPath path({{0, 0, 0}, {1, 1, 0}, {4, 4, 0}}, true, 10);
  for (float k : {0.1f, 0.25f, 0.5f, 0.8f}) {
    Vec3 p = path.Evaluate(k);
    EXPECT_NEAR(p.x, p.y, 1e-4f);
    // The points lie unevenly, one unit and then three along x. Constant speed puts k = 0.5 at x =
    // 2, whereas equal time per segment would put it at the middle point, x = 1.
    EXPECT_NEAR(p.x, 4 * k, 0.02f) << k;
  }
}

TEST(TweenPath, ObjectFliesThroughTheWaypointsAndLands) {
  TestApp t(1.0 / 240);
  GameObject* o = t.world().CreateObject("coin");
  o->SetLocalPosition({0, 0, 5});
  // The object's own position is not in the list; the flight begins there and heads for the first
  // waypoint.
  std::vector<Vec3> wps = {{3, 4, 5}, {6, 0, 5}, {9, 4, 5}};
  bool landed = false;
  t.app->tweens()
      .MovePath(o, wps, 1, false, PathOptions{true, 5})
      .SetEase(Ease::OutSine)
      .OnComplete([&] { landed = true; });
  // Smallest distance seen so far for each waypoint, starting high so that the first sample
  // replaces it.
  std::vector<float> closest(wps.size(), 1e9f);
  for (int i = 0; i < 240; ++i) {
    t.Frames(1);
    for (size_t w = 0; w < wps.size(); ++w) closest[w] = std::min(closest[w], Dist(o->Position(), wps[w]));
    EXPECT_NEAR(o->Position().z, 5, 1e-4f);
  }
  EXPECT_TRUE(landed);
  EXPECT_EQ(o->Position(), wps.back());
  // The flight is seen once per frame, so a sample lands near a waypoint and not exactly on it.
  // Three stretches of at least 5 units over 240 frames average about 0.06 a frame.
  for (size_t w = 0; w < wps.size(); ++w) EXPECT_LT(closest[w], 0.06f) << "waypoint " << w;
}

// ---------------------------------------------------------------------------------------------
// Shakes

struct ShakeRun {
  std::vector<Vec3> samples;
  Vec3 end;
};

// Uses a fresh app for each run and seeds it before creating the shake, so two runs with the same
// arguments can be compared sample by sample. 180 frames of 1/60 s cover the 3 s shake, which
// makes the last sample its resting position.
ShakeRun RunShake(uint64_t seed, bool fadeOut = true) {
  TestApp t(1.0 / 60);
  t.app->tweens().Seed(seed);
  GameObject* o = t.world().CreateObject("item");
  o->SetLocalPosition({5, 5, 10});
  t.app->tweens().ShakePosition(o, 3, 10, 10, 90, fadeOut);
  ShakeRun run;
  for (int i = 0; i < 180; ++i) {
    t.Frames(1);
    run.samples.push_back(o->LocalPosition());
  }
  run.end = o->LocalPosition();
  return run;
}

TEST(TweenShake, PositionShakeStaysWithinStrengthAndReturnsToStart) {
  ShakeRun run = RunShake(7);
  const Vec3 start{5, 5, 10};
  EXPECT_EQ(run.end, start);
  float maxEarly = 0, maxLate = 0;
  for (size_t i = 0; i < run.samples.size(); ++i) {
    Vec3 s = run.samples[i];
    EXPECT_FLOAT_EQ(s.z, 10);  // only the picture plane shakes
    float d = Dist(s, start);
    // The strength bounds the distance in any direction, not each axis separately; the extra 0.001
    // is for float rounding.
    EXPECT_LE(d, 10.001f);
    // Compares the first and last 18 of 180 frames, a tenth of the shake each.
    if (i < 18) maxEarly = std::max(maxEarly, d);
    if (i >= 162) maxLate = std::max(maxLate, d);
  }
  EXPECT_GT(maxEarly, 5);
  EXPECT_LT(maxLate, maxEarly / 3);  // fades out
}

TEST(TweenShake, SameSeedSameShakeOtherSeedOtherShake) {
  ShakeRun a = RunShake(42), b = RunShake(42), c = RunShake(43);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
  // Without the fade the shake is not dying down by itself at the end, so the return to the start
  // has to be done explicitly.
  ShakeRun steady = RunShake(42, false);
  EXPECT_EQ(steady.end, (Vec3{5, 5, 10}));
}

TEST(TweenShake, RotationAndScaleShakesReturnToStart) {
  TestApp t(1.0 / 60);
  GameObject* o = t.world().CreateObject("o");
  o->SetLocalRotation(15);
  o->SetLocalScale({2, 1});
  bool done = false;
  // Two shakes run on one object at the same time; each changes its own property and must restore
  // it.
  t.app->tweens().ShakeRotation(o, 0.5f, 20);
  t.app->tweens().ShakeScale(o, 0.5f, 0.5f, 20, 45, false).OnComplete([&] { done = true; });
  bool moved = false;
  for (int i = 0; i < 30; ++i) {
    t.Frames(1);
    // Shows that the object really turned; the limit below would also hold for one that never
    // moved.
    moved |= o->LocalRotation() != 15.f;
    EXPECT_LE(std::fabs(o->LocalRotation() - 15), 20.001f);
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(o->LocalRotation(), 15);
  // The scale differs per axis, so both must come back to their own value.
  EXPECT_EQ(o->LocalScale(), (Vec2{2, 1}));
}

}  // namespace

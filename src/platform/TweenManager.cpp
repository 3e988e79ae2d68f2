/*
 * Creates the nodes behind the tween handles, advances them once per Update and kills them in
 * bulk. A creator fills a node and passes it to Register, which checks the duration and queues the
 * node in mAdded; the next Update moves it to mActive and begins stepping it. Killed and nested
 * nodes are marked or skipped during the walk and taken out of the list after it. Creators for
 * transforms capture a raw object pointer and therefore link the node to that object, so that
 * Update can drop the node once the object is gone.
 */
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/TweenNode.h"
#include "platform/TweenSequenceNode.h"
#include "platform/TweenValueNodes.h"

namespace platform {

using detail::TweenNode;

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
  // Quietly: callbacks may refer to objects that are already gone.
  for (auto* list : {&mActive, &mAdded})
    for (auto& n : *list) {
      // Handles share these nodes and may outlive the manager; the mark makes them read as
      // inactive.
      n->MarkKilled();
      n->ReleaseFunctions();
    }
}

void TweenManager::Reserve(size_t tweens, size_t sequences) {
  // Tweens and sequences share both lists, and new ones pass through mAdded first, so each list
  // gets room for the sum.
  mActive.reserve(tweens + sequences);
  mAdded.reserve(tweens + sequences);
}

void TweenManager::Update(float gameDt, float realDt) {
  // New tweens join before the walk. Those created by callbacks during it land in mAdded and wait
  // for the next update, so mActive does not grow while it is being walked.
  if (!mAdded.empty()) {
    mActive.insert(mActive.end(), mAdded.begin(), mAdded.end());
    mAdded.clear();
  }
  // A negative, NaN or infinite delta counts as 0, so a bad frame time moves nothing.
  double game = gameDt > 0 && std::isfinite(gameDt) ? gameDt : 0.0;
  double real = realDt > 0 && std::isfinite(realDt) ? realDt : 0.0;
  bool sweep = false;
  const size_t count = mActive.size();
  for (size_t i = 0; i < count; ++i) {
    // The loop only notes that a sweep is needed and erases nothing, so the list keeps the node
    // alive while its callbacks run.
    TweenNode* n = mActive[i].get();
    // A tween is registered before it can be put into a sequence, so nested ones turn up here.
    // Stepping them would advance them twice, once here and once through the sequence.
    if (n->killed || n->parent) {
      sweep = true;
      continue;
    }
    // Tested before the paused check, so a paused or completed tween whose target is gone is
    // dropped too.
    if (!n->LinksAlive()) {
      n->MarkKilled();  // the target is gone: no callbacks, no access
      sweep = true;
      continue;
    }
    // A completed tween that is still here has auto-kill off and waits for a Restart.
    if (n->paused || n->complete) continue;
    // The tween's own scale multiplies either clock: 0.02 seconds at scale 0.5 advance it by 0.01.
    double dt = (n->realTime ? real : game) * n->timeScale;
    if (!(dt > 0)) continue;
    n->Step(dt);
    // The step may have finished the tween, or a callback may have killed it. If a callback kills
    // an entry that was already passed, that entry goes in this sweep if there is one, otherwise
    // in the next update.
    if (n->killed) sweep = true;
  }
  if (sweep) {
    std::erase_if(mActive, [](const std::shared_ptr<TweenNode>& n) {
      // Tested first, so that a nested tween leaves the list with its functions intact; the
      // sequence still needs them.
      if (n->parent) return true;  // owned by its sequence now
      if (!n->killed) return false;
      n->ReleaseFunctions();
      return true;
    });
  }
}

Tween TweenManager::Register(std::shared_ptr<TweenNode> node, float duration, const Lifetime* link) {
  // The negated comparison also catches NaN.
  if (!(duration >= 0) || !std::isfinite(duration)) {
    Log::Warn(fmt::format("[Tween] bad duration {}; using 0", duration));
    duration = 0;
  }
  node->duration = duration;
  // A zero duration stores 0 here rather than dividing by zero; 0.5 seconds store 2.
  node->invDuration = duration > 0 ? 1.0 / duration : 0.0;
  // The default is copied at creation, so a later SetDefaultEase does not affect existing tweens.
  // Sequences keep the Linear curve they were given in CreateSequence.
  if (!node->IsSequence()) node->ease = mDefaultEase;
  if (link) {
    node->linkToken = link->Token();
    node->linkTarget = link;
  }
  // The list takes its copy before the node is moved into the returned handle.
  mAdded.push_back(node);
  return Tween(std::move(node));
}

// The type_identity_t parameters keep T from being deduced from the functions. It comes from the
// end value alone, which lets callers pass plain lambdas.
template <TweenableValue T>
Tween TweenManager::To(std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
  auto n = std::make_shared<detail::ValueNode<T>>();
  n->getter = std::move(getter);
  n->setter = std::move(setter);
  n->end = end;
  return Register(std::move(n), duration, nullptr);
}

template <TweenableValue T>
Tween TweenManager::FromTo(std::type_identity_t<std::function<void(T)>> setter, T from, std::type_identity_t<T> to,
                           float duration) {
  auto n = std::make_shared<detail::ValueNode<T>>();
  n->setter = std::move(setter);
  n->start = from;
  // Marks the start as given, since there is no getter to read it from.
  n->hasStart = true;
  n->end = to;
  return Register(std::move(n), duration, nullptr);
}

// The template bodies live in this source file, so other files can link only to the types listed
// here. A new tweenable type needs a line for To and one for FromTo.
template Tween TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween TweenManager::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, float);
template Tween TweenManager::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float);
template Tween TweenManager::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);
template Tween TweenManager::FromTo<float>(std::function<void(float)>, float, float, float);
template Tween TweenManager::FromTo<Vec2>(std::function<void(Vec2)>, Vec2, Vec2, float);
template Tween TweenManager::FromTo<Vec3>(std::function<void(Vec3)>, Vec3, Vec3, float);
template Tween TweenManager::FromTo<Color>(std::function<void(Color)>, Color, Color, float);

Tween TweenManager::Number(float from, float to, float duration, std::function<void(float)> onUpdate) {
  return FromTo<float>(std::move(onUpdate), from, to, duration);
}

Tween TweenManager::Int(int from, int to, float duration, std::function<void(int)> onUpdate) {
  std::function<void(float)> setter;
  // An empty callback leaves the setter empty too; wrapping it would give a setter that throws
  // when called. lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  if (onUpdate) setter = [fn = std::move(onUpdate)](float v) { fn(static_cast<int>(std::lround(v))); };
  return FromTo<float>(std::move(setter), static_cast<float>(from), static_cast<float>(to), duration);
}

Tween TweenManager::DelayedCall(float delay, std::function<void()> fn, bool realTime) {
  auto n = std::make_shared<detail::IntervalNode>();
  // The wait is the node's duration, not its delay, so Register also turns a bad value into 0.
  Tween t = Register(std::move(n), delay, nullptr);
  t.Node()->ease = Ease::Linear;
  t.Node()->realTime = realTime;
  // fn takes the OnComplete slot: setting OnComplete on the returned handle replaces it. A plain
  // Kill drops the call, while Kill(true) makes it at once.
  t.OnComplete(std::move(fn));
  return t;
}

Sequence TweenManager::CreateSequence() {
  auto n = std::make_shared<detail::SequenceNode>();
  // Linear keeps the timeline even, so each child shows its own curve undistorted.
  n->ease = Ease::Linear;
  // The length starts at 0 and grows as entries and intervals are added.
  Tween t = Register(std::move(n), 0, nullptr);
  return Sequence(t.Node());
}

namespace {
bool CheckObject(const GameObject* obj, const char* what) {
  if (obj && !obj->IsDestroyed()) return true;
  Log::Warn(fmt::format("[Tween] {} on a missing object; nothing will move", what));
  return false;
}
}  // namespace

// A tween on a missing object still exists (so that callers can chain and kill it) but moves
// nothing and completes on time.
#define SEEKWELL_TWEEN_OBJECT_GUARD(what)                                 \
  if (!CheckObject(obj, what)) {                                          \
    auto n = std::make_shared<detail::IntervalNode>();                    \
    return Register(std::move(n), duration, nullptr);                     \
  }

template <class T>
Tween TweenManager::ObjectValue(GameObject* obj, const char* what, std::function<T()> getter,
                                std::function<void(T)> setter, T to, float duration) {
  // Returns an interval node from here when obj is missing. The macro picks up obj and duration by
  // name from the enclosing function.
  SEEKWELL_TWEEN_OBJECT_GUARD(what)
  auto n = std::make_shared<detail::ValueNode<T>>();
  n->getter = std::move(getter);
  n->setter = std::move(setter);
  n->end = to;
  // The link to obj is what protects the raw pointer inside the getter and setter: Update checks
  // it before each step.
  return Register(std::move(n), duration, obj);
}

Tween TweenManager::Move(GameObject* obj, Vec3 to, float duration) {
  return ObjectValue<Vec3>(
      obj, "Move", [obj] { return obj->Position(); }, [obj](Vec3 v) { obj->SetPosition(v); }, to, duration);
}

Tween TweenManager::MoveLocal(GameObject* obj, Vec3 to, float duration) {
  return ObjectValue<Vec3>(
      obj, "MoveLocal", [obj] { return obj->LocalPosition(); },
      [obj](Vec3 v) { obj->SetLocalPosition(v); }, to, duration);
}

Tween TweenManager::MoveLocalX(GameObject* obj, float to, float duration) {
  // The setter reads y and z afresh on each call, so a MoveLocalY running on the same object keeps
  // its progress.
  return ObjectValue<float>(
      obj, "MoveLocalX", [obj] { return obj->LocalPosition().x; },
      [obj](float v) { obj->SetLocalPosition({v, obj->LocalPosition().y, obj->LocalPosition().z}); }, to, duration);
}

Tween TweenManager::MoveLocalY(GameObject* obj, float to, float duration) {
  return ObjectValue<float>(
      obj, "MoveLocalY", [obj] { return obj->LocalPosition().y; },
      [obj](float v) { obj->SetLocalPosition({obj->LocalPosition().x, v, obj->LocalPosition().z}); }, to, duration);
}

Tween TweenManager::Scale(GameObject* obj, Vec2 to, float duration) {
  return ObjectValue<Vec2>(
      obj, "Scale", [obj] { return obj->LocalScale(); }, [obj](Vec2 v) { obj->SetLocalScale(v); }, to,
      duration);
}

Tween TweenManager::Scale(GameObject* obj, float to, float duration) { return Scale(obj, Vec2{to, to}, duration); }

Tween TweenManager::Rotate(GameObject* obj, float toDegrees, float duration) {
  // Degrees are tweened as a plain number, without seeking the shortest turn: 350 to 10 runs back
  // through 340 degrees.
  return ObjectValue<float>(
      obj, "Rotate", [obj] { return obj->LocalRotation(); },
      [obj](float v) { obj->SetLocalRotation(v); }, toDegrees, duration);
}

Tween TweenManager::MovePath(GameObject* obj, std::vector<Vec3> waypoints, float duration, bool local,
                             PathOptions options) {
  SEEKWELL_TWEEN_OBJECT_GUARD("MovePath")
  std::function<Vec3()> getter;
  std::function<void(Vec3)> setter;
  if (local) {
    getter = [obj] { return obj->LocalPosition(); };
    setter = [obj](Vec3 v) { obj->SetLocalPosition(v); };
  } else {
    getter = [obj] { return obj->Position(); };
    setter = [obj](Vec3 v) { obj->SetPosition(v); };
  }
  Tween t = Path(std::move(getter), std::move(setter), std::move(waypoints), duration, options);
  // Path knows nothing of the object and registers without a link, so it is added here.
  return t.SetLink(obj);
}

Tween TweenManager::Path(std::function<Vec3()> getter, std::function<void(Vec3)> setter, std::vector<Vec3> waypoints,
                         float duration, PathOptions options) {
  auto n = std::make_shared<detail::PathNode>();
  n->getter = std::move(getter);
  n->setter = std::move(setter);
  n->waypoints = std::move(waypoints);
  n->options = options;
  return Register(std::move(n), duration, nullptr);
}

// Dropping 8 of the 32 bits leaves 0 to 16777215, which a float holds exactly, so the result stays
// below 1 and is not rounded up to it.
float TweenManager::RandomUnit() {
  // 24 random bits: the same sequence for the same seed on every compiler and library.
  return static_cast<float>(mRandom() >> 8) * (1.0f / 16777216.0f);
}

std::vector<Vec2> TweenManager::ShakeOffsets(float duration, float strength, int vibrato, float randomness,
                                             bool fadeOut) {
  if (!std::isfinite(strength)) strength = 0;
  strength = std::fabs(strength);
  vibrato = std::clamp(vibrato, 1, 1000);
  randomness = std::isfinite(randomness) ? Clamp(randomness, 0, 180) : 90.f;
  float d = std::isfinite(duration) && duration > 0 ? duration : 0.f;
  // 10 offsets per second over 0.5 seconds give 5 entries. At least 2 are needed, as the fade
  // divides by count - 1 and the last entry is reserved for zero.
  int count = std::clamp(static_cast<int>(static_cast<float>(vibrato) * d), 2, 100000);
  std::vector<Vec2> out(static_cast<size_t>(count));
  float angle = RandomUnit() * 360.f;
  for (int i = 0; i < count - 1; ++i) {
    // Turns back by 180 degrees, then strays by up to randomness to either side. With 0 the shake
    // runs back and forth on one line; with 180 any direction can follow.
    if (i > 0) angle = angle - 180.f + (RandomUnit() * 2.f - 1.f) * randomness;
    // With 5 entries the fade gives 1, 0.75, 0.5 and 0.25 of the strength before the final zero.
    float s = fadeOut ? strength * (1.f - static_cast<float>(i) / static_cast<float>(count - 1)) : strength;
    float r = angle * kDeg2Rad;
    out[static_cast<size_t>(i)] = Vec2{std::cos(r), std::sin(r)} * s;
  }
  // Set without regard to fadeOut, so that an unfaded shake also ends on its start value.
  out.back() = Vec2{};
  return out;
}

template <class T>
  requires std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3>
Tween TweenManager::Shake(std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  auto n = std::make_shared<detail::ShakeNode<T>>();
  n->getter = std::move(getter);
  n->setter = std::move(setter);
  // The offsets are drawn at creation, so with a fixed seed the results depend on the order in
  // which shakes are created.
  n->offsets = ShakeOffsets(duration, strength, vibrato, randomness, fadeOut);
  Tween t = Register(std::move(n), duration, nullptr);
  // Replaces the default curve from Register, which would bunch the offsets together instead of
  // spacing them evenly.
  t.SetEase(Ease::Linear);
  return t;
}

template Tween TweenManager::Shake<float>(std::function<float()>, std::function<void(float)>, float, float, int,
                                          float, bool);
template Tween TweenManager::Shake<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, float, float, int, float,
                                         bool);
template Tween TweenManager::Shake<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, float, float, int, float,
                                         bool);

template <class T>
Tween TweenManager::ObjectShake(GameObject* obj, const char* what, T Transform::*value, float duration,
                                float strength, int vibrato, float randomness, bool fadeOut) {
  SEEKWELL_TWEEN_OBJECT_GUARD(what)
  return Shake<T>([obj, value] { return obj->LocalTransform().*value; },
                  [obj, value](T v) {
                    // Reads the whole transform, changes one member and writes it back, so what
                    // other tweens did to the remaining members is kept.
                    Transform t = obj->LocalTransform();
                    t.*value = v;
                    obj->SetLocalTransform(t);
                  },
                  duration, strength, vibrato, randomness, fadeOut)
      .SetLink(obj);
}

Tween TweenManager::ShakePosition(GameObject* obj, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut) {
  // The member pointer selects the value to shake and also fixes T.
  return ObjectShake(obj, "ShakePosition", &Transform::localPosition, duration, strength, vibrato, randomness,
                     fadeOut);
}

Tween TweenManager::ShakeRotation(GameObject* obj, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut) {
  return ObjectShake(obj, "ShakeRotation", &Transform::localRotation, duration, strength, vibrato, randomness,
                     fadeOut);
}

Tween TweenManager::ShakeScale(GameObject* obj, float duration, float strength, int vibrato, float randomness,
                               bool fadeOut) {
  return ObjectShake(obj, "ShakeScale", &Transform::localScale, duration, strength, vibrato, randomness, fadeOut);
}

#undef SEEKWELL_TWEEN_OBJECT_GUARD

int TweenManager::KillAll(bool complete) {
  // A snapshot: the kill callbacks may create or kill tweens.
  auto all = mActive;
  // Tweens created since the last update are still in mAdded and have to be included.
  all.insert(all.end(), mAdded.begin(), mAdded.end());
  int count = 0;
  for (auto& n : all) {
    // Checked at each turn, because the callbacks of an earlier kill may have killed this one.
    // Nested tweens are left to their sequence.
    if (n->killed || n->parent) continue;
    // Goes through a handle to get the same handling as a single Kill, including the put-off
    // completion during an update. The node stays in its list until Update sweeps it.
    Tween(n).Kill(complete);
    ++count;
  }
  return count;
}

int TweenManager::KillAll(const Lifetime* target, bool complete) {
  // Null matches nothing; it does not stand for tweens without a link.
  if (!target) return 0;
  auto all = mActive;
  all.insert(all.end(), mAdded.begin(), mAdded.end());
  int count = 0;
  for (auto& n : all) {
    if (n->killed || n->parent || !n->LinkedTo(target)) continue;
    Tween(n).Kill(complete);
    ++count;
  }
  return count;
}

bool TweenManager::IsTweening(const Lifetime* target) const {
  if (!target) return false;
  // Looks in both lists, so a tween counts from the moment it is created.
  for (auto* list : {&mActive, &mAdded})
    for (auto& n : *list)
      if (!n->killed && !n->parent && n->LinkedTo(target)) return true;
  return false;
}

// Counts by walking, since killed and nested nodes stay listed until the next sweep and the list
// sizes would be too high. Paused tweens are included.
size_t TweenManager::ActiveCount() const {
  size_t c = 0;
  for (auto* list : {&mActive, &mAdded})
    for (auto& n : *list)
      if (!n->killed && !n->parent) ++c;
  return c;
}


}  // namespace platform

#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/Log.h"
#include "platform/Object.h"

namespace platform {
namespace detail {
namespace {

// Times closer than this count as equal, so that a pass ending at 1.0 s ends on the frame whose
// accumulated float steps read 0.99999.
constexpr double kEps = 1e-5;
// Timeline position of a nested tween that its sequence has not reached (or has rewound).
constexpr double kBefore = -1e30;
// A single update never walks more passes than this one by one (a tiny duration with a huge
// jump would otherwise stall the frame); the rest are skipped without callbacks.
constexpr double kMaxPassesPerStep = 10000;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// One node of a tween tree: a value tween, a sequence, or a plain interval. The root of a tree
// is updated by the manager; nested nodes are moved by their sequence.
//
// Timeline: `time` runs from 0 (or below, for a nested node not yet reached) to
// delay + duration * loops. After the delay the node plays passes of `duration` seconds;
// `pass` and `passLocal` say where it is. Moving forward fires the callbacks; moving backward
// (a yoyo parent, a rewind) only re-applies values.
class TweenNode {
 public:
  virtual ~TweenNode() = default;

  // Hot state first, so that updating a plain tween touches as few cache lines as possible.
  double time = 0;
  double duration = 0, delay = 0;
  double invDuration = 0;  // 1 / duration (0 for zero-length), for the value nodes
  double passLocal = 0;
  double timeScale = 1;
  int pass = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = kDefaultOvershoot;
  bool passFresh = true;   // nothing of the current pass has been applied yet
  bool atPassEnd = false;  // the current pass ended; the next begins once time moves on
  bool started = false, complete = false, killed = false, paused = false;
  bool updating = false;  // the root is inside Goto (callbacks are running)
  bool pendingComplete = false, pendingKill = false, pendingRestart = false, pendingPause = false;
  bool realTime = false;
  bool autoKill = true;
  bool relative = false;
  bool isSequence = false;
  TweenNode* parent = nullptr;  // the sequence holding this node (it owns us)
  std::shared_ptr<const LifeToken> linkToken;
  const void* linkTarget = nullptr;

  // Callbacks live apart: most tweens have none or one.
  struct Callbacks {
    std::function<void()> onStart, onUpdate, onStep, onComplete, onKill;
  };
  std::unique_ptr<Callbacks> callbacks;
  Callbacks& Cb() {
    if (!callbacks) callbacks = std::make_unique<Callbacks>();
    return *callbacks;
  }

  bool IsSequence() const { return isSequence; }

  double FullDuration() const { return loops < 0 ? kInfinity : delay + duration * loops; }
  TweenNode* Root() {
    TweenNode* n = this;
    while (n->parent) n = n->parent;
    return n;
  }
  bool RootKilled() { return Root()->killed; }
  bool PassForward(int p) const { return loopType != LoopType::Yoyo || (p % 2) == 0; }
  bool Locked() const { return started || parent != nullptr; }

  bool LinksAlive() const {
    if (linkToken && !linkToken->alive) return false;
    return !isSequence || NestedLinksAlive();
  }
  virtual bool NestedLinksAlive() const { return true; }
  virtual bool LinkedTo(const void* target) const { return target && linkTarget == target; }
  // Captures the start values (called once, when the node first starts).
  virtual void Startup() {}
  // Moves within one pass from local time `from` to `to`. Returns false once the tree has been
  // killed (by a callback or a dead target) and the caller must stop.
  virtual bool ApplyPass(double from, double to, bool forward, bool includeStart, bool fire) = 0;
  // A restart loop begins a new pass: put nested nodes back to their start state silently.
  virtual void RewindNested() {}
  // Moving backward into a finished restart pass: put nested nodes at their end state silently.
  virtual void FastForwardNested() {}
  // Plays from the end value to the current value (value tweens only).
  virtual bool MakeFrom() { return false; }
  virtual void MarkKilled() { killed = true; }
  virtual void ReleaseFunctions() { callbacks.reset(); }

  using Slot = std::function<void()> Callbacks::*;
  bool Fire(Slot slot) {
    if (callbacks && callbacks.get()->*slot) {
      // A copy runs, so that the callback may replace itself (or be released) while running.
      std::function<void()> fn = callbacks.get()->*slot;
      fn();
    }
    return !RootKilled();
  }

  // Moves the node to timeline position t. Returns false once the tree was killed meanwhile.
  bool Goto(double t, bool fire) {
    double full = FullDuration();
    if (t > full) t = full;
    double old = time;
    if (t == old) {
      if (!started && !complete && t + kEps >= delay) return Forward(t, fire);
      return true;
    }
    time = t;
    return t > old ? Forward(t, fire) : Backward(t, fire);
  }

  // --- Root control ---
  // One update of a root by dt seconds.
  void Step(double dt) {
    updating = true;
    double t = time + dt;
    // Common case: well inside the current pass of a started tween.
    if (started && !passFresh && !atPassEnd && duration > 0 && t > delay) {
      double local = t - delay - pass * duration;
      if (local > passLocal && local + kEps < duration) {
        time = t;
        if (ApplyPass(passLocal, local, PassForward(pass), false, true)) {
          passLocal = local;
          passFresh = false;
          Fire(&Callbacks::onUpdate);
        }
        updating = false;
        AfterStep();
        return;
      }
    }
    Goto(t, true);
    updating = false;
    AfterStep();
  }

  void AfterStep() {
    if (killed) return;
    if (pendingRestart) {
      pendingRestart = false;
      Restart();
      if (pendingPause) paused = true;
      pendingPause = false;
    }
    if (pendingComplete) {
      pendingComplete = false;
      Complete();
    }
    if (killed) return;
    if (pendingKill) {
      pendingKill = false;
      Kill();
      return;
    }
    if (complete && autoKill) Kill();
  }

  void Kill() {
    if (killed) return;
    MarkKilled();
    Fire(&Callbacks::onKill);
  }

  void Complete() {
    if (killed || complete) return;
    if (updating) {
      pendingComplete = true;
      return;
    }
    if (loops < 0) loops = pass + 1;  // an endless tween ends its current pass
    updating = true;
    if (atPassEnd && pass + 1 >= loops) {
      // Already at the end of that pass (its step callback ran): only the completion is left.
      atPassEnd = false;
      complete = true;
      time = FullDuration();
      Fire(&Callbacks::onComplete);
    } else {
      Goto(FullDuration(), true);
    }
    updating = false;
    AfterStep();
  }

  void Restart() {
    if (killed) return;
    if (updating) {
      pendingRestart = true;
      return;
    }
    if (started) {
      updating = true;
      Goto(0, false);  // applies the start values, latest tweens first
      RewindNested();
      updating = false;
    }
    time = 0;
    pass = 0;
    passLocal = 0;
    passFresh = true;
    atPassEnd = false;
    complete = false;
    paused = false;
  }

  // Jump without callbacks (used by Tween::Goto).
  void Jump(double t) {
    if (killed) return;
    if (t < 0) t = 0;
    updating = true;
    Goto(t, false);
    updating = false;
    if (complete && autoKill) Kill();
  }

 private:
  bool Forward(double t, bool fire) {
    if (complete) return true;
    if (t + kEps < delay) return true;  // still waiting
    if (!started) {
      started = true;
      Startup();
      if (fire && !Fire(&Callbacks::onStart)) return false;
    }
    double e = std::max(0.0, t - delay);
    if (duration > 0 && Finite(e) && e - pass * duration > kMaxPassesPerStep * duration) {
      double ahead = e / duration - pass;
      {
        int skip = static_cast<int>(ahead) - 2;
        if (loopType == LoopType::Yoyo && (skip % 2) != 0) --skip;
        if (skip > 0) {
          Log::Warn(fmt::format("[Tween] skipped {} passes of {:.6f} s in one update", skip, duration));
          pass += skip;
          passLocal = 0;
          passFresh = true;
          atPassEnd = false;
          if (loopType == LoopType::Restart) RewindNested();
        }
      }
    }
    bool completedNow = false;
    while (true) {
      if (atPassEnd) {
        double passEnd = (pass + 1) * duration;
        if (duration > 0 && e <= passEnd + kEps) break;  // at the boundary: wait for more time
        ++pass;
        passLocal = 0;
        passFresh = true;
        atPassEnd = false;
        if (loopType == LoopType::Restart) RewindNested();
        if (RootKilled()) return false;
      }
      double passStart = pass * duration, passEnd = passStart + duration;
      bool reached = e + kEps >= passEnd;
      double local = reached ? duration : e - passStart;
      bool includeStart = passFresh && (pass == 0 || loopType == LoopType::Restart);
      if (!ApplyPass(passLocal, local, PassForward(pass), includeStart, fire)) return false;
      passFresh = false;
      passLocal = local;
      if (!reached) break;
      if (loops >= 0 && pass + 1 >= loops) {
        complete = true;
        completedNow = true;
        break;
      }
      atPassEnd = true;
      if (fire && !Fire(&Callbacks::onStep)) return false;
      if (duration <= 0 && loops < 0) break;  // endless zero-length loops: one pass per update
    }
    if (fire && !Fire(&Callbacks::onUpdate)) return false;
    if (completedNow && fire) {
      if (!Fire(&Callbacks::onStep)) return false;
      if (!Fire(&Callbacks::onComplete)) return false;
    }
    return true;
  }

  bool Backward(double t, bool fire) {
    if (!started) return true;
    complete = false;
    atPassEnd = false;
    double e = std::max(0.0, t - delay);
    while (true) {
      double passStart = pass * duration;
      bool below = pass > 0 && e < passStart - kEps;
      double local = below ? 0 : std::min(duration, std::max(0.0, e - passStart));
      if (!ApplyPass(passLocal, local, PassForward(pass), false, fire)) return false;
      passLocal = local;
      if (!below) break;
      --pass;
      passLocal = duration;
      if (loopType == LoopType::Restart) FastForwardNested();
    }
    if (t < -kEps) passFresh = true;  // rewound before its start: the next pass begins afresh
    if (fire && !Fire(&Callbacks::onUpdate)) return false;
    return true;
  }
};

namespace {

template <class T>
T AddValues(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, Color>) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
  } else {
    return a + b;
  }
}

template <class T>
T LerpValues(const T& a, const T& b, float k) {
  if constexpr (std::is_same_v<T, float>) {
    return a + (b - a) * k;
  } else {
    return T::Lerp(a, b, k);
  }
}

}  // namespace

// A value from start to end through a setter.
template <class T>
class ValueNode final : public TweenNode {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T start{}, end{};
  bool hasStart = false;

  void Startup() override {
    if (!hasStart && getter) start = getter();
    hasStart = true;
    if (relative) end = AddValues(start, end);
  }

  bool MakeFrom() override {
    T current = hasStart ? start : (getter ? getter() : T{});
    T from = relative ? AddValues(current, end) : end;
    relative = false;
    start = from;
    end = current;
    hasStart = true;
    if (setter) setter(start);
    return true;
  }

  bool ApplyPass(double, double to, bool forward, bool, bool) override {
    if (linkToken && !linkToken->alive) {
      Root()->MarkKilled();
      return false;
    }
    double p = duration > 0 ? to * invDuration : 1.0;
    if (!forward) p = 1 - p;
    float k = EaseValue(ease, static_cast<float>(p), overshoot);
    if (setter) setter(LerpValues(start, end, k));
    return !RootKilled();
  }

  void ReleaseFunctions() override {
    TweenNode::ReleaseFunctions();
    getter = nullptr;
    setter = nullptr;
  }
};

// Time only: delayed calls.
class IntervalNode final : public TweenNode {
 public:
  bool ApplyPass(double, double, bool, bool, bool) override { return !RootKilled(); }
};

// A position along a Catmull-Rom curve from the start value through the waypoints.
class PathNode final : public TweenNode {
 public:
  std::function<Vec3()> getter;
  std::function<void(Vec3)> setter;
  std::vector<Vec3> waypoints;
  PathOptions options;
  CatmullRomPath path;

  void Startup() override {
    std::vector<Vec3> pts;
    pts.reserve(waypoints.size() + 1);
    pts.push_back(getter ? getter() : Vec3{});
    if (relative)
      for (auto& w : waypoints) w = w + pts.front();
    pts.insert(pts.end(), waypoints.begin(), waypoints.end());
    path = CatmullRomPath(std::move(pts), options.constantSpeed, options.resolution);
  }

  bool ApplyPass(double, double to, bool forward, bool, bool) override {
    if (linkToken && !linkToken->alive) {
      Root()->MarkKilled();
      return false;
    }
    double p = duration > 0 ? to * invDuration : 1.0;
    if (!forward) p = 1 - p;
    float k = EaseValue(ease, static_cast<float>(p), overshoot);
    if (setter) setter(path.Evaluate(k));
    return !RootKilled();
  }

  void ReleaseFunctions() override {
    TweenNode::ReleaseFunctions();
    getter = nullptr;
    setter = nullptr;
  }
};

// Random offsets around the start value; the last offset is zero, so it ends where it began.
template <class T>
class ShakeNode final : public TweenNode {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  std::vector<Vec2> offsets;
  T start{};

  void Startup() override {
    if (getter) start = getter();
  }

  bool ApplyPass(double, double to, bool forward, bool, bool) override {
    if (linkToken && !linkToken->alive) {
      Root()->MarkKilled();
      return false;
    }
    double p = duration > 0 ? to * invDuration : 1.0;
    if (!forward) p = 1 - p;
    float k = EaseValue(ease, static_cast<float>(p), overshoot);
    Vec2 o{};
    if (!offsets.empty() && k < 1) {
      float pos = Clamp(k, 0, 1) * static_cast<float>(offsets.size());
      size_t i = std::min(offsets.size() - 1, static_cast<size_t>(pos));
      float f = pos - static_cast<float>(i);
      Vec2 from = i == 0 ? Vec2{} : offsets[i - 1];
      o = Vec2::Lerp(from, offsets[i], f);
    }
    if (setter) {
      if constexpr (std::is_same_v<T, float>) {
        setter(start + o.x);
      } else if constexpr (std::is_same_v<T, Vec2>) {
        setter(start + o);
      } else {
        setter(Vec3{start.x + o.x, start.y + o.y, start.z});
      }
    }
    return !RootKilled();
  }

  void ReleaseFunctions() override {
    TweenNode::ReleaseFunctions();
    getter = nullptr;
    setter = nullptr;
  }
};

class SequenceNode final : public TweenNode {
 public:
  struct Entry {
    double at = 0;
    std::shared_ptr<TweenNode> node;  // null for a callback
    std::function<void()> callback;
    size_t order = 0;
    double end = 0;
  };
  std::vector<Entry> entries;
  std::vector<size_t> backwardOrder;  // by end time, latest first
  double lastInsert = 0;
  size_t nextOrder = 0;

  SequenceNode() { isSequence = true; }
  ~SequenceNode() override {
    // Handles to nested tweens may outlive the sequence: they must not point back at it.
    for (auto& en : entries)
      if (en.node) en.node->parent = nullptr;
  }


  bool CanAdd(const char* what) const {
    if (killed) return false;
    if (started) {
      Log::Warn(fmt::format("[Tween] {}: the sequence is already playing; ignored", what));
      return false;
    }
    return true;
  }

  bool Adopt(const std::shared_ptr<TweenNode>& child, const char* what) {
    if (!CanAdd(what)) return false;
    if (!child) {
      Log::Warn(fmt::format("[Tween] {}: empty tween; ignored", what));
      return false;
    }
    for (TweenNode* n = this; n; n = n->parent)
      if (n == child.get()) {
        Log::Warn(fmt::format("[Tween] {}: a sequence cannot hold itself; ignored", what));
        return false;
      }
    if (child->parent || child->started || child->killed) {
      Log::Warn(fmt::format("[Tween] {}: the tween is already nested, playing or killed; ignored", what));
      return false;
    }
    if (child->loops < 0) {
      Log::Warn(fmt::format("[Tween] {}: an endless tween inside a sequence plays once", what));
      child->loops = 1;
    }
    child->parent = this;
    child->time = kBefore;
    return true;
  }

  void AddEntry(double at, std::shared_ptr<TweenNode> child, std::function<void()> cb) {
    Entry en;
    en.at = at;
    en.node = std::move(child);
    en.callback = std::move(cb);
    en.order = nextOrder++;
    en.end = at + (en.node ? en.node->FullDuration() : 0);
    duration = std::max(duration, en.end);
    entries.push_back(std::move(en));
  }

  void Shift(double by) {
    for (auto& en : entries) {
      en.at += by;
      en.end += by;
    }
    duration += by;
  }

  void Startup() override {
    for (auto& en : entries) {
      en.end = en.at + (en.node ? en.node->FullDuration() : 0);
      duration = std::max(duration, en.end);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
    backwardOrder.resize(entries.size());
    std::iota(backwardOrder.begin(), backwardOrder.end(), size_t{0});
    std::stable_sort(backwardOrder.begin(), backwardOrder.end(), [this](size_t a, size_t b) {
      const Entry &ea = entries[a], &eb = entries[b];
      if (ea.end != eb.end) return ea.end > eb.end;
      return ea.order > eb.order;
    });
  }

  double Map(double local, bool forward) const {
    double s = forward ? local : duration - local;
    if (ease != Ease::Linear && duration > 0)
      s = duration * EaseValue(ease, static_cast<float>(s / duration), overshoot);
    return s;
  }

  bool ApplyPass(double from, double to, bool forward, bool includeStart, bool fire) override {
    double a = Map(from, forward), b = Map(to, forward);
    if (b > a || (b == a && includeStart)) return MoveForward(a, b, includeStart, fire);
    if (b < a) return MoveBackward(a, b, fire);
    return !RootKilled();
  }

  bool MoveForward(double a, double b, bool includeStart, bool fire) {
    for (auto& en : entries) {
      if (!en.node) {
        double te = en.at - kEps;
        if (fire && te <= b && (te > a || includeStart) && en.callback) {
          en.callback();
          if (RootKilled()) return false;
        }
        continue;
      }
      TweenNode& c = *en.node;
      double local = b - en.at;
      if (local < -kEps && c.time < 0) {
        if (c.time > kBefore) c.time = local;
        continue;
      }
      if (!c.Goto(local, fire)) return false;
    }
    return !RootKilled();
  }

  bool MoveBackward(double a, double b, bool fire) {
    for (size_t idx : backwardOrder) {
      Entry& en = entries[idx];
      if (!en.node) {
        double te = en.at + kEps;
        if (fire && te >= b && te < a && en.callback) {
          en.callback();
          if (RootKilled()) return false;
        }
        continue;
      }
      TweenNode& c = *en.node;
      if (c.time <= kBefore) continue;  // never reached
      double local = b - en.at;
      if (local < 0 && c.time < 0) {
        c.time = local;
        continue;
      }
      if (!c.Goto(local, fire)) return false;
    }
    return !RootKilled();
  }

  void RewindNested() override {
    for (size_t idx : backwardOrder) {
      auto& n = entries[idx].node;
      if (n && n->time > kBefore) {
        n->Goto(kBefore, false);
        n->time = kBefore;
        n->passFresh = true;
      }
    }
  }

  void FastForwardNested() override {
    for (auto& en : entries)
      if (en.node) en.node->Goto(en.node->FullDuration(), false);
  }

  bool NestedLinksAlive() const override {
    for (auto& en : entries)
      if (en.node && !en.node->LinksAlive()) return false;
    return true;
  }

  bool LinkedTo(const void* target) const override {
    if (TweenNode::LinkedTo(target)) return true;
    for (auto& en : entries)
      if (en.node && en.node->LinkedTo(target)) return true;
    return false;
  }

  void MarkKilled() override {
    killed = true;
    for (auto& en : entries)
      if (en.node) en.node->MarkKilled();
  }

  void ReleaseFunctions() override {
    TweenNode::ReleaseFunctions();
    for (auto& en : entries) {
      en.callback = nullptr;
      if (en.node) en.node->ReleaseFunctions();
    }
  }
};

}  // namespace detail

using detail::TweenNode;

// ---------------------------------------------------------------------------------------------
// Tween handle

namespace {
// Control calls on a nested tween are ignored: the sequence drives it.
bool Controllable(const std::shared_ptr<TweenNode>& n, const char* what) {
  if (!n) return false;
  if (n->parent) {
    Log::Warn(fmt::format("[Tween] {} on a tween inside a sequence; control the sequence instead", what));
    return false;
  }
  return true;
}
// Timeline settings only apply before the tween starts or is nested.
bool Settable(const std::shared_ptr<TweenNode>& n, const char* what) {
  if (!n) return false;
  if (n->Locked()) {
    Log::Warn(fmt::format("[Tween] {} after the tween started or was nested; ignored", what));
    return false;
  }
  return true;
}
}  // namespace

bool Tween::IsActive() const { return mNode && !mNode->killed; }
bool Tween::IsPlaying() const { return IsActive() && !mNode->Root()->paused && !mNode->complete; }
bool Tween::IsPaused() const { return IsActive() && mNode->Root()->paused; }
bool Tween::IsComplete() const { return mNode && mNode->complete; }
bool Tween::IsNested() const { return mNode && mNode->parent; }

float Tween::Elapsed(bool includeLoops) const {
  if (!mNode) return 0;
  if (!includeLoops) return static_cast<float>(mNode->passLocal);
  double e = mNode->time - mNode->delay;
  if (mNode->complete) e = mNode->duration * std::max(1, mNode->loops);
  return static_cast<float>(std::max(0.0, e));
}

float Tween::Duration(bool includeLoops) const {
  if (!mNode) return 0;
  if (!includeLoops) return static_cast<float>(mNode->duration);
  if (mNode->loops < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(mNode->duration * mNode->loops);
}

float Tween::Delay() const { return mNode ? static_cast<float>(mNode->delay) : 0.f; }
int Tween::CompletedLoops() const {
  if (!mNode) return 0;
  return mNode->complete ? mNode->pass + 1 : mNode->pass + (mNode->atPassEnd ? 1 : 0);
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
  if (mNode) {
    mNode->ease = ease;
    mNode->overshoot = overshoot;
  }
  return *this;
}

Tween& Tween::SetEase(std::string_view name, float overshoot) {
  if (!mNode) return *this;
  if (auto e = EaseFromName(name)) return SetEase(*e, overshoot);
  Log::Warn(fmt::format("[Tween] unknown ease \"{}\"; keeping {}", name, EaseName(mNode->ease)));
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!Settable(mNode, "SetDelay")) return *this;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warn(fmt::format("[Tween] bad delay {}; using 0", seconds));
    seconds = 0;
  }
  mNode->delay = seconds;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!Settable(mNode, "SetLoops")) return *this;
  if (loops == 0 || loops < -1) {
    Log::Warn(fmt::format("[Tween] bad loop count {}; playing once", loops));
    loops = 1;
  }
  mNode->loops = loops;
  mNode->loopType = type;
  return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
  if (mNode) mNode->realTime = realTime;
  return *this;
}

Tween& Tween::SetTimeScale(float scale) {
  if (mNode) mNode->timeScale = (scale >= 0 && std::isfinite(scale)) ? scale : 0;
  return *this;
}

Tween& Tween::SetLink(const Lifetime* target) {
  if (!mNode) return *this;
  if (target) {
    mNode->linkToken = target->Token();
    mNode->linkTarget = target;
  } else {
    mNode->linkToken.reset();
    mNode->linkTarget = nullptr;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (Settable(mNode, "SetRelative")) mNode->relative = relative;
  return *this;
}

Tween& Tween::From() {
  if (!Settable(mNode, "From")) return *this;
  if (!mNode->MakeFrom()) Log::Warn("[Tween] From() only applies to value tweens; ignored");
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (mNode) mNode->autoKill = autoKill;
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (mNode) mNode->Cb().onStart = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (mNode) mNode->Cb().onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (mNode) mNode->Cb().onStep = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (mNode) mNode->Cb().onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (mNode) mNode->Cb().onKill = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  auto n = mNode;  // a callback may reassign this handle
  if (!n || n->killed || !Controllable(n, "Kill")) return;
  if (complete) {
    if (n->updating) {
      n->pendingComplete = true;
      n->pendingKill = true;
      return;
    }
    n->Complete();
  }
  n->Kill();
}

void Tween::Complete() {
  auto n = mNode;
  if (Controllable(n, "Complete")) n->Complete();
}

void Tween::Pause() {
  if (Controllable(mNode, "Pause")) mNode->paused = true;
}
void Tween::Play() {
  if (Controllable(mNode, "Play")) mNode->paused = false;
}
void Tween::TogglePause() {
  if (Controllable(mNode, "TogglePause")) mNode->paused = !mNode->paused;
}

void Tween::Restart() {
  auto n = mNode;
  if (Controllable(n, "Restart")) n->Restart();
}

void Tween::Rewind() {
  auto n = mNode;
  if (!Controllable(n, "Rewind")) return;
  n->Restart();
  if (n->pendingRestart) n->pendingPause = true;  // asked from its own callback: after the step
  n->paused = true;
}

void Tween::Goto(float seconds, bool andPlay) {
  auto n = mNode;
  if (!Controllable(n, "Goto") || n->killed) return;
  if (n->updating) {
    Log::Warn("[Tween] Goto from inside the tween's own callback; ignored");
    return;
  }
  double t = std::isfinite(seconds) ? seconds + n->delay : 0.0;
  n->Jump(t);
  if (andPlay) n->paused = false;
}

detail::SequenceNode* Sequence::Seq() const { return static_cast<detail::SequenceNode*>(mNode.get()); }

Sequence& Sequence::Append(const Tween& t) {
  auto* s = Seq();
  if (s && s->Adopt(t.Node(), "Append")) {
    s->lastInsert = s->duration;
    s->AddEntry(s->duration, t.Node(), nullptr);
  }
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  auto* s = Seq();
  if (s && s->Adopt(t.Node(), "Join")) s->AddEntry(s->lastInsert, t.Node(), nullptr);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  auto* s = Seq();
  if (!s) return *this;
  if (!(at >= 0) || !std::isfinite(at)) {
    Log::Warn(fmt::format("[Tween] Insert at {}: using 0", at));
    at = 0;
  }
  if (s->Adopt(t.Node(), "Insert")) {
    s->lastInsert = at;
    s->AddEntry(at, t.Node(), nullptr);
  }
  return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
  auto* s = Seq();
  if (s && s->Adopt(t.Node(), "Prepend")) {
    s->Shift(t.Node()->FullDuration());
    s->lastInsert = 0;
    s->AddEntry(0, t.Node(), nullptr);
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto* s = Seq();
  if (!s || !s->CanAdd("AppendInterval")) return *this;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warn(fmt::format("[Tween] AppendInterval({}): ignored", seconds));
    return *this;
  }
  s->duration += seconds;
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  auto* s = Seq();
  if (!s || !s->CanAdd("PrependInterval")) return *this;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warn(fmt::format("[Tween] PrependInterval({}): ignored", seconds));
    return *this;
  }
  s->Shift(seconds);
  s->lastInsert += seconds;  // Join keeps joining the same tween, which moved with everything else
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  auto* s = Seq();
  if (s && s->CanAdd("AppendCallback")) s->AddEntry(s->duration, nullptr, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  auto* s = Seq();
  if (!s || !s->CanAdd("InsertCallback")) return *this;
  if (!(at >= 0) || !std::isfinite(at)) {
    Log::Warn(fmt::format("[Tween] InsertCallback at {}: using 0", at));
    at = 0;
  }
  s->AddEntry(at, nullptr, std::move(fn));
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Catmull-Rom path

CatmullRomPath::CatmullRomPath(std::vector<Vec3> points, bool constantSpeed, int resolution)
    : mPoints(std::move(points)), mConstantSpeed(constantSpeed), mResolution(std::clamp(resolution, 1, 100)) {
  size_t segs = mPoints.size() > 1 ? mPoints.size() - 1 : 0;
  mCum.assign(segs * mResolution + 1, 0.f);
  Vec3 prev = mPoints.empty() ? Vec3{} : mPoints.front();
  size_t k = 1;
  for (size_t s = 0; s < segs; ++s)
    for (int i = 1; i <= mResolution; ++i, ++k) {
      Vec3 p = Segment(s, static_cast<float>(i) / mResolution);
      mCum[k] = mCum[k - 1] + (p - prev).Length();
      prev = p;
    }
  mTotal = mCum.back();
  if (!(mTotal > 0)) mConstantSpeed = false;  // all points equal: nothing to measure
}

Vec3 CatmullRomPath::Segment(size_t seg, float u) const {
  size_t n = mPoints.size();
  const Vec3& p1 = mPoints[seg];
  const Vec3& p2 = mPoints[seg + 1];
  Vec3 p0 = seg > 0 ? mPoints[seg - 1] : p1 + (p1 - p2);
  Vec3 p3 = seg + 2 < n ? mPoints[seg + 2] : p2 + (p2 - p1);
  float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.f + (p2 - p0) * u + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * u2 + (p1 * 3.f - p0 - p2 * 3.f + p3) * u3) *
         0.5f;
}

float CatmullRomPath::SegmentParam(float k) const {
  size_t segs = mPoints.size() - 1;
  k = Clamp01(k);
  if (!mConstantSpeed) return k * static_cast<float>(segs);
  float target = k * mTotal;
  auto it = std::lower_bound(mCum.begin(), mCum.end(), target);
  size_t i = static_cast<size_t>(it - mCum.begin());
  if (i == 0) return 0;
  if (i >= mCum.size()) return static_cast<float>(segs);
  float span = mCum[i] - mCum[i - 1];
  float f = span > 0 ? (target - mCum[i - 1]) / span : 0;
  return (static_cast<float>(i - 1) + f) / static_cast<float>(mResolution);
}

Vec3 CatmullRomPath::Evaluate(float k) const {
  if (mPoints.empty()) return {};
  if (mPoints.size() == 1) return mPoints.front();
  size_t segs = mPoints.size() - 1;
  float u = SegmentParam(k);
  size_t seg = std::min(segs - 1, static_cast<size_t>(u));
  float f = u - static_cast<float>(seg);
  if (f >= 1) return mPoints[seg + 1];
  return Segment(seg, f);
}

float CatmullRomPath::ProgressAtPoint(size_t i) const {
  if (mPoints.size() < 2) return 0;
  i = std::min(i, mPoints.size() - 1);
  if (!mConstantSpeed) return static_cast<float>(i) / static_cast<float>(mPoints.size() - 1);
  return mCum[i * mResolution] / mTotal;
}

// ---------------------------------------------------------------------------------------------
// Manager

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
  // Quietly: callbacks may refer to objects that are already gone.
  for (auto* list : {&mActive, &mAdded})
    for (auto& n : *list) {
      n->MarkKilled();
      n->ReleaseFunctions();
    }
}

void TweenManager::Reserve(size_t tweens, size_t sequences) {
  mActive.reserve(tweens + sequences);
  mAdded.reserve(tweens + sequences);
}

void TweenManager::Update(float gameDt, float realDt) {
  if (!mAdded.empty()) {
    mActive.insert(mActive.end(), mAdded.begin(), mAdded.end());
    mAdded.clear();
  }
  double game = gameDt > 0 && std::isfinite(gameDt) ? gameDt : 0.0;
  double real = realDt > 0 && std::isfinite(realDt) ? realDt : 0.0;
  bool sweep = false;
  const size_t count = mActive.size();
  for (size_t i = 0; i < count; ++i) {
    TweenNode* n = mActive[i].get();
    if (n->killed || n->parent) {
      sweep = true;
      continue;
    }
    if (!n->LinksAlive()) {
      n->MarkKilled();  // the target is gone: no callbacks, no access
      sweep = true;
      continue;
    }
    if (n->paused || n->complete) continue;
    double dt = (n->realTime ? real : game) * n->timeScale;
    if (!(dt > 0)) continue;
    n->Step(dt);
    if (n->killed) sweep = true;
  }
  if (sweep) {
    std::erase_if(mActive, [](const std::shared_ptr<TweenNode>& n) {
      if (n->parent) return true;  // owned by its sequence now
      if (!n->killed) return false;
      n->ReleaseFunctions();
      return true;
    });
  }
}

Tween TweenManager::Register(std::shared_ptr<TweenNode> node, float duration, const Lifetime* link) {
  if (!(duration >= 0) || !std::isfinite(duration)) {
    Log::Warn(fmt::format("[Tween] bad duration {}; using 0", duration));
    duration = 0;
  }
  node->duration = duration;
  node->invDuration = duration > 0 ? 1.0 / duration : 0.0;
  if (!node->IsSequence()) node->ease = mDefaultEase;
  if (link) {
    node->linkToken = link->Token();
    node->linkTarget = link;
  }
  mAdded.push_back(node);
  return Tween(std::move(node));
}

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
  n->hasStart = true;
  n->end = to;
  return Register(std::move(n), duration, nullptr);
}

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
  if (onUpdate) setter = [fn = std::move(onUpdate)](float v) { fn(static_cast<int>(std::lround(v))); };
  return FromTo<float>(std::move(setter), static_cast<float>(from), static_cast<float>(to), duration);
}

Tween TweenManager::DelayedCall(float delay, std::function<void()> fn, bool realTime) {
  auto n = std::make_shared<detail::IntervalNode>();
  Tween t = Register(std::move(n), delay, nullptr);
  t.Node()->ease = Ease::Linear;
  t.Node()->realTime = realTime;
  t.OnComplete(std::move(fn));
  return t;
}

Sequence TweenManager::CreateSequence() {
  auto n = std::make_shared<detail::SequenceNode>();
  n->ease = Ease::Linear;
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
  SEEKWELL_TWEEN_OBJECT_GUARD(what)
  auto n = std::make_shared<detail::ValueNode<T>>();
  n->getter = std::move(getter);
  n->setter = std::move(setter);
  n->end = to;
  return Register(std::move(n), duration, obj);
}

Tween TweenManager::Move(GameObject* obj, Vec3 to, float duration) {
  return ObjectValue<Vec3>(
      obj, "Move", [obj] { return obj->Position(); }, [obj](Vec3 v) { obj->SetPosition(v); }, to, duration);
}

Tween TweenManager::MoveLocal(GameObject* obj, Vec3 to, float duration) {
  return ObjectValue<Vec3>(
      obj, "MoveLocal", [obj] { return obj->transform.localPosition; },
      [obj](Vec3 v) { obj->transform.localPosition = v; }, to, duration);
}

Tween TweenManager::MoveLocalX(GameObject* obj, float to, float duration) {
  return ObjectValue<float>(
      obj, "MoveLocalX", [obj] { return obj->transform.localPosition.x; },
      [obj](float v) { obj->transform.localPosition.x = v; }, to, duration);
}

Tween TweenManager::MoveLocalY(GameObject* obj, float to, float duration) {
  return ObjectValue<float>(
      obj, "MoveLocalY", [obj] { return obj->transform.localPosition.y; },
      [obj](float v) { obj->transform.localPosition.y = v; }, to, duration);
}

Tween TweenManager::Scale(GameObject* obj, Vec2 to, float duration) {
  return ObjectValue<Vec2>(
      obj, "Scale", [obj] { return obj->transform.localScale; }, [obj](Vec2 v) { obj->transform.localScale = v; }, to,
      duration);
}

Tween TweenManager::Scale(GameObject* obj, float to, float duration) { return Scale(obj, Vec2{to, to}, duration); }

Tween TweenManager::Rotate(GameObject* obj, float toDegrees, float duration) {
  return ObjectValue<float>(
      obj, "Rotate", [obj] { return obj->transform.localRotation; },
      [obj](float v) { obj->transform.localRotation = v; }, toDegrees, duration);
}

Tween TweenManager::MovePath(GameObject* obj, std::vector<Vec3> waypoints, float duration, bool local,
                             PathOptions options) {
  SEEKWELL_TWEEN_OBJECT_GUARD("MovePath")
  std::function<Vec3()> getter;
  std::function<void(Vec3)> setter;
  if (local) {
    getter = [obj] { return obj->transform.localPosition; };
    setter = [obj](Vec3 v) { obj->transform.localPosition = v; };
  } else {
    getter = [obj] { return obj->Position(); };
    setter = [obj](Vec3 v) { obj->SetPosition(v); };
  }
  Tween t = Path(std::move(getter), std::move(setter), std::move(waypoints), duration, options);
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
  int count = std::clamp(static_cast<int>(static_cast<float>(vibrato) * d), 2, 100000);
  std::vector<Vec2> out(static_cast<size_t>(count));
  float angle = RandomUnit() * 360.f;
  for (int i = 0; i < count - 1; ++i) {
    if (i > 0) angle = angle - 180.f + (RandomUnit() * 2.f - 1.f) * randomness;
    float s = fadeOut ? strength * (1.f - static_cast<float>(i) / static_cast<float>(count - 1)) : strength;
    float r = angle * kDeg2Rad;
    out[static_cast<size_t>(i)] = Vec2{std::cos(r), std::sin(r)} * s;
  }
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
  n->offsets = ShakeOffsets(duration, strength, vibrato, randomness, fadeOut);
  Tween t = Register(std::move(n), duration, nullptr);
  t.SetEase(Ease::Linear);
  return t;
}

template Tween TweenManager::Shake<float>(std::function<float()>, std::function<void(float)>, float, float, int,
                                          float, bool);
template Tween TweenManager::Shake<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, float, float, int, float,
                                         bool);
template Tween TweenManager::Shake<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, float, float, int, float,
                                         bool);

Tween TweenManager::ShakePosition(GameObject* obj, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut) {
  SEEKWELL_TWEEN_OBJECT_GUARD("ShakePosition")
  return Shake<Vec3>([obj] { return obj->transform.localPosition; },
                     [obj](Vec3 v) { obj->transform.localPosition = v; }, duration, strength, vibrato, randomness,
                     fadeOut)
      .SetLink(obj);
}

Tween TweenManager::ShakeRotation(GameObject* obj, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut) {
  SEEKWELL_TWEEN_OBJECT_GUARD("ShakeRotation")
  return Shake<float>([obj] { return obj->transform.localRotation; },
                      [obj](float v) { obj->transform.localRotation = v; }, duration, strength, vibrato, randomness,
                      fadeOut)
      .SetLink(obj);
}

Tween TweenManager::ShakeScale(GameObject* obj, float duration, float strength, int vibrato, float randomness,
                               bool fadeOut) {
  SEEKWELL_TWEEN_OBJECT_GUARD("ShakeScale")
  return Shake<Vec2>([obj] { return obj->transform.localScale; }, [obj](Vec2 v) { obj->transform.localScale = v; },
                     duration, strength, vibrato, randomness, fadeOut)
      .SetLink(obj);
}

#undef SEEKWELL_TWEEN_OBJECT_GUARD

int TweenManager::KillAll(bool complete) {
  // A snapshot: the kill callbacks may create or kill tweens.
  auto all = mActive;
  all.insert(all.end(), mAdded.begin(), mAdded.end());
  int count = 0;
  for (auto& n : all) {
    if (n->killed || n->parent) continue;
    Tween(n).Kill(complete);
    ++count;
  }
  return count;
}

int TweenManager::KillAll(const Lifetime* target, bool complete) {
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
  for (auto* list : {&mActive, &mAdded})
    for (auto& n : *list)
      if (!n->killed && !n->parent && n->LinkedTo(target)) return true;
  return false;
}

size_t TweenManager::ActiveCount() const {
  size_t c = 0;
  for (auto* list : {&mActive, &mAdded})
    for (auto& n : *list)
      if (!n->killed && !n->parent) ++c;
  return c;
}

}  // namespace platform

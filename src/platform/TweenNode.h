#pragma once
// The node tree behind Tween and Sequence handles: shared by the handles, the manager and the
// node kinds. Internal to the tween engine; game code uses platform/Tween.h.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "platform/Easing.h"
#include "platform/Log.h"
#include "platform/Tween.h"

namespace platform::detail {

// Times closer than this count as equal, so that a pass ending at 1.0 s ends on the frame whose
// accumulated float steps read 0.99999.
inline constexpr double kEps = 1e-5;
// Timeline position of a nested tween that its sequence has not reached (or has rewound).
inline constexpr double kBefore = -1e30;
// A single update never walks more passes than this one by one (a tiny duration with a huge
// jump would otherwise stall the frame); the rest are skipped without callbacks.
inline constexpr double kMaxPassesPerStep = 10000;
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline bool Finite(double v) { return std::isfinite(v); }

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

  // For the nodes that move a value: `k` becomes the eased progress at local time `to` of the
  // pass. False (and the tree is killed quietly) once the linked target is gone.
  bool EasedProgress(double to, bool forward, float& k) {
    if (linkToken && !linkToken->alive) {
      Root()->MarkKilled();
      return false;
    }
    double p = duration > 0 ? to * invDuration : 1.0;
    if (!forward) p = 1 - p;
    k = EaseValue(ease, static_cast<float>(p), overshoot);
    return true;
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

}  // namespace platform::detail

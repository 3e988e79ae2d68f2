/*
 * Plays nested tweens and callbacks on one shared timeline, in either direction. Adopt and
 * AddEntry gather the entries; Startup then fixes their forward and backward order, and CanAdd
 * refuses additions from then on. ApplyPass maps pass time to an eased timeline position, and
 * MoveForward or MoveBackward brings the nested nodes there through Goto, firing the callbacks
 * passed on the way. Once the root is killed, false travels up and stops the walk.
 */
#pragma once
// The sequence node of the tween tree: nested tweens and callbacks on one timeline.

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/TweenNode.h"

namespace platform::detail {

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
    // A raw back pointer. Adopt keeps no reference to the child: the shared_ptr stored by AddEntry
    // does, and the destructor clears only the parents it finds in entries.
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
      // Ends are computed again because a nested sequence can still gain entries, and so length,
      // after it was added.
      en.end = en.at + (en.node ? en.node->FullDuration() : 0);
      duration = std::max(duration, en.end);
    }
    // Stable, so equal starts keep their insertion order. It must run before backwardOrder is
    // filled, which holds indices into the sorted list.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
    backwardOrder.resize(entries.size());
    std::iota(backwardOrder.begin(), backwardOrder.end(), size_t{0});
    std::stable_sort(backwardOrder.begin(), backwardOrder.end(), [this](size_t a, size_t b) {
      const Entry &ea = entries[a], &eb = entries[b];
      if (ea.end != eb.end) return ea.end > eb.end;
      return ea.order > eb.order;
    });
  }

  // A reversed pass is mirrored before easing: local 0.5 in a 2 s sequence becomes position 1.5.
  double Map(double local, bool forward) const {
    double s = forward ? local : duration - local;
    if (ease != Ease::Linear && duration > 0)
      s = duration * EaseValue(ease, static_cast<float>(s / duration), overshoot);
    return s;
  }

  // The mapped positions choose the direction, not `forward`, since an overshooting ease can turn
  // back within a pass. Equal positions with includeStart still go forward, so callbacks at 0
  // fire.
  bool ApplyPass(double from, double to, bool forward, bool includeStart, bool fire) override {
    double a = Map(from, forward), b = Map(to, forward);
    if (b > a || (b == a && includeStart)) return MoveForward(a, b, includeStart, fire);
    if (b < a) return MoveBackward(a, b, fire);
    return !RootKilled();
  }

  bool MoveForward(double a, double b, bool includeStart, bool fire) {
    for (auto& en : entries) {
      if (!en.node) {
        // With the kEps shift a callback at 1.0 fires in a step from 0.98 to 0.999995, and the
        // next step, starting there, does not repeat it. One at 0 needs includeStart, as -0.00001
        // is not above 0.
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
        // A child still at kBefore keeps that mark, by which MoveBackward knows it was never
        // reached.
        if (c.time > kBefore) c.time = local;
        continue;
      }
      if (!c.Goto(local, fire)) return false;
    }
    return !RootKilled();
  }

  bool MoveBackward(double a, double b, bool fire) {
    // Latest end first: when two tweens move the same value one after the other, the earlier one
    // writes last and its start value stays.
    for (size_t idx : backwardOrder) {
      Entry& en = entries[idx];
      if (!en.node) {
        // The mirrored window: a callback at the very end fired on the way there and does not fire
        // again when a yoyo turns.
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
        // Applies the start values without callbacks. `started` stays set, so the next pass reuses
        // the start values captured the first time.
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
    // Marks the whole subtree without firing onKill on the nested nodes; Kill fires it for its own
    // node.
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

}  // namespace platform::detail

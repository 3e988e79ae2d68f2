/*
 * Turns the time within a pass into a value and hands it to a setter. Startup reads the start
 * value through the getter once, when the node first starts; ApplyPass then gets the eased
 * progress from EasedProgress and computes the value from the target time alone, so a jump lands
 * directly. The setter may kill the tree, which is why RootKilled is checked after it.
 */
#pragma once
// The leaf node kinds of the tween tree: values, plain intervals, paths and shakes.

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/Easing.h"
#include "platform/TweenNode.h"

namespace platform::detail {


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
    // Not clamped, so overshooting eases pass the end: from 0 to 10 with k 1.1 gives 11.
    return a + (b - a) * k;
  } else {
    return T::Lerp(a, b, k);
  }
}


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
    // Until here a relative `end` is an offset; now it becomes absolute.
    if (relative) end = AddValues(start, end);
  }

  // Swaps the ends: with a current value of 3 and a relative end of 5, it plays from 8 to 3.
  // Clearing `relative` and setting hasStart keep Startup from adding the offset again or reading
  // back the value just set here.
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
    float k = 0;
    if (!EasedProgress(to, forward, k)) return false;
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
    // Waypoints are shifted in place, which is sound only because Startup runs once. Start x 1 and
    // waypoint x 2 give 3.
    if (relative)
      for (auto& w : waypoints) w = w + pts.front();
    pts.insert(pts.end(), waypoints.begin(), waypoints.end());
    path = CatmullRomPath(std::move(pts), options.constantSpeed, options.resolution);
  }

  bool ApplyPass(double, double to, bool forward, bool, bool) override {
    float k = 0;
    if (!EasedProgress(to, forward, k)) return false;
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
    float k = 0;
    if (!EasedProgress(to, forward, k)) return false;
    Vec2 o{};
    // From k = 1 on the offset is zero. Below that, with 4 offsets and k 0.625, pos is 2.5:
    // halfway from offsets[1] to offsets[2]. The first segment starts from zero.
    if (!offsets.empty() && k < 1) {
      // Clamped because an ease may dip below 0, and a negative float must not be cast to size_t.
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

  // Drops whatever the functions captured; ApplyPass tests the setter, so it can still run
  // afterwards.
  void ReleaseFunctions() override {
    TweenNode::ReleaseFunctions();
    getter = nullptr;
    setter = nullptr;
  }
};

}  // namespace platform::detail

#pragma once
// Tween engine (sequences, easing, loops, paths, shakes). Updated once per frame by the App.
namespace platform {

class TweenManager {
 public:
  // gameDt: scaled seconds; realDt: unscaled seconds.
  void Update(float gameDt, float realDt);
};

}  // namespace platform

#pragma once
// Flights of reward pictures: an object flies from where it is to a target point along a
// short curve that bends to one side of the straight line, scaling (and optionally spinning)
// on the way. FlyingObjectsEmitter is the entry point; it attaches a FlyingObject behaviour
// to the object, which runs one flight and removes itself when the flight ends. Hiding or
// destroying the object mid-flight stops the flight without its completion.
#include <functional>

#include "platform/Easing.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"

namespace korvix {

class FlyingObject : public platform::ComponentT<FlyingObject> {
 public:
  // Cosine and sine of the bend angle (about 26.62 degrees).
  static constexpr float kBendCos = 0.89399666f;
  static constexpr float kBendSin = 0.44807363f;
  static constexpr int kPathResolution = 5;
  static constexpr float kSpinDegrees = 720.f;

  platform::Sequence mSeq;

  void ThrowGO(platform::Vec3 endPos, float endScale, float speed, platform::Ease easeType, float offsetPower,
               bool needRotate, bool revertMiddlePoint, std::function<void()> onEndThrow);
  void Kill() { mSeq.Kill(); }
  // True when the world point lies inside the view (0..1 viewport on both axes) of the camera
  // that shows this object: its canvas's camera, the screen for an overlay canvas, else the
  // main camera.
  bool checkPointsInCamera(float x, float y) const;

  // The waypoint of a flight from `start` to `end` (halfway between the line's middle and
  // the chosen bend point, at the start's depth). inView answers whether a bend point would
  // stay on screen.
  static platform::Vec3 Waypoint(platform::Vec3 start, platform::Vec3 end, float offsetPower, bool revertMiddlePoint,
                                 const std::function<bool(float, float)>& inView);
  platform::Vec3 LastWaypoint() const { return mWaypoint; }

  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }

 private:
  platform::Vec3 mWaypoint{};
};

class FlyingObjectsEmitter : public platform::ComponentT<FlyingObjectsEmitter> {
 public:
  static platform::Handle<FlyingObjectsEmitter> instance;
  platform::Handle<platform::GameObject> container;

  static FlyingObject* ThrowGO(platform::GameObject* sourceGO, platform::Vec3 endPos, float endScale, float speed,
                               platform::Ease easeType, std::function<void()> onEndThrow);
  static FlyingObject* ThrowGO(platform::GameObject* sourceGO, platform::Vec3 endPos, float endScale, float speed,
                               platform::Ease easeType, bool revertMiddlePoint, std::function<void()> onEndThrow);
  static FlyingObject* ThrowGO(platform::GameObject* sourceGO, platform::Vec3 endPos, float endScale, float speed,
                               platform::Ease easeType, float offsetPower, bool needRotate, bool revertMiddlePoint,
                               std::function<void()> onEndThrow);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace korvix

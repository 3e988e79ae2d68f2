/*
 * Throws an object along a curved path to an end position, scaling it on the way and optionally
 * spinning it. The emitter is the entry point: its short overloads fill in defaults and the full
 * one adds a FlyingObject to the source and starts it. That component bends the path through one
 * waypoint, chosen to stay in view where possible, then calls the caller back and removes itself.
 */
#include "rules/FlyingObjects.h"

#include "util/Access.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/scene2d/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace korvix {

// Half the way back to the start, scaled by offsetPower, is turned to either side of the midpoint,
// and the waypoint lies halfway between the midpoint and the chosen point. An offsetPower of 0
// makes it the midpoint itself, hence a straight flight. The start's z is kept.
platform::Vec3 FlyingObject::Waypoint(platform::Vec3 start, platform::Vec3 end, float offsetPower,
                                      bool revertMiddlePoint, const std::function<bool(float, float)>& inView) {
  const float dx = end.x - start.x, dy = end.y - start.y;
  const platform::Vec2 mid{(start.x + end.x) / 2.f, (start.y + end.y) / 2.f};
  const platform::Vec2 v{(start.x - mid.x) * offsetPower, (start.y - mid.y) * offsetPower};
  const float c = kBendCos, s = kBendSin;
  // v turned counter-clockwise (plus) or clockwise (minus) by 90 + 26.62 degrees.
  const platform::Vec2 plus = mid + platform::Vec2{-s * v.x - c * v.y, c * v.x - s * v.y};
  const platform::Vec2 minus = mid + platform::Vec2{-s * v.x + c * v.y, -c * v.x - s * v.y};
  // Up-right goes to the minus side only when reverted, up-left only when not, and down-left in
  // both cases. Everything else, including level and vertical throws, takes the plus side.
  const bool preferMinus = (dx > 0 && dy > 0 && revertMiddlePoint) || (dx < 0 && dy > 0 && !revertMiddlePoint) ||
                           (dx < 0 && dy < 0);
  const platform::Vec2 preferred = preferMinus ? minus : plus;
  const platform::Vec2 other = preferMinus ? plus : minus;
  // The other side is used without a view test of its own, so a point is found even if both lie
  // outside.
  const platform::Vec2 p = (!inView || inView(preferred.x, preferred.y)) ? preferred : other;
  return {(mid.x + p.x) / 2.f, (mid.y + p.y) / 2.f, start.z};
}

// Converts the point to viewport coordinates, where 0 to 1 is visible with the edges included.
// When the view cannot be measured it answers true, which keeps the preferred side.
bool FlyingObject::checkPointsInCamera(float x, float y) const {
  auto* obj = gameObject();
  if (!obj || !obj->world()) return true;
  platform::Vec3 vp{};
  auto* rt = obj->GetComponent<platform::RectTransform>();
  platform::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
  platform::Camera* cam = canvas ? canvas->EffectiveCamera() : platform::Camera::Main(*obj->world());
  if (canvas && !cam) {
    // Overlay UI: world coordinates are screen pixels.
    auto& r = obj->world()->app().renderer();
    const float w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
    if (w <= 0 || h <= 0) return true;
    vp = {x / w, y / h, 0};
  } else if (cam) {
    vp = cam->WorldToViewportPoint({x, y, 0});
  } else {
    return true;  // nothing to measure the view by: keep the preferred side
  }
  return vp.x >= 0 && vp.x <= 1 && vp.y >= 0 && vp.y <= 1;
}

// Despite its name, speed is the flight's duration in seconds, shared by move, scale and spin so
// that they end together.
void FlyingObject::ThrowGO(platform::Vec3 endPos, float endScale, float speed, platform::Ease easeType,
                           float offsetPower, bool needRotate, bool revertMiddlePoint,
                           std::function<void()> onEndThrow) {
  // An earlier flight of this component must stop before the start position is read and new tweens
  // take over the object.
  mSeq.Kill();
  // With reduced motion a flight is short and straight and does not spin.
  if (Access::ReducedMotion()) {
    speed = Access::FlightSeconds(speed);
    offsetPower = 0;
    needRotate = false;
  }
  auto* obj = gameObject();
  const platform::Vec3 start = obj->Position();
  mWaypoint = Waypoint(start, endPos, offsetPower, revertMiddlePoint,
                       [this](float x, float y) { return checkPointsInCamera(x, y); });
  auto& tw = app().tweens();
  platform::PathOptions opts;
  opts.resolution = kPathResolution;
  std::vector<platform::Vec3> points{mWaypoint, endPos};
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.MovePath(obj, points, speed, false, opts).SetEase(easeType));
  mSeq.Join(tw.Scale(obj, endScale, speed).SetEase(easeType));
  if (needRotate) mSeq.Join(tw.Rotate(obj, kSpinDegrees, speed).SetRelative());
  // The callback may destroy the object, so the component is held by a handle and checked again
  // afterwards. Only the component is destroyed, not the object it moved.
  auto self = platform::MakeHandle(this);
  mSeq.SetLink(this).OnComplete([self, onEndThrow = std::move(onEndThrow)] {
    if (onEndThrow) onEndThrow();
    // The behaviour has done its one flight; the object stays where it landed.
    if (self && self->gameObject() && self->gameObject()->world()) self->gameObject()->world()->Destroy(self.Get());
  });
}

// --- Emitter ----------------------------------------------------------------------------------

platform::Handle<FlyingObjectsEmitter> FlyingObjectsEmitter::instance;

void FlyingObjectsEmitter::Awake() {
  instance = platform::MakeHandle(this);
  container = platform::MakeHandle(gameObject());
}

void FlyingObjectsEmitter::OnDestroy() {
  if (instance.Raw() == this) instance.Reset();
}

// Uses the normal bend, no spin and the usual side.
FlyingObject* FlyingObjectsEmitter::ThrowGO(platform::GameObject* sourceGO, platform::Vec3 endPos, float endScale,
                                            float speed, platform::Ease easeType, std::function<void()> onEndThrow) {
  return ThrowGO(sourceGO, endPos, endScale, speed, easeType, 1.f, false, false, std::move(onEndThrow));
}

FlyingObject* FlyingObjectsEmitter::ThrowGO(platform::GameObject* sourceGO, platform::Vec3 endPos, float endScale,
                                            float speed, platform::Ease easeType, bool revertMiddlePoint,
                                            std::function<void()> onEndThrow) {
  return ThrowGO(sourceGO, endPos, endScale, speed, easeType, 1.f, false, revertMiddlePoint, std::move(onEndThrow));
}

// With no source, or one outside a world, it returns null and onEndThrow is not called, so a
// caller waiting for the landing must check the result. The returned component destroys itself
// when the flight completes; don't keep the raw pointer beyond that.
FlyingObject* FlyingObjectsEmitter::ThrowGO(platform::GameObject* sourceGO, platform::Vec3 endPos, float endScale,
                                            float speed, platform::Ease easeType, float offsetPower, bool needRotate,
                                            bool revertMiddlePoint, std::function<void()> onEndThrow) {
  if (!sourceGO || !sourceGO->world()) {
    platform::Log::Warn("[FlyingObjectsEmitter] nothing to throw");
    return nullptr;
  }
  auto* fo = sourceGO->AddComponent<FlyingObject>();
  fo->ThrowGO(endPos, endScale, speed, easeType, offsetPower, needRotate, revertMiddlePoint, std::move(onEndThrow));
  return fo;
}

}  // namespace korvix

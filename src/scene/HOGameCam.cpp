/*
 * Keeps the camera's view within the scene picture while fingers or other code pan and zoom it,
 * and drives the widgets that show the result. Input and scripted moves only set a target, newSize
 * and newCamPos; updateNewCamPos clamps it, then Apply writes it at once or StartAnimated tweens
 * towards it. The size has to be set before the clamp, because the pan range is computed from
 * newSize. CamScroll and CamZoomInfo redraw on OnCamPosChangedEvent and read the state back
 * through Instance. SceneShifter works apart from this path, giving the camera a first size and
 * placing the scene between the panels.
 */
#include "scene/HOGameCam.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/HOGameSceneManager.h"
#include "util/BrixTools.h"

namespace korvix {

using platform::Vec2;
using platform::Vec3;

platform::Handle<HOGameCam> HOGameCam::Instance;
platform::Event<> HOGameCam::OnCamPosChangedEvent;
std::function<bool()> HOGameCam::IsGuideShowing;

// An empty IsGuideShowing is a valid state: Update then skips the guide test.
void HOGameCam::ResetStatics() {
  Instance.Reset();
  OnCamPosChangedEvent.Clear();
  IsGuideShowing = nullptr;
}

platform::Camera* HOGameCam::Cam() const { return gameObject() ? gameObject()->GetComponent<platform::Camera>() : nullptr; }

float HOGameCam::ViewAspect() const {
  auto* cam = Cam();
  return cam ? cam->Aspect() : 4.f / 3.f;
}

// Falls back to twice the centre when there is no manager or its resolution is not positive yet;
// with the default centre that is 1024 by 768.
Vec2 HOGameCam::SceneSize() const {
  if (auto* m = HOGameSceneManager::Instance.Get()) {
    Vec2 s = m->SceneResolution();
    if (s.x > 0 && s.y > 0) return s;
  }
  return {cameraCenterX * 2, cameraCenterY * 2};
}

void HOGameCam::Start() {
  // Published before the camera check, so the indicators find a controller even without a camera;
  // CurZoom then reports 1 and they hide.
  Instance = platform::MakeHandle(this);
  auto* cam = Cam();
  if (!cam) {
    platform::Log::Warn("[HOGameCam] no camera on " + gameObject()->Name() + "; the view cannot pan or zoom");
    return;
  }
  const Vec2 scene = SceneSize();
  // Must be read before Apply overwrites it; FitHalfHeight uses it when the scene size is unknown.
  mStartHalfHeight = cam->orthographicSize;
  cameraFullViewSize = brixtools::BrixTools::GetGameSizeSettingsBySceneWidth(scene.x).CamOrthoSize;
  cameraDefSize = FitHalfHeight();
  mFitAspect = ViewAspect();
  newSize = cameraDefSize;
  cameraMinSize = cameraDefSize * 0.5f;
  Vec3 local = gameObject()->LocalPosition();
  // The pan range is centred on the picture: a scripted move made before this start (the
  // left position of a swipe lesson) must not shift it.
  auto* mgr = HOGameSceneManager::Instance.Get();
  const bool sceneKnown = mgr && mgr->SceneResolution().x > 0 && mgr->SceneResolution().y > 0;
  cameraCenterX = sceneKnown ? scene.x * 0.5f : local.x;
  cameraCenterY = sceneKnown ? scene.y * 0.5f : local.y;
  auto* m = HOGameSceneManager::Instance.Get();
  // Raises or lowers the vertical pan range with the scene manager's object: at y 20 both limits
  // move up by 20.
  yAdd = (m && m->gameObject()) ? m->gameObject()->Position().y : 0.f;
  newCamPos = local;
  mNowZoom = false;
  updateNewCamPos();
  Apply();
  // Set last: until then Update, ShowView and RefitIfAspectChanged return early, so they never
  // work with half-initialised limits. Without a camera it stays false.
  mStartedUp = true;
}

// Zoom 1 is the widest view the picture still fills: half the picture's height, made smaller
// where the view is wider than the picture (the sides would show empty bands). Without a scene
// manager the camera's own starting half-height stands for the picture's.
float HOGameCam::FitHalfHeight() const {
  auto* mgr = HOGameSceneManager::Instance.Get();
  const bool sceneKnown = mgr && mgr->SceneResolution().x > 0 && mgr->SceneResolution().y > 0;
  const Vec2 scene = SceneSize();
  float h = sceneKnown ? scene.y * 0.5f : mStartHalfHeight;
  // Written as a negated comparison so that NaN is caught too. The final fallback of 1 keeps the
  // result positive for the divisions made with it.
  if (!(h > 0) || !std::isfinite(h)) h = scene.y * 0.5f;
  const float fitWidth = scene.x / (2.f * ViewAspect());
  if (std::isfinite(fitWidth) && fitWidth > 0 && fitWidth < h) h = fitWidth;
  return h > 0 && std::isfinite(h) ? h : 1.f;
}

// Keeps the zoom factor, not the size. When a 4:3 view of a 1024 by 768 picture becomes 16:9, zoom
// 1 drops from 384 to 288, and a view at 192 (zoom 2) becomes 144, still zoom 2.
void HOGameCam::RefitIfAspectChanged() {
  if (!mStartedUp || !Cam()) return;
  const float aspect = ViewAspect();
  if (std::fabs(aspect - mFitAspect) < 1e-4f) return;
  mFitAspect = aspect;
  const float zoom = cameraDefSize / (newSize > 0 ? newSize : cameraDefSize);
  cameraDefSize = FitHalfHeight();
  cameraMinSize = cameraDefSize * 0.5f;
  newSize = std::clamp(cameraDefSize / (std::isfinite(zoom) && zoom > 0 ? zoom : 1.f), cameraMinSize, cameraDefSize);
  if (nowInZoomOutProcess) {
    // A running zoom-out goes on to zoom 1 of the new shape; its callback still runs at its end.
    newSize = cameraDefSize;
    // The new size has a different pan range, so the position target is clamped again before the
    // restarted tween reads it.
    updateNewCamPos();
    StartAnimated(kRefitSeconds, platform::Ease::OutQuad);
    return;
  }
  updateNewCamPos();
  Apply();
  OnCamPosChangedEvent.Invoke();
}

void HOGameCam::ShowView(float halfHeight, Vec3 localPos) {
  if (!mStartedUp) return;
  // A half-height that is not finite means zoom 1; a position that is not finite leaves the
  // current target position in place.
  if (!std::isfinite(halfHeight)) halfHeight = cameraDefSize;
  newSize = std::clamp(halfHeight, cameraMinSize, cameraDefSize);
  // The camera's depth is kept; only x and y of the request count.
  localPos.z = gameObject()->LocalPosition().z;
  if (std::isfinite(localPos.x) && std::isfinite(localPos.y)) newCamPos = localPos;
  updateNewCamPos();
  Apply();
  OnCamPosChangedEvent.Invoke();
}

float HOGameCam::CurZoom() const {
  auto* cam = Cam();
  if (!cam || !(cam->orthographicSize > 0)) return 1.f;
  return cameraDefSize / cam->orthographicSize;
}

// The visible half extents at the target size keep the view inside the picture; when the view
// is larger than the picture along an axis, the range is its middle.
float HOGameCam::camMinX() const {
  const float w = SceneSize().x, hw = newSize * ViewAspect();
  float lo = cameraCenterX - w * 0.5f + hw, hi = cameraCenterX + w * 0.5f - hw;
  return lo <= hi ? lo : cameraCenterX;
}
float HOGameCam::camMaxX() const {
  const float w = SceneSize().x, hw = newSize * ViewAspect();
  float lo = cameraCenterX - w * 0.5f + hw, hi = cameraCenterX + w * 0.5f - hw;
  return lo <= hi ? hi : cameraCenterX;
}
float HOGameCam::camMinY() const {
  const float h = SceneSize().y, c = cameraCenterY + yAdd;
  float lo = c - h * 0.5f + newSize, hi = c + h * 0.5f - newSize;
  return lo <= hi ? lo : c;
}
float HOGameCam::camMaxY() const {
  const float h = SceneSize().y, c = cameraCenterY + yAdd;
  float lo = c - h * 0.5f + newSize, hi = c + h * 0.5f - newSize;
  return lo <= hi ? hi : c;
}

// The position comes from the target but the zoom from the camera itself, so during an animation z
// changes gradually while x and y already describe the end. With a range of 256 to 768, x = 640
// gives 0.75. An empty range divides by zero, which the finite check turns into 0.
Vec3 HOGameCam::ZoomAndPos() const {
  auto ratio = [](float v, float lo, float hi) {
    float r = (v - lo) / (hi - lo);
    return std::isfinite(r) ? r : 0.f;
  };
  float z = CurZoom();
  return {ratio(newCamPos.x, camMinX(), camMaxX()), ratio(newCamPos.y, camMinY(), camMaxY()), std::isfinite(z) ? z : 0.f};
}

void HOGameCam::UpdateDownPos() {
  const auto& touches = app().input().Touches();
  if (touches.empty()) return;
  downPos = touches[0].position;
  lastClickPosX = downPos.x;
  lastClickPosY = downPos.y;
}

void HOGameCam::Update() {
  if (!mStartedUp) return;
  // Runs before the guide test, so a resized window is refitted while a guide blocks touches.
  RefitIfAspectChanged();
  if (IsGuideShowing && IsGuideShowing()) return;
  // Has to come before ZoomAndMoveStep, since Pan depends on the isDown and press position set
  // here.
  TrackTouches();
  ZoomAndMoveStep();
}

// isDown stands for a one-finger press and ends as soon as the count is not one. mNowZoom starts
// at two fingers and lasts until all are lifted. A finger left over from a pinch starts a fresh
// press where it is now, so the view does not jump to it.
void HOGameCam::TrackTouches() {
  if (!HOGameSceneManager::CanInput()) {
    moveCnt = 0;
    isDown = false;
    mMinDistDetected = false;
    return;
  }
  const int n = app().input().TouchCount();
  if (isDown) {
    if (n != 1) {
      isDown = false;
      mMinDistDetected = false;
      moveCnt = 0;
    }
  } else if (n == 1) {
    isDown = true;
    mMinDistDetected = false;
    moveCnt = 0;
    UpdateDownPos();
  }
  if (mNowZoom) {
    if (n == 0) {
      mNowZoom = false;
      isDown = false;
    }
  } else if (n >= 2) {
    mNowZoom = true;
    isDown = false;
  }
}

bool HOGameCam::Pinch() {
  const auto& touches = app().input().Touches();
  if (touches.size() != 2) {
    // Zero marks that no pinch is running; the next two-finger frame then only records its
    // distance and changes nothing.
    prevDist = 0;
    return false;
  }
  const auto& a = touches[0];
  const auto& b = touches[1];
  const float d = Vec2::Distance(a.position, b.position);
  if (prevDist == 0) prevDist = d;
  const float delta = d - prevDist;
  prevDist = d;
  const bool moved = a.phase == platform::TouchPhase::Moved || b.phase == platform::TouchPhase::Moved;
  if (delta == 0 || !moved) return false;
  const float oldSize = newSize;
  // Spreading the fingers by 100 pixels lowers the half-height by 70, within zoom 1 and zoom 2.
  newSize = std::clamp(newSize - kPinchUnitsPerPixel * delta, cameraMinSize, cameraDefSize);
  // Zoom around the point between the fingers: the picture point under it stays under it.
  if (auto* cam = Cam()) {
    platform::Rect pr = cam->PixelRect();
    if (pr.h > 0) {
      Vec2 mid = (a.position + b.position) * 0.5f;
      Vec2 off = mid - pr.Center();
      // World units per screen pixel before and after. With a 768 pixel high view going from 384
      // to 192 they are 1 and 0.5, so fingers centred 100 pixels right of the middle move the
      // camera 50 right: 50 + 100 * 0.5 is again 100. The clamped size is used, so at a zoom limit
      // the view does not drift.
      float perPixelOld = 2.f * oldSize / pr.h, perPixelNew = 2.f * newSize / pr.h;
      newCamPos.x += off.x * (perPixelOld - perPixelNew);
      newCamPos.y += off.y * (perPixelOld - perPixelNew);
    }
  }
  return true;
}

bool HOGameCam::Pan() {
  if (!isDown) return false;
  const auto& touches = app().input().Touches();
  if (touches.size() != 1 || touches[0].phase != platform::TouchPhase::Moved) return false;
  const Vec2 p = touches[0].position;
  // Measured from the press point, not from the last position, so a finger that returns into the
  // circle pauses the pan.
  if (Vec2::Distance(p, downPos) < kSwipeMinDistance) {
    mMinDistDetected = true;
    return false;
  }
  if (p.x == lastClickPosX && p.y == lastClickPosY) return false;
  // The camera moves against the finger, so the picture follows it. The last position starts at
  // the press point, so the first step covers the whole distance: from x 100 to 120 the camera
  // moves 18 left.
  newCamPos.x += (lastClickPosX - p.x) * kPanUnitsPerPixel;
  newCamPos.y += (lastClickPosY - p.y) * kPanUnitsPerPixel;
  lastClickPosX = p.x;
  lastClickPosY = p.y;
  return true;
}

void HOGameCam::ZoomAndMoveStep() {
  // Fingers are ignored during an animation, which would otherwise write over their changes.
  if (nowInZoomOutProcess) return;
  bool changed = false;
  if (HOGameSceneManager::CanInput() && !dontProcessInput) {
    // Both are called without short-circuiting: Pinch must run even in one-finger frames to reset
    // prevDist.
    const bool pinched = Pinch();
    const bool panned = Pan();
    changed = pinched || panned;
  }
  if (!changed) return;
  zoomAndMoveSeq.Kill();
  updateNewCamPos();
  ++moveCnt;
  Apply();
  OnCamPosChangedEvent.Invoke();
}

// Uses the target size, so an animated move ends at a position valid for its final zoom. The
// limits never cross, as an empty range collapses to its middle.
void HOGameCam::updateNewCamPos() {
  if (newCamPos.x > camMaxX()) newCamPos.x = camMaxX();
  if (newCamPos.x < camMinX()) newCamPos.x = camMinX();
  if (newCamPos.y > camMaxY()) newCamPos.y = camMaxY();
  if (newCamPos.y < camMinY()) newCamPos.y = camMinY();
}

void HOGameCam::Apply() {
  if (auto* cam = Cam()) cam->orthographicSize = newSize;
  gameObject()->SetLocalPosition(newCamPos);
}

void HOGameCam::SetLeftPos() {
  newSize = cameraDefSize;
  // Zero lies left of the range for a picture starting at x 0, so the clamp turns it into the
  // leftmost position: 384 for a 1024 by 768 picture in a square view.
  newCamPos.x = 0;
  updateNewCamPos();
  Apply();
  OnCamPosChangedEvent.Invoke();
}

void HOGameCam::ZoomOut(std::function<void()> callback) {
  zoomOutCallback = std::move(callback);
  // Nothing to animate, so the callback runs before this returns. It is moved out of the member
  // first, so it may request another zoom-out without being overwritten.
  if (newSize == cameraDefSize) {
    auto cb = std::move(zoomOutCallback);
    zoomOutCallback = nullptr;
    if (cb) cb();
    return;
  }
  newSize = cameraDefSize;
  updateNewCamPos();
  StartAnimated(0.5f, platform::Ease::OutQuart);
}

void HOGameCam::ZoomOutAndMoveToPos(Vec3 localPos, float duration, std::function<void()> callback) {
  zoomOutCallback = std::move(callback);
  // Taking over the current depth keeps a differing z from counting as a move in the comparison
  // below.
  localPos.z = gameObject()->LocalPosition().z;
  const bool samePos = (localPos - newCamPos).Length() < 1e-5f;
  if (newSize == cameraDefSize && samePos) {
    auto cb = std::move(zoomOutCallback);
    zoomOutCallback = nullptr;
    if (cb) cb();
    return;
  }
  newCamPos = localPos;
  newSize = cameraDefSize;
  updateNewCamPos();
  // A duration that is negative or not finite becomes 0.
  StartAnimated(std::isfinite(duration) && duration > 0 ? duration : 0.f, platform::Ease::OutQuad);
}

void HOGameCam::StartAnimated(float duration, platform::Ease ease) {
  // Stopping a running animation never runs its callback: only the latest request's does.
  zoomAndMoveSeq.Kill();
  // Locks out finger input until OnComplete or Kill clears it.
  nowInZoomOutProcess = true;
  auto* cam = Cam();
  auto& tw = app().tweens();
  zoomAndMoveSeq = tw.CreateSequence();
  if (cam) {
    // The tween holds a handle instead of a pointer, so its setter does nothing once the camera is
    // gone.
    platform::Handle<platform::Camera> hc = platform::MakeHandle(cam);
    zoomAndMoveSeq.Append(tw.To<float>([hc] { return hc ? hc->orthographicSize : 0.f; },
                                       [hc](float v) {
                                         if (hc) hc->orthographicSize = v;
                                       },
                                       newSize, duration)
                              .SetEase(ease));
    // Joined, not appended, so zoom and move run together over the same time.
    zoomAndMoveSeq.Join(tw.MoveLocal(gameObject(), newCamPos, duration).SetEase(ease));
  } else {
    zoomAndMoveSeq.Append(tw.MoveLocal(gameObject(), newCamPos, duration).SetEase(ease));
  }
  zoomAndMoveSeq.SetLink(this);
  zoomAndMoveSeq.OnUpdate([] { OnCamPosChangedEvent.Invoke(); });
  zoomAndMoveSeq.OnComplete([this] {
    OnCamPosChangedEvent.Invoke();
    // Clear first: the callback may start the next animation.
    nowInZoomOutProcess = false;
    auto cb = std::move(zoomOutCallback);
    zoomOutCallback = nullptr;
    if (cb) cb();
  });
}

// Drops the pending callback without running it; whoever waits for the end of a zoom-out is not
// told.
void HOGameCam::Kill() {
  zoomAndMoveSeq.Kill();
  zoomAndMoveSeq = {};
  nowInZoomOutProcess = false;
  zoomOutCallback = nullptr;
}

void HOGameCam::OnDisable() { Kill(); }

void HOGameCam::OnDestroy() {
  Kill();
  // A controller started later may have taken over Instance, and its registration must survive
  // this one's end.
  if (Instance.Raw() == this) Instance.Reset();
}

// --- CamScroll -----------------------------------------------------------------------------

platform::RectTransform* CamScroll::Rt() const { return gameObject()->GetComponent<platform::RectTransform>(); }

void CamScroll::Awake() {
  if (auto* rt = Rt()) {
    platform::Rect r = rt->rect();
    // Taken once as the full track length; UpdateView later changes the offsets and always scales
    // from this value.
    defSize = curScrollType == ScrollType::Horizontal ? r.w + r.x : r.h + r.y;
  }
}

void CamScroll::OnEnable() { HOGameCam::OnCamPosChangedEvent.Add(this, [this] { UpdateView(); }); }
void CamScroll::Start() { UpdateView(); }
void CamScroll::OnDisable() {}
void CamScroll::OnDestroy() { HOGameCam::OnCamPosChangedEvent.Remove(this); }

void CamScroll::UpdateView() {
  // Stays subscribed while hidden (only destruction unsubscribes), so zooming in shows it again.
  auto* cam = HOGameCam::Instance.Get();
  if (!cam) return gameObject()->SetActive(false);
  Vec3 zp = cam->ZoomAndPos();
  // Exact comparison works because equal sizes divide to exactly 1. The second test catches the 0
  // that ZoomAndPos gives for a zoom that is not finite.
  if (zp.z == 1.f || !(zp.z > 0)) return gameObject()->SetActive(false);
  gameObject()->SetActive(true);
  auto* rt = Rt();
  if (!rt) return;
  // The part of the track left free, split between both ends by the position. With defSize 200 at
  // zoom 2 it is 100; at x = 0.75 the left inset is 75 and the right one 25.
  const float l = defSize - defSize / zp.z;
  if (curScrollType == ScrollType::Vertical) {
    rt->SetOffsetMin({rt->offsetMin().x, l * zp.y});
    rt->SetOffsetMax({rt->offsetMax().x, -l * (1 - zp.y)});
  } else {
    rt->SetOffsetMin({l * zp.x, rt->offsetMin().y});
    rt->SetOffsetMax({-l * (1 - zp.x), rt->offsetMax().y});
  }
}

// --- CamZoomInfo ---------------------------------------------------------------------------

void CamZoomInfo::OnEnable() { HOGameCam::OnCamPosChangedEvent.Add(this, [this] { UpdateView(); }); }
void CamZoomInfo::Start() { UpdateView(); }
void CamZoomInfo::OnDisable() {}
void CamZoomInfo::OnDestroy() { HOGameCam::OnCamPosChangedEvent.Remove(this); }

// Hides the text's object at zoom 1 or without a controller. A zoom-1 size of 384 shown at 256
// gives "150%".
void CamZoomInfo::UpdateView() {
  auto* text = zoomText.Get();
  if (!text) return;
  auto* cam = HOGameCam::Instance.Get();
  const float zoom = cam ? cam->ZoomAndPos().z : 1.f;
  if (!cam || zoom == 1.f) {
    text->gameObject()->SetActive(false);
    return;
  }
  text->gameObject()->SetActive(true);
  // Float rounding may leave 1.9999: a hair under a whole percent still reads as that percent.
  text->SetText(std::to_string(static_cast<int>(std::floor(zoom * 100.f + 1e-3f))) + "%");
}

// --- SceneShifter --------------------------------------------------------------------------

float SceneShifter::Shift() const {
  auto height = [](const platform::Handle<platform::RectTransform>& h) { return h ? h->Height() : 0.f; };
  auto anchoredY = [](const platform::Handle<platform::RectTransform>& h) { return h ? h->anchoredPosition().y : 0.f; };
  return ((height(bottomPanelRT) + anchoredY(parentBottomPanelRT)) - (height(topPanelRT) - anchoredY(parentTopPanelRT))) *
         0.5f;
}

void SceneShifter::InitSceneSizesAndPos(Vec2 sceneSizes, platform::GameObject* sceneTr, platform::Camera* cam) {
  if (cam) {
    // Half the picture's height, or less where the view is wider than the picture: the frame
    // before the camera controller starts shows no empty bands either.
    float h = sceneSizes.y * 0.5f;
    const float fitWidth = sceneSizes.x / (2.f * cam->Aspect());
    if (std::isfinite(fitWidth) && fitWidth > 0 && fitWidth < h) h = fitWidth;
    cam->orthographicSize = h;
  }
  if (sceneTr) sceneTr->SetPosition({0, Shift(), 0});
}

void SceneShifter::UpdateScenePos(Vec2 sceneSizes, platform::GameObject* sceneTr) {
  if (!sceneTr) return;
  // Scales the shift with the scene's width: a 2048 wide scene against a 1024 reference turns 20
  // into 40. Without a usable reference width the shift stays as it is.
  const float k = referenceResolution.x > 0 ? sceneSizes.x / referenceResolution.x : 1.f;
  sceneTr->SetPosition({0, Shift() * k, 0});
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"HOGameCam", &korvix::HOGameCam::ResetStatics};
}  // namespace

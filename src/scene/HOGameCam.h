#pragma once
// The pan/zoom controller of the scene camera. One finger pans (after it has left a 15-pixel
// circle around its press point), two fingers pinch-zoom around the point between them; the
// view always stays inside the picture, at every zoom. The level asks for animated zoom-outs
// and moves (after the last find, before a hint). Every change is announced through the
// class-wide OnCamPosChangedEvent, which the scroll and zoom indicators follow.
//
// Zoom 1 is the widest view that the picture still fills; zoom 2 shows half of that height.
// There is no inertia: the view follows the finger and stops with it.
#include <functional>

#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/scene2d/Camera.h"

namespace platform {
class RectTransform;
class Text;
}  // namespace platform

namespace korvix {

class HOGameCam : public platform::ComponentT<HOGameCam> {
 public:
  static constexpr float kSwipeMinDistance = 15.f;  // screen pixels before a pan starts
  static constexpr float kPanUnitsPerPixel = 0.9f;
  static constexpr float kPinchUnitsPerPixel = 0.7f;
  static constexpr float kRefitSeconds = 0.15f;

  // The controller started last (empty once it is gone).
  static platform::Handle<HOGameCam> Instance;
  static platform::Event<> OnCamPosChangedEvent;
  // Set by the tutorial: while it reports true, touches are ignored completely.
  static std::function<bool()> IsGuideShowing;

  bool isDown = false;
  int moveCnt = 0;
  float lastClickPosX = 0, lastClickPosY = 0;
  float cameraFullViewSize = 384;
  float cameraDefSize = 384;
  float cameraMinSize = 240;
  float cameraCenterX = 512, cameraCenterY = 384;
  float yAdd = 0;
  platform::Vec3 newCamPos{};
  float newSize = 384;
  float prevDist = 0;
  bool mNowZoom = false;
  bool dontProcessInput = false;
  platform::Vec2 downPos{};
  bool nowInZoomOutProcess = false;
  bool mMinDistDetected = false;

  bool IsMoving() const { return moveCnt > 0; }
  bool NowInZoom() const { return mNowZoom; }
  bool Started() const { return mStartedUp; }
  // Camera half-height now over zoom 1: 1 (widest) to 2 (closest).
  float CurZoom() const;
  // Pan range of the camera position for the current target size.
  float camMinX() const;
  float camMaxX() const;
  float camMinY() const;
  float camMaxY() const;
  // (x, y) = where the target lies in the pan range (0..1, 0 for an empty range), z = CurZoom.
  platform::Vec3 ZoomAndPos() const;

  void DontProcessInput(bool flag) { dontProcessInput = flag; }
  void UpdateDownPos();
  void SetLeftPos();
  void ZoomOut(std::function<void()> callback);
  void ZoomOutAndMoveToPos(platform::Vec3 localPos, float duration, std::function<void()> callback);
  void Kill();
  // Shows the nearest view inside the picture to the one asked for (half-height between zoom 2
  // and zoom 1, position clamped to the pan range) at once; for scripted camera moves, so that
  // they never show what lies outside the picture.
  void ShowView(float halfHeight, platform::Vec3 localPos);
  // Zoom 1 is refitted when the view's shape changes (a resized window): the same zoom and
  // the nearest position stay, and the picture still fills the view.
  void RefitIfAspectChanged();

  platform::Camera* Cam() const;

  // Test and tool support: forgets the class-wide state.
  static void ResetStatics();

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void TrackTouches();
  void ZoomAndMoveStep();
  bool Pinch();
  bool Pan();
  void updateNewCamPos();
  void Apply();
  void StartAnimated(float duration, platform::Ease ease);
  float ViewAspect() const;
  platform::Vec2 SceneSize() const;
  float FitHalfHeight() const;
  float mFitAspect = 0;
  float mStartHalfHeight = 0;

  platform::Sequence zoomAndMoveSeq;
  std::function<void()> zoomOutCallback;
  bool mStartedUp = false;
};

// A scroll bar thumb that shows where the view is; hidden at zoom 1.
class CamScroll : public platform::ComponentT<CamScroll> {
 public:
  enum class ScrollType { Vertical = 0, Horizontal = 1 };
  ScrollType curScrollType = ScrollType::Horizontal;
  float defSize = 0;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void UpdateView();

 private:
  platform::RectTransform* Rt() const;
};

// "{zoom}%" while zoomed in; hidden at zoom 1.
class CamZoomInfo : public platform::ComponentT<CamZoomInfo> {
 public:
  platform::Handle<platform::Text> zoomText;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void UpdateView();
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(zoomText); }
};

// Sizes the scene camera to the scene and shifts the scene vertically so that it sits
// between the screen's top and bottom panels (no panels: no shift).
class SceneShifter : public platform::ComponentT<SceneShifter> {
 public:
  platform::Handle<platform::RectTransform> bottomPanelRT, parentBottomPanelRT, topPanelRT, parentTopPanelRT;
  platform::Vec2 referenceResolution{1024, 768};

  void InitSceneSizesAndPos(platform::Vec2 sceneSizes, platform::GameObject* sceneTr, platform::Camera* cam);
  void UpdateScenePos(platform::Vec2 sceneSizes, platform::GameObject* sceneTr);
  float Shift() const;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(bottomPanelRT);
    m.Remap(parentBottomPanelRT);
    m.Remap(topPanelRT);
    m.Remap(parentTopPanelRT);
  }
};

}  // namespace korvix

#pragma once
// A UI canvas: the root of a tree of UI elements, drawn in hierarchy order (later siblings on
// top) as one render layer. The canvas scales its tree with the window against a reference
// resolution: with ScaleWithScreenSize the scale factor is 2^lerp(log2(w / refW),
// log2(h / refH), matchWidthOrHeight), so a canvas of the reference size always fills the
// window along the matched axis. The root canvas's own rectangle is the whole window (or the
// camera's rectangle) in canvas units.
//
// Overlay canvases draw above every camera, by sortingOrder; a camera canvas draws right
// after its camera and its world coordinates are that camera's world units.
// A canvas takes part in pointer dispatch while its GraphicRaycaster is enabled (one is added
// when the canvas wakes up); see EventSystem.
#include <vector>

#include "platform/App.h"
#include "platform/Object.h"
#include "platform/scene2d/Camera.h"

namespace platform {

class Graphic;
class RectTransform;

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public ComponentT<Canvas>, public RenderLayer {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Handle<Camera> worldCamera;  // for ScreenSpaceCamera; without one the canvas acts as overlay
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;  // 0 = match width, 1 = match height
  float constantScaleFactor = 1;  // for ConstantPixelSize
  float referencePixelsPerUnit = 100;
  float planeDistance = 100;  // camera canvases: distance in front of the camera

  // Pixels per canvas unit.
  float ScaleFactor() const;
  // Size of the root canvas in canvas units (the window, or the camera's rectangle).
  Vec2 Size() const;
  // Pixels covered by the canvas (the window, or the camera's rectangle), y up.
  Rect PixelRect() const;

  bool IsRootCanvas() const;
  Canvas* RootCanvas();
  // The camera this canvas draws with, or nullptr for overlay drawing.
  Camera* EffectiveCamera() const;

  // Between the canvas's world coordinates and screen pixels (y up).
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;

  // Sizes and places the root rectangle for the current window.
  void UpdateTransform();
  // Runs size fitters and layout groups, then places every element. Done every frame before
  // drawing and before pointer dispatch; call it to read rectangles right after a change.
  void UpdateLayout();

  // Top-most raycast target under the screen point, or nullptr. Only for root canvases.
  Graphic* RaycastTop(Vec2 screen);
  // Whether this canvas currently takes part in pointer dispatch.
  bool AcceptsRaycasts() const;

  // Graphics drawn by the last Render; for tests and statistics.
  int LastDrawnCount() const { return mLastDrawn; }

  int RenderOrder() const override;
  void Render(Renderer& r) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  Vec2 ScreenPixels() const;
  int mLastDrawn = 0;
  bool mRegistered = false;
};

// Switch a canvas's participation in pointer dispatch on and off.
class GraphicRaycaster : public ComponentT<GraphicRaycaster> {};

// Creates a root overlay canvas object with a RectTransform and a GraphicRaycaster.
Canvas* CreateCanvas(World& world, std::string name, Vec2 referenceResolution, float matchWidthOrHeight = 0,
                     int sortingOrder = 0, GameObject* parent = nullptr);

}  // namespace platform

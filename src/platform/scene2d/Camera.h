#pragma once
// An orthographic 2D camera. Its object's world position is the centre of the view and its
// world rotation turns the view; orthographicSize is half the visible height in world units.
// The camera draws into `rect`, a normalized viewport of the window (0..1, origin at the
// bottom-left). Screen points are window pixels with the origin at the bottom-left (y up);
// viewport points are 0..1 across the camera's rectangle; z of a screen or viewport point is
// the distance from the camera along its view axis (world z - camera z).
//
// A camera is a render layer: every frame it clears its rectangle (unless told not to) and
// draws every active, enabled SpriteRenderer whose layer is in its culling mask, ordered by
// (sortingLayer, sortingOrder) with ties kept in tree order, skipping what lies outside the view.
#include <cstdint>
#include <vector>

#include "platform/App.h"
#include "platform/Object.h"

namespace platform {

enum class CameraClearFlags : uint8_t { SolidColor, Nothing };

class Camera : public ComponentT<Camera>, public RenderLayer {
 public:
  float orthographicSize = 5;
  Rect rect{0, 0, 1, 1};  // normalized viewport
  float depth = 0;        // cameras with a higher depth draw later (on top) and take input first
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  uint32_t cullingMask = 0xFFFFFFFFu;  // bit n = GameObject::layer n is drawn and hit-tested

  // The camera's rectangle in screen pixels (y up), and its width / height.
  Rect PixelRect() const;
  float Aspect() const;
  // Visible area in world units (axis-aligned box around the possibly rotated view).
  Rect ViewWorldRect() const;
  bool SeesLayer(int layer) const;

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

  // The active, enabled camera tagged "MainCamera" (the first in tree order), or nullptr.
  static Camera* Main(World& world);
  // Active, enabled cameras sorted by depth (front-most last); ties keep tree order.
  static std::vector<Camera*> AllCameras(World& world);

  // Sprites drawn by the last Render (after culling); for tests and statistics.
  int LastDrawnCount() const { return mLastDrawn; }

  // RenderLayer.
  int RenderOrder() const override;
  void Render(Renderer& r) override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float HalfHeight() const;
  Vec2 ScreenSize() const;
  int mLastDrawn = 0;
};

// Render orders shared by cameras and canvases: cameras by depth, canvases drawn with a
// camera just after it, overlay canvases above every camera.
namespace render_order {
int ForCamera(float depth);
constexpr int kCanvasOverCamera = 50000;
constexpr int kOverlayBase = 1'100'000'000;
int ClampSorting(int sortingOrder);
}  // namespace render_order

}  // namespace platform

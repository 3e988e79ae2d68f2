#pragma once
// Larger tap targets. With the player's tap-target option on, every wanted item that shows
// smaller on screen than the chosen size answers taps on a round area of that size around
// its middle as well as on its own outline. The round area is kept inside the picture (moved
// in from an edge rather than cut) and never covers another wanted item: it shrinks to stay
// clear of every other wanted item's outline and round area, so a tap always means one item.
// The areas follow the zoom: the size is in points of the level screen, so an item zoomed in
// far enough needs no growth, and the areas are measured again whenever the camera, the
// window, the option or the set of wanted items changes.
//
// The grown area goes onto the item's collider as its reach (PolygonCollider2D::SetReach), so
// the game's one tap path (the event system's scene raycast) hits it like the outline.
#include <vector>

#include "platform/App.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {
class Camera;
class PolygonCollider2D;
}  // namespace platform

namespace korvix {

class HOGameSceneManager;

namespace taptargets {

// Points of the level screen per pixel: its canvas is 1024 x 768 fitted half by width, half
// by height.
float PixelsPerPoint(float screenWidth, float screenHeight);

// The grown area of each outline (world units), or an empty polygon where none is needed:
// a round area `minSize` across where the outline's bounds are narrower than that, inside
// `picture`, clear of every other outline and grown area.
std::vector<std::vector<platform::Vec2>> GrowTapAreas(const std::vector<std::vector<platform::Vec2>>& outlines,
                                                      float minSize, platform::Rect picture);

// Distance of a point from a polygon's edges; 0 inside it.
float DistanceToPolygon(platform::Vec2 p, const std::vector<platform::Vec2>& poly);

}  // namespace taptargets

// Lives on the scene manager's object; puts the grown areas on the wanted items' colliders.
class TapTargetGrower : public platform::ComponentT<TapTargetGrower> {
 public:
  // The number of times the areas were measured and set (for checks that a still view costs
  // nothing).
  int Updates() const { return mUpdates; }
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Key {
    float halfHeight = 0, camX = 0, camY = 0, pixelW = 0, pixelH = 0, points = 0;
    std::vector<const void*> items;
    std::vector<platform::Vec2> positions;
    bool operator==(const Key&) const = default;
  };
  void clearAll();
  Key mKey;
  bool mHasKey = false;
  std::vector<platform::Handle<platform::PolygonCollider2D>> mGrown;
  int mUpdates = 0;
};

// A debug overlay over the picture: every wanted item's outline and its grown area drawn as
// lines (screenshot tests, the --show-hit-areas flag and the F3 key).
class HitAreaOverlay : public platform::ComponentT<HitAreaOverlay>, public platform::RenderLayer {
 public:
  static constexpr platform::Color kOutlineColor{1.f, 0.2f, 0.9f, 1};  // magenta: the item's own outline
  static constexpr platform::Color kReachColor{0.1f, 0.9f, 1.f, 1};    // cyan: the grown area
  static constexpr float kLinePixels = 2.f;

  // Whether the overlay draws (process-wide, so that it outlives a level).
  static bool Shown() { return sShown; }
  static void SetShown(bool on) { sShown = on; }
  static void Reset() { sShown = false; }

  int RenderOrder() const override;
  void Render(platform::Renderer& r) override;
  // F1 (the debug key) switches the overlay.
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static bool sShown;
};

}  // namespace korvix

#pragma once
// A sprite (or a flat colour when there is none) filling its rectangle.
//  - Simple: the whole sprite stretched over the rectangle (or fitted inside it, keeping the
//    sprite's proportions, with preserveAspect).
//  - Sliced: nine-slice drawing with the sprite's borders kept at their size; borders shrink
//    proportionally when the rectangle is smaller than them.
//  - Filled: only the fillAmount (0..1) part of the picture, growing from fillOrigin:
//    Horizontal (origin 0 = left, 1 = right), Vertical (0 = bottom, 1 = top) or Radial360
//    (0 = bottom, 1 = right, 2 = top, 3 = left; clockwise by default), the sweep measured
//    across the rectangle so that a quarter covers one corner quadrant.
#include <vector>

#include "platform/scene2d/Sprite.h"
#include "platform/ui/Graphic.h"

namespace platform {

enum class ImageType : uint8_t { Simple, Sliced, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

// Triangles in an element's local space (canvas units, y up) with texture coordinates.
struct UIMesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Sum of the triangles' areas (for checks of fill geometry).
  float Area() const;
};

class Image : public ComponentT<Image, Graphic> {
 public:
  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;  // sliced: draw the middle part
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  float pixelsPerUnitMultiplier = 1;  // sliced: scales the borders

  // Size of the sprite in canvas units (its pixels at the canvas's reference pixels per unit).
  Vec2 NativeSize() const;
  void SetNativeSize();
  Vec2 PreferredSize() const override;

  // Builds the drawn triangles for a rectangle given in local space (pivot at the origin).
  void BuildMesh(const Rect& local, Vec2 pivot, UIMesh& out) const;

  void Draw(Renderer& r, Canvas& canvas, float groupAlpha) override;

 private:
  float ReferencePixelsPerUnit() const;
  UIMesh mMesh;  // reused between frames
};

}  // namespace platform

#pragma once
// Base of everything a canvas draws (Image, Text). A graphic fills its RectTransform; its
// colour is multiplied by the tint (set by button colour transitions) and by the alpha of
// the CanvasGroups above it. A graphic with raycastTarget set takes pointer presses over its
// rectangle, so it hides whatever lies below it, in the UI and in the scene.
#include <span>

#include "platform/Object.h"
#include "platform/Renderer.h"
#include "platform/scene2d/SpriteRenderer.h"

namespace platform {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  SpriteMaterial material;  // Plain, Silhouette (flat colour over the picture's alpha) or Additive
  Color tint = Color::White();  // multiplies color; driven by Selectable transitions

  RectTransform* rectTransform() const;
  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

  // Vertex colour for the current material, tint and the alpha of the groups above.
  Color FinalColor(float groupAlpha) const;

  // Draws the graphic; called by its canvas in hierarchy order.
  virtual void Draw(Renderer& r, Canvas& canvas, float groupAlpha) = 0;
  // True when the screen point hits the graphic (by default: inside its rectangle).
  virtual bool RaycastHit(Vec2 screen) const;
  // The same for a point in the canvas's world coordinates, layout assumed up to date.
  virtual bool RaycastHitWorld(Vec2 world) const;
  // Natural size in canvas units for layout (x or y < 0 when the graphic has none).
  virtual Vec2 PreferredSize() const { return {-1, -1}; }

  void Awake() override;

 protected:
  // Draws triangles given in the element's local space (canvas units, y up).
  void DrawLocalMesh(Renderer& r, Canvas& canvas, TextureId tex, std::span<const Vertex> local,
                     std::span<const int> indices, Material mat) const;
};

}  // namespace platform

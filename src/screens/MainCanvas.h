#pragma once
// Access to the main UI canvas's size, for converting between screen and canvas coordinates
// (the tutorial focus and the scene shifter use it).
#include "platform/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace korvix::ui {

class MainCanvas : public platform::ComponentT<MainCanvas> {
 public:
  static MainCanvas* Instance();

  // Reference resolution of the canvas, in canvas units.
  float Width() const;
  float Height() const;
  // Current size of the canvas rectangle.
  float RectWidth() const;
  float RectHeight() const;
  platform::RectTransform* MainRect() const { return rectTr.Get(); }
  platform::Vec2 GetCurRectSize() const { return {RectWidth(), RectHeight()}; }

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Handle<platform::RectTransform> rectTr;
  platform::Handle<platform::Canvas> curScaler;
};

}  // namespace korvix::ui

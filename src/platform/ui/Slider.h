#pragma once
// A value between minValue and maxValue shown by a fill rectangle and an optional handle.
// The fill's anchors are set to cover the value's part of its parent (the fill area), the
// handle's anchors sit at the value. A finger pressed on the slider (when interactable) sets
// the value at once and drags it; onValueChanged is raised whenever the value changes,
// except through SetValueWithoutNotify.
#include "platform/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public ComponentT<Slider, Selectable>,
               public IDragHandler,
               public IInitializePotentialDragHandler {
 public:
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float value() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

  void OnEnable() override;
  void RemapReferences(const CloneMap& m) override;

  // Places the fill and the handle for the current value.
  void UpdateVisuals();

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(const PointerEventData& e);
  bool Horizontal() const { return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft; }
  bool Reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }
  float mValue = 0;
};

}  // namespace platform

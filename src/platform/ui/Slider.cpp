/*
 * Keeps a number within limits and shows it through the anchors of a fill and a handle. Presses
 * and drags run the other way: the pointer becomes a fraction of the area, then a value, which Set
 * stores, draws and announces.
 */
#include "platform/ui/Slider.h"

#include <cmath>

namespace platform {

float Slider::ClampValue(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // Infinities land here too, so even positive infinity gives the lower limit.
  if (!std::isfinite(v)) v = lo;  // a value that is not a number is no value at all
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

// Clamped again on reading, as the limits may have changed since the value was stored.
float Slider::value() const { return ClampValue(mValue); }

void Slider::Set(float v, bool notify) {
  float nv = ClampValue(v);
  bool changed = nv != mValue;
  mValue = nv;
  // Drawn before listeners run, and also when the value is unchanged.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(nv);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  float range = maxValue - minValue;
  if (std::fabs(range) < 1e-12f) return 0;
  // Also works with swapped limits: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
  return Clamp01((value() - minValue) / range);
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, Clamp01(n))); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = Horizontal() ? 0 : 1;
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 amin{0, 0}, amax{1, 1};
    float* lo = axis == 0 ? &amin.x : &amin.y;
    float* hi = axis == 0 ? &amax.x : &amax.y;
    // At 0.3 a reversed fill spans 0.7 to 1, a normal one 0 to 0.3.
    if (Reversed())
      *lo = 1 - n;
    else
      *hi = n;
    fill->SetAnchors(amin, amax);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vec2 amin{0, 0}, amax{1, 1};
    float at = Reversed() ? 1 - n : n;
    if (axis == 0)
      amin.x = amax.x = at;
    else
      amin.y = amax.y = at;
    handle->SetAnchors(amin, amax);
  }
}

void Slider::SetFromPointer(const PointerEventData& e) {
  // The value follows the finger across the area the fill (or the handle) moves in.
  RectTransform* area = nullptr;
  // The parent is measured because the fill's own rectangle changes with the value.
  if (RectTransform* f = fillRect.Get()) area = f->ParentRect();
  if (!area)
    if (RectTransform* h = handleRect.Get()) area = h->ParentRect();
  if (!area) area = gameObject()->GetComponent<RectTransform>();
  if (!area) return;
  Vec2 local;
  if (!area->ScreenPointToLocalPoint(e.position, local)) return;
  Rect r = area->rect();
  float size = Horizontal() ? r.w : r.h;
  if (std::fabs(size) < 1e-6f) return;
  // With r.x -100 and width 200, a local x of 50 gives 0.75, or 0.25 when reversed.
  float n = Horizontal() ? (local.x - r.x) / r.w : (local.y - r.y) / r.h;
  n = Clamp01(n);
  if (Reversed()) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // The base handler does not report whether it accepted the press, so the conditions are tested
  // again.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetFromPointer(e);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings the stored value within the limits without notifying listeners.
  mValue = ClampValue(mValue);
  UpdateVisuals();
}

void Slider::RemapReferences(const CloneMap& m) {
  Selectable::RemapReferences(m);
  m.Remap(fillRect);
  m.Remap(handleRect);
}

}  // namespace platform

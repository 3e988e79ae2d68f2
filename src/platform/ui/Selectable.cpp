#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"

namespace platform {

bool Selectable::IsInteractable() const {
  return interactable && gameObject() && CanvasGroup::InteractableAt(gameObject());
}

SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  return mPressed ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic && gameObject())
    if (auto* g = gameObject()->GetComponent<Graphic>()) targetGraphic = MakeHandle(g);
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  EndPress();
  ApplyState();
}

void Selectable::LateUpdate() {
  if (mPressed && !IsInteractable()) EndPress();
  ApplyState();
}

void Selectable::ApplyState() {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != SelectableTransition::ColorTint) return;
  Color c = colors.normalColor;
  switch (CurrentState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  g->tint = {Clamp01(c.r * m), Clamp01(c.g * m), Clamp01(c.b * m), Clamp01(c.a * m)};
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable() || mPressed) return;
  mPressed = true;
  mScaleBeforePress = gameObject()->LocalScale();
  if (pressedScale != 1) gameObject()->SetLocalScale(mScaleBeforePress * pressedScale);
  ApplyState();
}

void Selectable::OnPointerUp(PointerEventData&) {
  EndPress();
  ApplyState();
}

void Selectable::EndPress() {
  if (!mPressed) return;
  mPressed = false;
  if (pressedScale != 1 && gameObject()) gameObject()->SetLocalScale(mScaleBeforePress);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace platform

/*
 * Turns pointer events, locks and the enabled state into a control's tint and scale. Events set
 * the pressed and hovered flags, CurrentState ranks them, and ApplyState writes the matching
 * colour to the target graphic. Press and hover each save the scale they replace, so a press has
 * to be undone before the hover inside it.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/ui/CanvasGroup.h"

namespace platform {

bool Selectable::IsInteractable() const {
  return interactable && mLocks.names.empty() && gameObject() && CanvasGroup::InteractableAt(gameObject());
}

void Selectable::SetLock(const std::string& by, bool locked) {
  auto& names = mLocks.names;
  auto it = std::find(names.begin(), names.end(), by);
  if (locked && it == names.end()) names.push_back(by);
  // Unlocking with a name that holds no lock changes nothing, and other names keep the control
  // locked.
  if (!locked && it != names.end()) names.erase(it);
  ApplyState();
}

bool Selectable::IsLockedBy(const std::string& by) const {
  return std::find(mLocks.names.begin(), mLocks.names.end(), by) != mLocks.names.end();
}

SelectionState Selectable::CurrentState() const {
  // Disabled wins over pressed, and pressed over hovered.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (mPressed) return SelectionState::Pressed;
  return mHovered ? SelectionState::Highlighted : SelectionState::Normal;
}

void Selectable::Awake() {
  // A copy of a hovered control starts unhovered, at the size it had before the hover.
  if (mHoverApplied && gameObject() && gameObject()->LocalScale() == mHoverScaleSet)
    gameObject()->SetLocalScale(mScaleBeforeHover);
  mHovered = mHoverApplied = false;
  if (!targetGraphic && gameObject())
    if (auto* g = gameObject()->GetComponent<Graphic>()) targetGraphic = MakeHandle(g);
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  // The press ends first: it restores the hovered scale, which SyncHoverScale must find unchanged
  // before it goes back to the size before the hover.
  EndPress();
  mHovered = false;
  SyncHoverScale();
  ApplyState();
}

void Selectable::LateUpdate() {
  // Interactability can change without any pointer event, for example through the public flag or a
  // CanvasGroup, so it is checked again each frame.
  if (mPressed && !IsInteractable()) EndPress();
  SyncHoverScale();
  ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  mHovered = true;
  SyncHoverScale();
  ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  mHovered = false;
  SyncHoverScale();
  ApplyState();
}

void Selectable::SyncHoverScale() {
  GameObject* go = gameObject();
  const bool want = go && mHovered && hoverScale != 1 && IsActiveAndEnabled() && IsInteractable();
  // Acts only on a change, so repeated calls do not multiply the scale again.
  if (want == mHoverApplied || !go) return;
  if (want) {
    mScaleBeforeHover = go->LocalScale();
    mHoverScaleSet = mScaleBeforeHover * hoverScale;
    go->SetLocalScale(mHoverScaleSet);
    mHoverApplied = true;
  } else {
    mHoverApplied = false;
    if (go->LocalScale() == mHoverScaleSet) go->SetLocalScale(mScaleBeforeHover);
  }
}

void Selectable::ApplyState() {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != SelectableTransition::ColorTint) return;
  Color c = colors.normalColor;
  switch (CurrentState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // Clamped per channel: 0.784 with a multiplier of 2 gives 1.568 and is stored as 1.
  g->tint = {Clamp01(c.r * m), Clamp01(c.g * m), Clamp01(c.b * m), Clamp01(c.a * m)};
}

void Selectable::OnPointerDown(PointerEventData&) {
  // A second press is ignored, or the shrunken scale would be saved as the original: 0.95 would
  // shrink to 0.9025 and never return to 1.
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
  // A pointer-up without an accepted press must not write an old scale.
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

#include "screens/ToggleBtn.h"

namespace korvix::ui {

void ToggleBtn::Awake() {
  wire();
  refresh();
}

// Again at the first frame: a switch made on an active object wakes before its faces are set.
void ToggleBtn::Start() { wire(); }

void ToggleBtn::wire() {
  if (auto* b = OnBtn.Get()) b->onClick.Add(this, [this] { onClick(false); });
  if (auto* b = OffBtn.Get()) b->onClick.Add(this, [this] { onClick(true); });
}

void ToggleBtn::OnDestroy() {
  if (auto* b = OnBtn.Get()) b->onClick.Remove(this);
  if (auto* b = OffBtn.Get()) b->onClick.Remove(this);
}

void ToggleBtn::RemapReferences(const platform::CloneMap& m) {
  m.Remap(OnBtn);
  m.Remap(OffBtn);
}

void ToggleBtn::SetValue(bool val) {
  IsOn = val;
  refresh();
}

void ToggleBtn::Deactivate(bool deactivate) {
  if (auto* b = OnBtn.Get()) b->interactable = deactivate;
  if (auto* b = OffBtn.Get()) b->interactable = !deactivate;
}

void ToggleBtn::refresh() {
  Deactivate(IsOn);
  if (auto* b = OnBtn.Get()) b->gameObject()->SetActive(IsOn);
  if (auto* b = OffBtn.Get()) b->gameObject()->SetActive(!IsOn);
}

void ToggleBtn::onClick(bool newValue) {
  // A face that is not shown cannot have been meant (a press that arrives after a refresh).
  if (IsOn == newValue) return;
  IsOn = newValue;
  refresh();
  OnValueChangedEvent.Invoke(IsOn);
}

}  // namespace korvix::ui

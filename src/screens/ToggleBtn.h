#pragma once
// An on/off switch made of two buttons: OnBtn is the face shown while the switch is on, OffBtn
// the face shown while it is off. Only the face shown is interactable, so a press always hits
// the face the player sees. A press on OnBtn turns the switch off, a press on OffBtn turns it
// on; both raise OnValueChangedEvent with the new value. SetValue (how a screen loads the
// stored setting) changes the faces and raises nothing.
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/ui/Selectable.h"

namespace korvix::ui {

class ToggleBtn : public platform::ComponentT<ToggleBtn> {
 public:
  platform::Event<bool> OnValueChangedEvent;
  bool IsOn = false;  // writing it directly does not refresh the faces
  bool mIsDeactivated = false;
  platform::Handle<platform::Button> OnBtn, OffBtn;

  // IsOn = val and the faces follow; no event.
  void SetValue(bool val);
  // OnBtn reacts when `deactivate` is true, OffBtn when it is false.
  void Deactivate(bool deactivate);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void wire();
  void refresh();
  void onClick(bool newValue);
};

}  // namespace korvix::ui

#pragma once
// Base of the controls that react to presses (Button, Slider). A control is interactable
// when its own flag is set and no CanvasGroup above it turns interaction off. While pressed
// it tints its target graphic with the pressed colour and shrinks to pressedScale; a control
// that is not interactable shows the disabled colour.
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/scene2d/PointerEvents.h"
#include "platform/ui/Graphic.h"

namespace platform {

struct ColorBlock {
  Color normalColor = Color::White();
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
};

enum class SelectableTransition : uint8_t { None, ColorTint };
enum class SelectionState : uint8_t { Normal, Pressed, Disabled };

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Handle<Graphic> targetGraphic;  // defaults to the graphic on the same object
  float pressedScale = 1;         // uniform scale of the object while pressed (1 = none)

  // Own flag and every CanvasGroup above.
  bool IsInteractable() const;
  bool IsPressed() const { return mPressed; }
  SelectionState CurrentState() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void RemapReferences(const CloneMap& m) override { m.Remap(targetGraphic); }

 protected:
  void ApplyState();
  void EndPress();

 private:
  bool mPressed = false;
  Vec2 mScaleBeforePress{1, 1};
};

class Button : public ComponentT<Button, Selectable>, public IPointerClickHandler {
 public:
  Button() { pressedScale = 0.95f; }
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks the button as a finger would (nothing happens when it is not interactable).
  void Press();
};

}  // namespace platform

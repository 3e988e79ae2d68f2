#pragma once
// Base of the controls that react to presses (Button, Slider). A control is interactable
// when its own flag is set and no CanvasGroup above it turns interaction off. While pressed
// it tints its target graphic with the pressed colour and shrinks to pressedScale; a control
// that is not interactable shows the disabled colour. Under a resting mouse pointer an
// interactable control shows the highlighted colour and grows to hoverScale (a scale some
// animation set meanwhile is left alone when the hover ends).
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/scene2d/PointerEvents.h"
#include "platform/ui/Graphic.h"

namespace platform {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor = Color::White();
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
};

enum class SelectableTransition : uint8_t { None, ColorTint };
enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable = true;
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Handle<Graphic> targetGraphic;  // defaults to the graphic on the same object
  float pressedScale = 1;         // uniform scale of the object while pressed (1 = none)
  float hoverScale = 1;           // uniform scale while the mouse pointer hovers it (1 = none)

  // Own flag, no lock, and every CanvasGroup above.
  bool IsInteractable() const;

  // Locks that others than the control's owner put on it (a button that needs the network is
  // locked while the network is missing), apart from the owner's own `interactable` flag, so
  // that neither undoes the other. Locking twice by the same name counts once; a copy of the
  // control starts with no locks.
  void SetLock(const std::string& by, bool locked);
  bool IsLockedBy(const std::string& by) const;
  bool IsLocked() const { return !mLocks.names.empty(); }
  bool IsPressed() const { return mPressed; }
  bool IsHovered() const { return mHovered; }
  SelectionState CurrentState() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void RemapReferences(const CloneMap& m) override { m.Remap(targetGraphic); }

 protected:
  void ApplyState();
  void EndPress();
  // Grows or shrinks the object for the hover: grown exactly while hovered and interactable.
  void SyncHoverScale();

 private:
  bool mPressed = false;
  Vec2 mScaleBeforePress{1, 1};
  bool mHovered = false;
  bool mHoverApplied = false;
  Vec2 mScaleBeforeHover{1, 1};
  Vec2 mHoverScaleSet{1, 1};
  struct Locks {
    std::vector<std::string> names;
    Locks() = default;
    Locks(const Locks&) {}
    Locks& operator=(const Locks&) { return *this; }
  } mLocks;
};

class Button : public ComponentT<Button, Selectable>, public IPointerClickHandler {
 public:
  Button() {
    pressedScale = 0.95f;
    hoverScale = 1.06f;
  }
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks the button as a finger would (nothing happens when it is not interactable).
  void Press();
};

}  // namespace platform

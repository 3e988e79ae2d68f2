#pragma once
// Small motions that layouts attach to their elements: a press bounce for buttons, a text with a
// fading glow copy, and two spinners.
#include <string>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/scene2d/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix {

// Shrinks the button while a finger holds it and bounces it back when the finger lifts; grows it
// a little while a mouse pointer rests on it (it then owns the button's size: the button's own
// press and hover scales are off).
class ButtonAnim : public platform::ComponentT<ButtonAnim>,
                   public platform::IPointerDownHandler,
                   public platform::IPointerUpHandler,
                   public platform::IPointerEnterHandler,
                   public platform::IPointerExitHandler {
 public:
  float pointerDownSizeScale = 0.9f;
  float hoverSizeScale = 1.06f;
  platform::Handle<platform::GameObject> targetTransform;  // default: its own object
  platform::Handle<platform::Button> targetBtn;            // default: the button on its object

  void OnPointerDown(platform::PointerEventData&) override;
  void OnPointerUp(platform::PointerEventData&) override;
  void OnPointerEnter(platform::PointerEventData&) override { mHover = true; }
  void OnPointerExit(platform::PointerEventData&) override { mHover = false; }
  bool IsDown() const { return mDown; }
  bool IsGrown() const { return mGrown; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(targetTransform);
    m.Remap(targetBtn);
  }

 private:
  platform::GameObject* target() const;
  bool interactable() const;
  void scaleTo(float to, float seconds);
  platform::Sequence seq;
  bool mDown = false;
  bool mHover = false;  // a mouse pointer rests on it
  bool mGrown = false;  // at (or on its way to) the hover size
};

// A text with an optional glow copy that flashes and fades.
class GlowText : public platform::ComponentT<GlowText> {
 public:
  platform::Handle<platform::Text> mainText;
  platform::Handle<platform::Text> glowText;  // optional

  void SetText(const std::string& text);
  void SetColor(platform::Color c);
  // The glow copy appears at full opacity and fades out over dur seconds, then hides.
  void GlowAnim(float dur);

  void OnDisable() override { seq.Kill(); }
  void OnDestroy() override { seq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(mainText);
    m.Remap(glowText);
  }

 private:
  platform::Sequence seq;
};

// Turns its object about the y axis by 100 degrees a second. The game is flat, so the turn is
// shown as the width following the cosine of the angle (a coin spinning on its edge); x and z
// angles are applied as the flat rotation.
class Rotate : public platform::ComponentT<Rotate> {
 public:
  platform::Vec3 angle;  // Euler angles, degrees
  static constexpr float kDegreesPerSecond = 100;

  void Start() override;
  void Update() override;

 private:
  void apply();
  platform::Vec2 mBaseScale{1, 1};
};

// Spins its object a full turn about z every 5 s while it is enabled.
class RotatedElement : public platform::ComponentT<RotatedElement> {
 public:
  static constexpr float kTurnSeconds = 5;
  void OnEnable() override;
  void OnDisable() override { seq.Kill(); }
  void OnDestroy() override { seq.Kill(); }

 private:
  platform::Tween seq;
};

}  // namespace korvix

#pragma once
// The small pieces a lesson puts on screen, each hiding itself after its hide animation and
// reporting the end of its show and hide through an optional callback:
//  - TutorFocusControl: the spotlight, a darkening over the whole canvas with a soft round
//    window (drawn with the renderer's spotlight overlay);
//  - TutorArrow: an arrow that pops in, then bobs along its own axis;
//  - TutorInfoText: the explanation bubble (the text shrinks until it fits the bubble);
//  - TutorContinueBtn: the button that ends a lesson that only explains.
// Coordinates are those of the lesson layer: canvas units from the canvas centre.
#include <functional>

#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/Graphic.h"

namespace platform {
class Button;
class RectTransform;
class Text;
}  // namespace platform

namespace korvix {

// The spotlight. Position is normalised (-1..1 from the canvas centre on each axis), Aspect is
// the canvas's height / width, Radius is in units of kRadiusUnit half-widths of the canvas
// (so the window stays round at every aspect: the lessons ask for 3.5 to 14, open it at 20 and
// clear it at 30), SmoothStep is the soft edge as a share of the radius.
class TutorFocusControl : public platform::ComponentT<TutorFocusControl, platform::Graphic> {
 public:
  static constexpr float kRadiusUnit = 0.04f;
  static constexpr float kTweenSeconds = 0.3f;

  float defRadius = 3.5f;
  platform::Color overlay{0.02f, 0.02f, 0.06f, 0.78f};

  platform::Vec2 Position() const { return mPosition; }
  float Radius() const { return mRadius; }
  float Aspect() const { return mAspect; }
  float SmoothStep() const { return mSmoothStep; }
  void SetPosition(platform::Vec2 p) { mPosition = p; }
  void SetRadius(float r) { mRadius = r; }
  void SetAspect(float a) { mAspect = a; }
  void SetSmoothStep(float s) { mSmoothStep = s; }
  platform::Vec2 TargetPosition() const { return mNewPos; }
  float TargetRadius() const { return mNewRadius; }
  bool Tweening() const { return mSeq.IsActive(); }

  // Position and radius together in 0.3 s, then `complete`.
  void TweenFocus(platform::Vec2 pos, float rad, std::function<void()> complete);
  // The radius alone in 0.3 s, then `complete`.
  void TweenRadius(float rad, std::function<void()> complete);

  // The window as drawn: centre and radius in screen pixels (y up); radius 0 when the canvas
  // has no size.
  platform::Vec2 WindowCentrePixels() const;
  float WindowRadiusPixels() const;

  void Draw(platform::Renderer& r, platform::Canvas& canvas, float groupAlpha) override;
  void Awake() override;
  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }

 private:
  platform::Rect canvasPixels() const;
  platform::Vec2 mPosition{}, mNewPos{};
  float mRadius = 3.5f, mNewRadius = 4.5f;
  float mAspect = 0.75f;
  float mSmoothStep = 0.45f;
  platform::Sequence mSeq;
};

// Pops in at a point, then bobs its image along its own axis without end.
class TutorArrow : public platform::ComponentT<TutorArrow> {
 public:
  static constexpr float kShowSeconds = 0.3f, kHideSeconds = 0.2f, kBobSeconds = 0.5f;
  static constexpr float kBobFrom = -60.f;

  platform::Handle<platform::RectTransform> imgRt;  // the arrow's picture, pointing down

  // At anchoredPos + shiftPos, mirrored and turned by `scale` and `rotation` (degrees).
  void ShowArrow(platform::Vec2 anchoredPos, platform::Vec2 shiftPos, platform::Vec2 scale, float rotation,
                 std::function<void()> complete);
  void HideArrow(std::function<void()> complete);
  bool Bobbing() const { return mIdleSeq.IsActive(); }
  bool Animating() const { return mSeq.IsActive(); }

  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(imgRt); }

 private:
  void bob();
  platform::Sequence mSeq, mIdleSeq;
};

// The explanation bubble: pops in with its text at a point, kept whole inside the canvas.
class TutorInfoText : public platform::ComponentT<TutorInfoText> {
 public:
  static constexpr float kShowSeconds = 0.3f, kHideSeconds = 0.2f;
  static constexpr float kMargin = 12.f;  // from the canvas edge

  platform::Handle<platform::Text> mInfoText;

  void Show(const std::string& text, platform::Vec2 localPos, platform::Vec2 shiftPos, std::function<void()> complete);
  void Hide(std::function<void()> complete);
  bool Animating() const { return mSeq.IsActive(); }

  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(mInfoText); }

 private:
  platform::Sequence mSeq;
};

class TutorContinueBtn : public platform::ComponentT<TutorContinueBtn> {
 public:
  static constexpr float kShowSeconds = 0.3f, kHideSeconds = 0.2f;

  platform::Handle<platform::Button> mBtn;

  platform::Event<>* OnClick();
  void Show(std::function<void()> complete);
  void Hide(std::function<void()> complete);
  bool Animating() const { return mSeq.IsActive(); }

  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(mBtn); }

 private:
  platform::Sequence mSeq;
};

// Keeps a rectangle of `size` (pivot in the middle) centred at `pos` wholly inside a canvas of
// `canvasSize` whose origin is its centre, `margin` from each edge where it fits.
platform::Vec2 KeepInside(platform::Vec2 pos, platform::Vec2 size, platform::Vec2 canvasSize, float margin);

}  // namespace korvix

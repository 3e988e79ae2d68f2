/*
 * Animates the lesson widgets in and out and turns the spotlight's normalised window into pixels
 * for drawing. A show call activates the object and scales it up from nothing; a hide call scales
 * it to zero and deactivates it when the tween completes. Every widget keeps its running animation
 * in a sequence member and kills it before starting another, so a hide can cut a show short. The
 * spotlight works differently: its tweens only change position and radius, and Draw reads them.
 */
#include "tutorial/TutorWidgets.h"

#include <algorithm>
#include <cmath>

#include "util/Access.h"
#include "platform/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix {

using platform::Ease;
using platform::Vec2;

namespace {

// Runs an optional completion.
void Done(const std::function<void()>& f) {
  // Calling an empty std::function throws, and lessons pass nullptr when they don't wait for the
  // end.
  if (f) f();
}

// Grows the widget's object from nothing to `scale` (OutBack, or no overshoot with reduced
// motion) as a new sequence kept in `seq`;
// then `complete`.
template <class W>
void PopIn(W* w, platform::Sequence& seq, Vec2 scale, float seconds, std::function<void()> complete) {
  // `seq` is simply overwritten, so the caller must have killed the old sequence and activated the
  // object first. The scale is zeroed before the tween exists, so the widget never starts at full
  // size.
  auto* o = w->gameObject();
  o->SetLocalScale({0, 0});
  auto& tw = w->app().tweens();
  seq = tw.CreateSequence();
  seq.Append(tw.Scale(o, scale, seconds).SetEase(Access::PopEase())).SetLink(w).OnComplete([complete] { Done(complete); });
}

// Shrinks the widget's object away from its scale now (InSine) as a new sequence kept in
// `seq`; then `complete`, and the object hides.
template <class W>
void ShrinkAway(W* w, platform::Sequence& seq, float seconds, std::function<void()> complete) {
  // Starts from the scale of the moment: a widget hidden halfway through its pop-in shrinks from
  // there without a jump.
  auto* o = w->gameObject();
  auto& tw = w->app().tweens();
  auto self = platform::MakeHandle(w);
  seq = tw.CreateSequence();
  seq.Append(tw.Scale(o, 0.f, seconds).SetEase(Ease::InSine)).SetLink(w).OnComplete([self, complete] {
    // The callback runs while the object is still active. It may also destroy the widget, which is
    // why the handle is tested only afterwards.
    Done(complete);
    if (self) self->gameObject()->SetActive(false);
  });
}

}  // namespace

Vec2 KeepInside(Vec2 pos, Vec2 size, Vec2 canvasSize, float margin) {
  auto axis = [margin](float p, float s, float c) {
    // Farthest the centre may sit from the middle. Canvas 1024, size 400, margin 12: room is 512 -
    // 200 - 12 = 300, so a centre at 450 moves to 300. With size 1010 the room is -5, and
    // std::clamp must not be given a low bound above its high one.
    const float room = c * 0.5f - s * 0.5f - margin;
    if (room <= 0) return 0.f;  // wider than the canvas: centred
    return std::clamp(p, -room, room);
  };
  return {axis(pos.x, size.x, canvasSize.x), axis(pos.y, size.y, canvasSize.y)};
}

// --- TutorFocusControl ----------------------------------------------------------------------

void TutorFocusControl::Awake() {
  Graphic::Awake();
  // The spotlight only draws: taps are stopped (or let through) by the lesson's fader.
  raycastTarget = false;
  mRadius = defRadius;
  mPosition = {0, 0};
}

void TutorFocusControl::TweenFocus(Vec2 pos, float rad, std::function<void()> complete) {
  // Position and radius start from their present values, so set them beforehand to choose where
  // the move begins. The targets are stored at once, ahead of the moving values.
  mSeq.Kill();
  mNewRadius = rad;
  mNewPos = pos;
  auto& tw = app().tweens();
  auto self = platform::MakeHandle(this);
  auto getPos = [self] { return self ? self->mPosition : Vec2{}; };
  auto setPos = [self](Vec2 v) {
    if (self) self->mPosition = v;
  };
  auto getRad = [self] { return self ? self->mRadius : 0.f; };
  auto setRad = [self](float v) {
    if (self) self->mRadius = v;
  };
  mSeq = tw.CreateSequence();
  // Join runs the radius beside the position, so the whole takes kTweenSeconds, not twice that.
  mSeq.Append(tw.To<Vec2>(getPos, setPos, pos, kTweenSeconds).SetEase(Ease::Linear))
      .Join(tw.To<float>(getRad, setRad, rad, kTweenSeconds).SetEase(Ease::Linear))
      .SetLink(this)
      .OnComplete([complete] { Done(complete); });
}

void TutorFocusControl::TweenRadius(float rad, std::function<void()> complete) {
  // This also stops a TweenFocus under way: the window stays where it had got to and only its
  // radius goes on changing.
  mSeq.Kill();
  mNewRadius = rad;
  auto& tw = app().tweens();
  auto self = platform::MakeHandle(this);
  auto getRad = [self] { return self ? self->mRadius : 0.f; };
  auto setRad = [self](float v) {
    if (self) self->mRadius = v;
  };
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.To<float>(getRad, setRad, rad, kTweenSeconds).SetEase(Ease::Linear))
      .SetLink(this)
      .OnComplete([complete] { Done(complete); });
}

platform::Rect TutorFocusControl::canvasPixels() const {
  auto* rt = rectTransform();
  return rt ? rt->ScreenRect() : platform::Rect{};
}

Vec2 TutorFocusControl::WindowCentrePixels() const {
  const platform::Rect px = canvasPixels();
  const Vec2 c = px.Center();
  // The position counts in half-sizes from the centre: on a 1024 x 768 canvas at the origin, (0.5,
  // -0.5) gives 512 + 256 = 768 and 384 - 192 = 192.
  return {c.x + mPosition.x * px.w * 0.5f, c.y + mPosition.y * px.h * 0.5f};
}

float TutorFocusControl::WindowRadiusPixels() const {
  const platform::Rect px = canvasPixels();
  // Written as "not greater" so that a NaN size is turned away as well as zero.
  if (!(px.w > 0) || !(px.h > 0)) return 0;
  // The radius counts in half-widths; the aspect turns the height back into widths, so the
  // window is round whatever the canvas's shape.
  const float aspect = std::isfinite(mAspect) && mAspect > 0 ? mAspect : px.h / px.w;
  const float r = std::isfinite(mRadius) ? std::max(0.f, mRadius) : 0.f;
  // On 1024 x 768 with aspect 0.75, radius 3.5 gives 3.5 * 0.04 * 384 / 0.75, about 72 pixels.
  return r * kRadiusUnit * (px.h * 0.5f) / aspect;
}

void TutorFocusControl::Draw(platform::Renderer& r, platform::Canvas&, float groupAlpha) {
  const platform::Rect px = canvasPixels();
  if (!(px.w > 0) || !(px.h > 0)) return;
  const float radius = WindowRadiusPixels();
  // With a radius of 72 and a share of 0.45 the soft edge is about 32 wide and the clear part
  // about 56, so the fade runs from 56 to 88.
  const float soft = radius * std::clamp(std::isfinite(mSmoothStep) ? mSmoothStep : 0.f, 0.f, 4.f);
  // The overlay's hole: the solid part shrinks by half the soft edge, so the soft edge sits
  // across the window's nominal rim.
  const float inner = std::max(0.f, radius - soft * 0.5f);
  platform::Color c = overlay;
  // Only the alpha follows the graphic's and group's fading; the tint stays that of `overlay`.
  c.a *= FinalColor(groupAlpha).a;
  const Vec2 centre = WindowCentrePixels();
  r.DrawSpotlight({px.x, r.ToDrawY(px.yMax()), px.w, px.h}, {centre.x, r.ToDrawY(centre.y)}, inner, soft, c);
}

// --- TutorArrow -------------------------------------------------------------------------------

void TutorArrow::ShowArrow(Vec2 anchoredPos, Vec2 shiftPos, Vec2 scale, float rotation,
                           std::function<void()> complete) {
  // An old bob would go on moving the picture during the new pop-in, so both sequences go.
  mSeq.Kill();
  mIdleSeq.Kill();
  auto* o = gameObject();
  o->SetActive(true);
  if (auto* rt = o->GetComponent<platform::RectTransform>()) rt->SetAnchoredPosition(anchoredPos + shiftPos);
  o->SetLocalScale({0, 0});
  o->SetLocalRotation(rotation);
  // The picture waits at the bob's starting point, so bob() takes over without a jump.
  if (imgRt) imgRt->SetAnchoredPosition({0, kBobFrom});
  auto& tw = app().tweens();
  auto self = platform::MakeHandle(this);
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.Scale(o, scale, kShowSeconds).SetEase(Access::PopEase())).SetLink(this).OnComplete([self, complete] {
    Done(complete);
    // Bobbing starts only after the pop-in and its callback, and only if the arrow outlived that
    // callback.
    if (self) self->bob();
  });
}

void TutorArrow::bob() {
  mIdleSeq.Kill();
  if (!imgRt) return;
  auto* img = imgRt.Get();
  img->SetAnchoredPosition({0, kBobFrom});
  auto h = imgRt;
  auto& tw = app().tweens();
  mIdleSeq = tw.CreateSequence();
  // Yoyo without end: half a second from -60 to 0, half a second back. Reduced motion is asked on
  // every step, so switching it takes effect while the arrow bobs.
  mIdleSeq
      .Append(tw.To<float>([h] { return h ? h->anchoredPosition().y : 0.f; },
                           [h](float y) {
                             // With reduced motion the arrow rests at its start.
                             if (h) h->SetAnchoredY(Access::ReducedMotion() ? kBobFrom : y);
                           },
                           0.f, kBobSeconds)
                  .SetEase(Ease::InCubic))
      .SetLoops(-1, platform::LoopType::Yoyo)
      .SetLink(img);
}

void TutorArrow::HideArrow(std::function<void()> complete) {
  mSeq.Kill();
  mIdleSeq.Kill();
  ShrinkAway(this, mSeq, kHideSeconds, std::move(complete));
}

void TutorArrow::OnDisable() {
  // The bob has no end of its own, so disabling the arrow has to stop it.
  mSeq.Kill();
  mIdleSeq.Kill();
}

void TutorArrow::OnDestroy() {
  mSeq.Kill();
  mIdleSeq.Kill();
}

// --- TutorInfoText ----------------------------------------------------------------------------

void TutorInfoText::Show(const std::string& text, Vec2 localPos, Vec2 shiftPos, std::function<void()> complete) {
  mSeq.Kill();
  auto* o = gameObject();
  o->SetActive(true);
  if (mInfoText) mInfoText->SetText(text);
  if (auto* rt = o->GetComponent<platform::RectTransform>()) {
    Vec2 canvasSize{0, 0};
    // Without a parent the size stays zero, and KeepInside then centres the bubble.
    if (auto* parent = rt->ParentRect()) canvasSize = parent->Size();
    rt->SetAnchoredPosition(KeepInside(localPos + shiftPos, rt->Size(), canvasSize, kMargin));
  }
  PopIn(this, mSeq, {1, 1}, kShowSeconds, std::move(complete));
}

void TutorInfoText::Hide(std::function<void()> complete) {
  mSeq.Kill();
  ShrinkAway(this, mSeq, kHideSeconds, std::move(complete));
}

// --- TutorContinueBtn -------------------------------------------------------------------------

platform::Event<>* TutorContinueBtn::OnClick() { return mBtn ? &mBtn->onClick : nullptr; }

void TutorContinueBtn::Show(std::function<void()> complete) {
  // The place is not touched here: the lesson positions the button before showing it.
  mSeq.Kill();
  gameObject()->SetActive(true);
  PopIn(this, mSeq, {1, 1}, kShowSeconds, std::move(complete));
}

void TutorContinueBtn::Hide(std::function<void()> complete) {
  // The button stays active until the shrink ends, so the lesson takes its listener off before
  // calling this.
  mSeq.Kill();
  ShrinkAway(this, mSeq, kHideSeconds, std::move(complete));
}

}  // namespace korvix

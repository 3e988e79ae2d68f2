/*
 * Measures a string through the Renderer in pixels and hands sizes back in canvas units, then
 * draws it as one textured quad. Draw picks the size through SizeFor, turns it into a pixel style
 * with StyleAt, asks for a new picture only when string or style differ from the cached ones, and
 * places the quad. The layout queries share StyleAt and the wrapping rule, so that measuring and
 * drawing agree. A fitted size is remembered in mutable members, because const queries reach the
 * search too.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/App.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
// Wrapping width in pixels. A sliver more than the rectangle, so that a text measured at
// exactly the rectangle's width (a fitted label) is not broken by rounding noise.
float WrapPixels(float widthUnits, float px) { return std::max(0.f, widthUnits * px) + 1.f / 64; }
}  // namespace

Renderer* Text::GetRenderer() const {
  if (!gameObject() || !gameObject()->world()) return nullptr;
  return &gameObject()->world()->app().renderer();
}

// Pixels per canvas unit, taken from the root canvas, since a nested canvas is not asked for its
// own factor; 1 outside a canvas.
float Text::PixelScale() const {
  Canvas* c = gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
  if (!c) return 1.f;
  Canvas* root = c->RootCanvas();
  return root ? root->ScaleFactor() : 1.f;
}

// Size and outline are turned into pixels here, while wrapPixels must already be in pixels;
// callers pass 0 for no wrapping. The pixel size is held at 1 or more.
TextStyle Text::StyleAt(float size, float px, float wrapPixels) const {
  TextStyle st;
  st.size = std::max(1.f, size * px);
  // The colour goes into the picture opaque; its alpha is applied per vertex so fades are free.
  st.color = {color.r, color.g, color.b, 1};
  st.bold = bold;
  st.align = alignment;
  st.outlineWidth = std::max(0.f, outlineWidth * px);
  st.outlineColor = outlineColor;
  st.wrapWidth = wrapPixels;
  st.lineSpacing = lineSpacing;
  return st;
}

float Text::sSizeScale = 1.f;

namespace {
const StaticState::Registration kReset{"Text", [] { Text::SetSizeScale(1.f); }};
}

// Zero, negative, infinite and NaN scales all fall back to 1, so the size arithmetic can multiply
// by the scale unchecked.
void Text::SetSizeScale(float scale) { sSizeScale = std::isfinite(scale) && scale > 0 ? scale : 1.f; }

// Only the upper end grows with the scale: 10 to 40 at scale 1.5 searches 10 to 60. Swapped limits
// are put in order, and both ends are floored because the search steps in whole sizes.
float Text::FitSize(Renderer& r, float px, Vec2 rectPx) const {
  float lo = std::max(1.f, std::floor(std::min(minSize, maxSize)));
  float hi = std::max(lo, std::floor(std::max(minSize, maxSize) * sSizeScale));
  return FitRange(r, px, rectPx, lo, hi, true);
}

// An enlarged plain text has its laid-out size as lower bound, so a 14 at scale 1.5 ends between
// 14 and 21 and stays 14 even if that overflows already.
float Text::SizeFor(Renderer& r, float px, Vec2 rectPx) const {
  if (bestFit) return FitSize(r, px, rectPx);
  if (sSizeScale == 1.f || text.empty()) return fontSize;
  const float grown = fontSize * sSizeScale;
  if (grown <= fontSize) return grown;  // a smaller text always fits where the normal one did
  return FitRange(r, px, rectPx, fontSize, grown, false);
}

float Text::FitRange(Renderer& r, float px, Vec2 rectPx, float lo, float hi, bool whole) const {
  float wrapPx = wrap ? std::max(0.f, rectPx.x) + 1.f / 64 : 0.f;
  TextStyle probe = StyleAt(lo, px, wrapPx);
  // Changing only the colour or the alignment keeps the stored size, as neither is compared.
  if (mFitText == text && mFitRect == rectPx && mFitScale == px && mFitMin == lo && mFitMax == hi &&
      mFitWhole == whole && mFitStyle.bold == probe.bold && mFitStyle.outlineWidth == probe.outlineWidth &&
      mFitStyle.lineSpacing == probe.lineSpacing)
    return mFitResult;
  // Half a pixel of tolerance keeps rounding in the measurement from rejecting a size that fits
  // exactly.
  auto fits = [&](float size) {
    Vec2 m = r.MeasureText(text, StyleAt(size, px, wrapPx));
    return m.x <= rectPx.x + 0.5f && m.y <= rectPx.y + 0.5f;
  };
  float best = lo;
  // Trying the top first settles a text with ample room in a single measurement.
  if (fits(hi)) {
    best = hi;
  } else if (whole) {
    // Largest whole size that fits, by bisection (text height grows with the size).
    float a = lo, b = hi;
    // b is known not to fit, while a either fits or is the unmeasured lower end, which is how lo
    // comes back when nothing fits. For 10 to 40 the first probe is 25, then 32 or 17.
    while (b - a > 1) {
      float mid = std::floor((a + b) / 2);
      if (fits(mid))
        a = mid;
      else
        b = mid;
    }
    best = a;
  } else if (fits(lo)) {
    // Within half a unit of the largest size that fits.
    float a = lo, b = hi;
    // Here lo has been measured, so a fits throughout. A range of 14 to 21 takes four halvings,
    // from 7 down to 0.4375.
    while (b - a > 0.5f) {
      float mid = (a + b) / 2;
      if (fits(mid))
        a = mid;
      else
        b = mid;
    }
    best = a;
  }
  // The result is stored even when nothing fitted, so an overflowing text does not repeat the
  // search on the next call.
  mFitText = text;
  mFitRect = rectPx;
  mFitScale = px;
  mFitMin = lo;
  mFitMax = hi;
  mFitWhole = whole;
  mFitStyle = probe;
  mFitResult = best;
  return best;
}

float Text::ResolvedFontSize() const {
  if (!bestFit && sSizeScale == 1.f) return fontSize;
  Renderer* r = GetRenderer();
  auto* rt = rectTransform();
  if (!r || !rt || text.empty()) return fontSize;
  float px = PixelScale();
  return SizeFor(*r, px, rt->Size() * px);
}

Vec2 Text::TextBlockSize() const {
  Renderer* r = GetRenderer();
  auto* rt = rectTransform();
  if (!r || !rt || text.empty()) return {0, 0};
  float px = PixelScale();
  Vec2 m = r->MeasureText(text, StyleAt(ResolvedFontSize(), px, wrap ? WrapPixels(rt->Size().x, px) : 0.f));
  return m / px;
}

// Ignores best fit and does not shrink to the rectangle, because the rectangle may itself be sized
// from this answer.
Vec2 Text::PreferredSize() const {
  Renderer* r = GetRenderer();
  if (!r || text.empty()) return {0, 0};
  float px = PixelScale();
  // A text sized to its words (a fitted label) takes the room of the enlarged size.
  const float size = fontSize * sSizeScale;
  Vec2 one = r->MeasureText(text, StyleAt(size, px, 0)) / px;
  auto* rt = rectTransform();
  // Without a positive width yet, wrapping would break at almost nothing and give a huge height,
  // so the unwrapped size is returned.
  if (wrap && rt && rt->Size().x > 0) {
    Vec2 wrapped = r->MeasureText(text, StyleAt(size, px, WrapPixels(rt->Size().x, px))) / px;
    return {one.x, wrapped.y};
  }
  return one;
}

void Text::Draw(Renderer& r, Canvas& canvas, float groupAlpha) {
  auto* rt = rectTransform();
  if (!rt || text.empty()) return;
  Color c = FinalColor(groupAlpha);
  if (c.a <= 0) return;
  float px = canvas.ScaleFactor();
  Rect local = rt->rect();
  float size = SizeFor(r, px, Vec2{local.w, local.h} * px);
  TextStyle st = StyleAt(size, px, wrap ? WrapPixels(local.w, px) : 0.f);
  // Rasterise only when something changed or the backend lost the picture.
  int tw = 0, th = 0;
  // A picture with texture 0 is not looked up, so it does not count as lost and is not rendered
  // again each frame.
  bool lost = mHasImage && mImage.texture != 0 && !r.TextureSize(mImage.texture, tw, th);
  if (!mHasImage || lost || mCachedText != text || !(mCachedStyle == st)) {
    mImage = r.RenderText(text, st);
    mCachedText = text;
    mCachedStyle = st;
    mHasImage = true;
    ++mRasterCount;
  }
  if (mImage.width <= 0 || mImage.height <= 0) return;
  // The picture is in pixels and the rectangle in canvas units with y pointing up, so the top edge
  // is yMax.
  float w = static_cast<float>(mImage.width) / px, h = static_cast<float>(mImage.height) / px;
  float x = local.x, y = local.yMax() - h;
  if (alignment == TextAlign::Center) x = local.x + (local.w - w) * 0.5f;
  if (alignment == TextAlign::Right) x = local.xMax() - w;
  if (verticalAlignment == TextVAlign::Middle) y = local.y + (local.h - h) * 0.5f;
  if (verticalAlignment == TextVAlign::Bottom) y = local.y;
  // Snap the picture to whole pixels when unrotated and unscaled, so glyphs stay sharp.
  GameObject* o = gameObject();
  if (o->Rotation() == 0 && canvas.renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    Vec2 s = o->LossyScale();
    Vec2 world = o->Position().xy() + Vec2{x, y} * s;
    // Snapping makes sense only when one picture pixel covers one screen pixel, which is when the
    // object's scale equals the canvas scale.
    if (std::fabs(s.x - px) < 1e-4f && std::fabs(s.y - px) < 1e-4f) {
      Vec2 snapped{std::round(world.x), std::round(world.y)};
      // The correction is found in screen pixels and divided back to local units: at scale 2, a
      // world x of 100.3 moves x by -0.15.
      x += (snapped.x - world.x) / s.x;
      y += (snapped.y - world.y) / s.y;
    }
  }
  // The picture already carries the text colour, so the vertices add just the tint; a silhouette
  // takes its colour from the vertices instead.
  Color vc{1, 1, 1, c.a};
  vc.r = material.kind == Material::Silhouette ? c.r : tint.r;
  vc.g = material.kind == Material::Silhouette ? c.g : tint.g;
  vc.b = material.kind == Material::Silhouette ? c.b : tint.b;
  Vertex v[4] = {{{x, y + h}, vc, {0, 0}}, {{x + w, y + h}, vc, {1, 0}}, {{x + w, y}, vc, {1, 1}}, {{x, y}, vc, {0, 1}}};
  static constexpr int idx[6] = {0, 1, 2, 0, 2, 3};
  DrawLocalMesh(r, canvas, mImage.texture, v, idx, material.kind);
}

}  // namespace platform

#pragma once
// A UTF-8 text drawn inside its rectangle. The text is measured and rasterised by the
// Renderer at the canvas's pixel scale and kept: it is rasterised again only when the
// string, its style or the canvas scale changes (or the backend dropped the picture), so a
// text that only moves, scales or fades costs one quad per frame.
//  - alignment / verticalAlignment place the text block inside the rectangle;
//  - wrap breaks lines at the rectangle's width;
//  - bestFit picks the largest size in [minSize, maxSize] at which the text fits the
//    rectangle (minSize when nothing fits);
//  - outlineWidth (canvas units) draws an outline of outlineColor around the glyphs.
// SetSizeScale enlarges every text (the player's large-text option): a best-fit text may grow
// to maxSize times the scale, any other text to fontSize times the scale, each only as far as
// it still fits its rectangle, so a larger size never spills out of the place it was laid in.
// The text colour's alpha, the tint and group alpha are applied when drawing, so fading a
// text never rasterises it again.
#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

class Text : public ComponentT<Text, Graphic> {
 public:
  std::string text;
  float fontSize = 14;
  TextAlign alignment = TextAlign::Left;
  TextVAlign verticalAlignment = TextVAlign::Top;
  bool wrap = true;
  bool bold = false;
  float lineSpacing = 1;
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
  bool bestFit = false;
  float minSize = 10, maxSize = 40;

  void SetText(std::string s) { text = std::move(s); }
  const std::string& GetText() const { return text; }

  // The process-wide enlargement of every text (1 = as laid out); a change shows from the next
  // frame on, every text is rasterised again at its new size.
  static void SetSizeScale(float scale);
  static float SizeScale() { return sSizeScale; }

  // Font size actually used (after best fit and the size scale), canvas units.
  float ResolvedFontSize() const;
  // Size of the laid-out text block in canvas units at the resolved size.
  Vec2 TextBlockSize() const;
  // Natural size: one line per explicit newline at fontSize (width); height when wrapped at
  // the rectangle's current width.
  Vec2 PreferredSize() const override;

  // How often this text has been rasterised (for checks that nothing is redone needlessly).
  int RasterCount() const { return mRasterCount; }

  void Draw(Renderer& r, Canvas& canvas, float groupAlpha) override;

 private:
  TextStyle StyleAt(float size, float pixelScale, float wrapPixels) const;
  float PixelScale() const;
  Renderer* GetRenderer() const;
  float FitSize(Renderer& r, float pixelScale, Vec2 rectPixels) const;
  // The largest size in [lo, hi] at which the text fits rectPixels (lo when none does);
  // `whole` keeps to whole sizes, as best fit does.
  float FitRange(Renderer& r, float pixelScale, Vec2 rectPixels, float lo, float hi, bool whole) const;
  float SizeFor(Renderer& r, float pixelScale, Vec2 rectPixels) const;
  static float sSizeScale;

  // Last rasterisation.
  std::string mCachedText;
  TextStyle mCachedStyle;
  TextImage mImage;
  bool mHasImage = false;
  int mRasterCount = 0;
  // Last best-fit result.
  mutable std::string mFitText;
  mutable Vec2 mFitRect{-1, -1};
  mutable float mFitScale = -1, mFitMin = -1, mFitMax = -1, mFitResult = 0;
  mutable bool mFitWhole = true;
  mutable TextStyle mFitStyle;
};

}  // namespace platform

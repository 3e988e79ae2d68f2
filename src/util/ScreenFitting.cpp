/*
 * Matches the screen's long-over-short ratio to the nearest entry of a fixed table, and uses the
 * match to place and scale interface elements. ScreenAspect turns the screen size into a ratio and
 * an aspect class. ManualScaler keeps a table of its own, filled when it awakes, and applies the
 * chosen settings once on top of the element's current position and scale. ResizeBetweenElems
 * works from its two neighbours instead of the ratio, and fits again on each enable after Start.
 */
#include "util/ScreenFitting.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace korvix {

using brixtools::BrixTools;

namespace ScreenAspect {

float LongOverShort() {
  const int w = BrixTools::ScreenWidth(), h = BrixTools::ScreenHeight();
  if (w <= 0 || h <= 0) return 16.f / 9.f;
  return static_cast<float>(std::max(w, h)) / static_cast<float>(std::min(w, h));
}

BrixTools::RatioTypes ClassOf(float r) {
  using R = BrixTools::RatioTypes;
  static const std::pair<float, R> table[] = {
      {1.333f, R::RATIO_4_X_3},    {1.5f, R::RATIO_3_X_2},     {1.6f, R::RATIO_16_X_10},
      {1.666f, R::RATIO_5_X_3},    {1.706f, R::RATIO_17_X_10}, {1.777f, R::RATIO_16_X_9},
      {1.95f, R::RATIO_19_5_X_10}, {2.0f, R::RATIO_18_X_9},    {2.055f, R::RATIO_18_5_X_9},
      {2.077f, R::RATIO_18_7_X_9}, {2.111f, R::RATIO_19_X_9},  {2.144f, R::RATIO_19_3_X_9},
      {2.166f, R::RATIO_19_5_X_9},
  };
  if (!std::isfinite(r)) return R::RATIO_16_X_9;
  float best = 1000.f;
  R result = R::RATIO_16_X_9;
  for (const auto& [key, type] : table) {
    const float d = std::fabs(key - r);
    // Strictly less, so an equal distance keeps the earlier key. A 2340 x 1080 screen gives about
    // 2.1667, which is 0.0007 from 2.166 and 0.023 from 2.144, so it is RATIO_19_5_X_9.
    if (d < best) {
      best = d;
      result = type;
    }
  }
  return result;
}

BrixTools::RatioTypes CurrentClass() { return ClassOf(LongOverShort()); }

}  // namespace ScreenAspect

// --- ManualScaler -------------------------------------------------------------------------------

void ManualScaler::fillDict() {
  // Keys as 32-bit floats, in this order; the walk below keeps the first of equal distances.
  ratiosDict = {
      {1.333f, Ratio_4_x_3},     {1.5f, Ratio_3_x_2},    {1.666f, Ratio_5_x_3},   {1.777f, Ratio_16_x_9},
      {1.95f, Ratio_19_5_x_10},  {2.0f, Ratio_18_x_9},   {2.055f, Ratio_18_5_x_9}, {2.077f, Ratio_18_7_x_9},
      {2.111f, Ratio_19_x_9},    {2.144f, Ratio_19_3_x_9}, {2.166f, Ratio_19_5_x_9},
  };
}

// Needs a filled map: on an empty one it still returns 0, so callers check for that first. There
// are fewer keys here than in ClassOf: 1.6 lies 0.066 from 1.666 and 0.1 from 1.5, so it takes the
// 5:3 settings, though ClassOf has a 16:10 class for it.
size_t ManualScaler::indexFor(float r) const {
  float best = 1000.f;
  size_t chosen = 0;
  for (size_t i = 0; i < ratiosDict.size(); ++i) {
    const float d = std::fabs(ratiosDict[i].first - r);
    if (d < best) {
      best = d;
      chosen = i;
    }
  }
  return chosen;
}

const ManualScaler::RatioSetts& ManualScaler::SettingsFor(float r) const {
  static const RatioSetts kNeutral{};
  if (ratiosDict.empty() || !std::isfinite(r)) return kNeutral;
  return ratiosDict[indexFor(r)].second;
}

float ManualScaler::KeyFor(float r) const { return ratiosDict.empty() ? 0.f : ratiosDict[indexFor(r)].first; }

ManualScaler::RatioSetts& ManualScaler::Settings(RatioTypes t) {
  RatioSetts* all[] = {&Ratio_4_x_3,    &Ratio_3_x_2,    &Ratio_5_x_3,  &Ratio_16_x_9,   &Ratio_18_5_x_9, &Ratio_19_5_x_10,
                       &Ratio_18_x_9,   &Ratio_18_7_x_9, &Ratio_19_x_9, &Ratio_19_3_x_9, &Ratio_19_5_x_9};
  // A negative value becomes a huge unsigned one, so a single test catches both ends and falls
  // back to the 4:3 settings. The array must follow the order of the enum.
  const auto i = static_cast<size_t>(t);
  return *all[i < std::size(all) ? i : 0];
}

void ManualScaler::Awake() {
  // Comes before the lookup, which gives neutral settings on an empty map. The map holds copies,
  // so a later change through Settings() does not reach it until it is filled again.
  fillDict();
  const int w = BrixTools::ScreenWidth(), h = BrixTools::ScreenHeight();
  const float r = ScreenAspect::LongOverShort();
  platform::Log::Info(fmt::format("[Cur Ratio] ratio:{}; h:{}; w:{}", r, h, w));
  const RatioSetts& s = SettingsFor(r);
  if (auto* rt = gameObject()->GetComponent<platform::RectTransform>())
    rt->SetAnchoredPosition(rt->anchoredPosition() + s.PositionAddon);
  gameObject()->SetLocalScale(gameObject()->LocalScale() * s.ScaleMultiplierKoeff);
}

// --- ResizeBetweenElems ---------------------------------------------------------------------------

void ResizeBetweenElems::Awake() {
  mRT = platform::MakeHandle(gameObject()->GetComponent<platform::RectTransform>());
  if (mRT) mDefSize = mRT->sizeDelta();
}

void ResizeBetweenElems::Start() {
  mStarted = true;
  Fit();
}

void ResizeBetweenElems::OnEnable() {
  // The first enable comes before Start; Start fits then.
  if (mStarted) Fit();
}

void ResizeBetweenElems::Fit() {
  if (!mRT || !topRT || !bottomRT) return;
  // A bottom element 100 high at y 20 puts the lower edge at 120; a top element 80 high at y -10
  // puts the upper edge at -90. The right offset is kept.
  const platform::Vec2 bottomOffset{0, bottomRT->Height() + bottomRT->anchoredPosition().y};
  const platform::Vec2 topOffset{mRT->offsetMax().x, -(topRT->Height() - topRT->anchoredPosition().y)};
  mRT->SetOffsetMin(bottomOffset);
  mRT->SetOffsetMax(topOffset);
}

}  // namespace korvix

#pragma once
// Fitting layouts to the screen's shape:
//  - ScreenAspect: the screen's aspect as its long side over its short side, and the aspect
//    class of that value. A phone held upright (1080 x 2340) and the same screen turned on its
//    side (2340 x 1080) have the same class: the game is played in landscape, where the plain
//    height-over-width ratio would put every screen in the 4:3 class.
//  - ManualScaler: moves and scales its element by hand-tuned settings per aspect class.
//  - ResizeBetweenElems: stretches its element over the gap between a top and a bottom element.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Object.h"
#include "platform/ui/RectTransform.h"
#include "util/BrixTools.h"

namespace korvix {

namespace ScreenAspect {
// Long side over short side of the screen (BrixTools' screen size); 16/9 without a screen.
float LongOverShort();
// The aspect class of LongOverShort() by the aspect-class table (nearest key, earlier key on a
// tie); RATIO_16_X_9 without a screen.
brixtools::BrixTools::RatioTypes CurrentClass();
brixtools::BrixTools::RatioTypes ClassOf(float longOverShort);
}  // namespace ScreenAspect

class ManualScaler : public platform::ComponentT<ManualScaler> {
 public:
  struct RatioSetts {
    platform::Vec2 PositionAddon{0, 0};
    float ScaleMultiplierKoeff = 1;
  };
  enum class RatioTypes : int32_t {
    RATIO_4_X_3 = 0, RATIO_3_X_2, RATIO_5_X_3, RATIO_16_X_9, RATIO_18_5_X_9, RATIO_19_5_X_10,
    RATIO_18_X_9, RATIO_18_7_X_9, RATIO_19_X_9, RATIO_19_3_X_9, RATIO_19_5_X_9,
  };

  RatioSetts Ratio_4_x_3, Ratio_3_x_2, Ratio_5_x_3, Ratio_16_x_9, Ratio_18_5_x_9, Ratio_19_5_x_10,
      Ratio_18_x_9, Ratio_18_7_x_9, Ratio_19_x_9, Ratio_19_3_x_9, Ratio_19_5_x_9;
  std::vector<std::pair<float, RatioSetts>> ratiosDict;

  // The settings for a screen ratio r (long side over short side): the nearest key of the
  // map, the earlier one on a tie.
  const RatioSetts& SettingsFor(float r) const;
  // The key chosen for r (for checks).
  float KeyFor(float r) const;
  RatioSetts& Settings(RatioTypes t);

  void Awake() override;

 private:
  void fillDict();
  size_t indexFor(float r) const;
};

class ResizeBetweenElems : public platform::ComponentT<ResizeBetweenElems> {
 public:
  platform::Handle<platform::RectTransform> topRT, bottomRT;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(topRT);
    m.Remap(bottomRT);
  }
  // Spans the element from the top edge of bottomRT to the bottom edge of topRT.
  void Fit();

 private:
  platform::Handle<platform::RectTransform> mRT;
  platform::Vec2 mDefSize{};
  bool mStarted = false;
};

}  // namespace korvix

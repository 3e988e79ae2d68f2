#pragma once
// The player's accessibility options as the game applies them right now: larger tap targets
// (off or one of two sizes), high-contrast silhouettes with thicker outlines in the panel,
// feedback marked by a symbol as well as by colour, reduced motion and large text.
//
// The store keeps and saves the options (core/AccessSettings); this is what every layer above
// reads, so a widget that draws or moves checks it when it acts and follows a change at once.
// Apply() puts a new set in effect: the text size goes straight to every UI text, the rest is
// read by the code that needs it, and OnChangedEvent tells whoever redraws something at rest.
#include <cstdint>

#include "platform/Easing.h"
#include "platform/Event.h"

namespace korvix {

class Access {
 public:
  // Smallest size of a wanted item's hit area, per step, in points of the level screen (the
  // level's UI canvas units: 1024 x 768 fitted to the window). 0 = as drawn.
  static constexpr int kTapTargetSteps = 3;
  static constexpr float kTapTargetPoints[kTapTargetSteps] = {0.f, 80.f, 120.f};
  // Size of the UI texts with large text on, over their normal size.
  static constexpr float kLargeTextScale = 1.25f;
  // Flights, pops and fades with reduced motion, over their normal length.
  static constexpr float kReducedFlightScale = 0.4f;

  struct Values {
    int32_t tapTargets = 0;  // 0 .. kTapTargetSteps - 1
    bool highContrast = false;
    bool symbols = false;
    bool reducedMotion = false;
    bool largeText = false;
    bool operator==(const Values&) const = default;
  };

  static const Values& Current() { return sValues; }
  static int32_t TapTargetStep() { return sValues.tapTargets; }
  static float TapTargetPoints() { return kTapTargetPoints[sValues.tapTargets]; }
  static bool HighContrast() { return sValues.highContrast; }
  static bool SymbolFeedback() { return sValues.symbols; }
  static bool ReducedMotion() { return sValues.reducedMotion; }
  static bool LargeText() { return sValues.largeText; }
  // Length of a motion shown for its looks, shortened with reduced motion.
  static float FlightSeconds(float seconds) { return sValues.reducedMotion ? seconds * kReducedFlightScale : seconds; }
  // The easing of a pop (a popup, a panel slot, a lesson widget growing in): its overshoot
  // bounce, or a plain ease-out with reduced motion. The length stays, so flows keep their time.
  static platform::Ease PopEase(platform::Ease normal = platform::Ease::OutBack) {
    return sValues.reducedMotion ? platform::Ease::OutQuad : normal;
  }

  // Puts `v` in effect (a tap-target step out of range counts as off) and raises
  // OnChangedEvent when anything changed.
  static void Apply(Values v);
  static platform::Event<> OnChangedEvent;

  static void Reset();

 private:
  static Values sValues;
};

}  // namespace korvix

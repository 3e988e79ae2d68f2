#pragma once
// The player's accessibility options in the preferences: each is read once (LoadAccessSettings
// at start), written and saved at once by its setter and put in effect through util/Access, so
// the screens and the level follow it from the next frame on. A stored value the game cannot
// use (a tap-target step that does not exist, text where a number belongs) is logged once and
// read as off, and is left on disk until the player sets the option.
#include <cstdint>

#include "util/Access.h"

namespace korvix {

class AccessSettings {
 public:
  static constexpr const char* TAP_TARGETS = "korvix_seekwell_access_tap_targets";      // int 0..2, default 0
  static constexpr const char* HIGH_CONTRAST = "korvix_seekwell_access_high_contrast";  // int 0/1, default 0
  static constexpr const char* SYMBOLS = "korvix_seekwell_access_symbols";              // int 0/1, default 0
  static constexpr const char* REDUCED_MOTION = "korvix_seekwell_access_reduced_motion";  // int 0/1, default 0
  static constexpr const char* LARGE_TEXT = "korvix_seekwell_access_large_text";        // int 0/1, default 0

  // Reads the stored options and puts them in effect.
  static void LoadAccessSettings();

  static void SetTapTargets(int32_t step);  // out of range: off
  static void SetHighContrast(bool on);
  static void SetSymbolFeedback(bool on);
  static void SetReducedMotion(bool on);
  static void SetLargeText(bool on);
};

}  // namespace korvix

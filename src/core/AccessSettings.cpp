#include "core/AccessSettings.h"

#include <fmt/format.h>

#include "core/StoreSupport.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace korvix {

using store::prefs;

namespace {

// The stored value of `key` within [0, count), or 0 (logged) when it holds anything else.
int32_t ReadStep(const char* key, int32_t count) {
  platform::Prefs& p = prefs();
  if (!p.HasKey(key)) return 0;
  const int32_t v = p.GetInt(key, -1);
  if (v >= 0 && v < count) return v;
  platform::Log::Warn(fmt::format("[AccessSettings] {} holds no usable value: read as off", key));
  return 0;
}

void Write(const char* key, int32_t value, Access::Values v) {
  prefs().SetInt(key, value);
  prefs().Save();
  Access::Apply(v);
}

}  // namespace

void AccessSettings::LoadAccessSettings() {
  Access::Values v;
  v.tapTargets = ReadStep(TAP_TARGETS, Access::kTapTargetSteps);
  v.highContrast = ReadStep(HIGH_CONTRAST, 2) == 1;
  v.symbols = ReadStep(SYMBOLS, 2) == 1;
  v.reducedMotion = ReadStep(REDUCED_MOTION, 2) == 1;
  v.largeText = ReadStep(LARGE_TEXT, 2) == 1;
  Access::Apply(v);
}

void AccessSettings::SetTapTargets(int32_t step) {
  if (step < 0 || step >= Access::kTapTargetSteps) step = 0;
  Access::Values v = Access::Current();
  v.tapTargets = step;
  Write(TAP_TARGETS, step, v);
}

namespace {

// One switch of the page: stored as 0 or 1 under its key and put into effect with the others.
void SetSwitch(const char* key, bool Access::Values::*field, bool on) {
  Access::Values v = Access::Current();
  v.*field = on;
  Write(key, on ? 1 : 0, v);
}

}  // namespace

void AccessSettings::SetHighContrast(bool on) { SetSwitch(HIGH_CONTRAST, &Access::Values::highContrast, on); }
void AccessSettings::SetSymbolFeedback(bool on) { SetSwitch(SYMBOLS, &Access::Values::symbols, on); }
void AccessSettings::SetReducedMotion(bool on) { SetSwitch(REDUCED_MOTION, &Access::Values::reducedMotion, on); }
void AccessSettings::SetLargeText(bool on) { SetSwitch(LARGE_TEXT, &Access::Values::largeText, on); }

}  // namespace korvix

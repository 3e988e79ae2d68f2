/*
 * Keeps one shared set of accessibility options, which Apply replaces whole and Reset returns to
 * defaults.
 */
#include "util/Access.h"

#include "platform/StaticState.h"
#include "platform/ui/Text.h"

namespace korvix {

Access::Values Access::sValues;
platform::Event<> Access::OnChangedEvent;

namespace {
const platform::StaticState::Registration kReset{"Access", &Access::Reset};
}

void Access::Apply(Values v) {
  // TapTargetPoints() indexes its three-entry table with this unchecked, so a step of 3 becomes 0
  // before it is stored.
  if (v.tapTargets < 0 || v.tapTargets >= kTapTargetSteps) v.tapTargets = 0;
  platform::Text::SetSizeScale(v.largeText ? kLargeTextScale : 1.f);
  if (v == sValues) return;
  // Stored before the event, so listeners that read Current() see the new set.
  sValues = v;
  OnChangedEvent.Invoke();
}

void Access::Reset() {
  OnChangedEvent.Clear();
  sValues = Values{};
  platform::Text::SetSizeScale(1.f);
}

}  // namespace korvix

#pragma once
// Accessibility options for one test: what it switches on is in effect until it ends, then the
// defaults are back for the next test.
#include "util/Access.h"

namespace testing_support {

struct ScopedAccess {
  ScopedAccess() = default;
  explicit ScopedAccess(korvix::Access::Values v) { korvix::Access::Apply(v); }
  ~ScopedAccess() { korvix::Access::Reset(); }
  ScopedAccess(const ScopedAccess&) = delete;
  ScopedAccess& operator=(const ScopedAccess&) = delete;

  static korvix::Access::Values ReducedMotion() {
    korvix::Access::Values v;
    v.reducedMotion = true;
    return v;
  }
};

}  // namespace testing_support

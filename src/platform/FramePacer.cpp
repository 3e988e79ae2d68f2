#include "platform/FramePacer.h"

#include <bit>
#include <cmath>

namespace platform {

double FramePacer::After(double now, double period) {
  if (!(period > 0) || !std::isfinite(now)) {
    mSlot = 0;
    return 0;
  }
  if (mSlot == 0 || mSlot > now + period) {
    // The first frame (when it started is not known), or the clock went back: the next frame
    // starts now and the schedule from there.
    mSlot = now;
    return 0;
  }
  const double next = mSlot + period;
  if (now >= next) {
    // Late: the next frame starts at once. Less than a period behind, it may catch up with
    // the schedule; further behind, the schedule starts again from now.
    mSlot = now - next > period ? now : next;
    return 0;
  }
  mSlot = next;
  return next - now;
}

bool VsyncGovernor::Frame(double interval, double work, double refresh) {
  if (!(refresh > 0) || !std::isfinite(interval) || !std::isfinite(work)) return mOn;
  if (mOn) {
    // With vsync a shown frame lasts a whole number of refreshes; 1.5 of them means the
    // blank after next.
    mMisses = (mMisses << 1) | (interval > 1.5 * refresh ? 1u : 0u);
    mMisses &= (1u << kWindow) - 1;
    if (mSeen < kWindow) ++mSeen;
    if (mSeen == kWindow && std::popcount(mMisses) >= kMissesOff) {
      mOn = false;
      mFit = 0;
    }
    return mOn;
  }
  // Off: back on once the work has fitted well inside a refresh for a while.
  mFit = work < 0.85 * refresh ? mFit + 1 : 0;
  if (mFit >= kFitFrames) {
    mOn = true;
    mMisses = 0;
    mSeen = 0;
  }
  return mOn;
}

}  // namespace platform

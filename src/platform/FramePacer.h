#pragma once
// Frame pacing for a real window, kept free of any clock or window so that it can be driven
// with made-up times.
//
// FramePacer keeps frames `period` seconds apart on a fixed schedule. A frame that ends early
// sleeps until its slot; a late frame starts the next one at once (it never waits a further
// whole period, which would turn a 20 ms frame into a 37 ms interval). A frame late by less than
// a period keeps the schedule, so that one slow frame among quick ones costs no average rate;
// behind by more than a period, the schedule starts again from now rather than bursting
// through the missed slots.
//
// VsyncGovernor covers a present that waits for the display's vertical blank: a frame whose work
// takes longer than a refresh would then wait for the blank after next and lock the game at half
// the refresh rate. When most recent intervals miss a blank it asks for vsync off (the pacer then
// holds the rate, a late picture may tear instead of waiting); when the work fits the refresh
// again for a while, it asks for vsync back on.
#include <cstdint>

namespace platform {

class FramePacer {
 public:
  // Called once a frame has been shown, at `now` (seconds on a monotonic clock). Returns how
  // long to sleep before the next frame starts (0 when late). period <= 0: no cap.
  double After(double now, double period);
  void Reset() { mSlot = 0; }

 private:
  double mSlot = 0;  // when the frame just shown was due to start; 0 = no schedule yet
};

class VsyncGovernor {
 public:
  // A frame's interval and the part of it the game worked (before the present and the pacer's
  // sleep), with the display's refresh period. Returns the vsync setting wanted from now on.
  bool Frame(double interval, double work, double refresh);
  bool On() const { return mOn; }

  static constexpr int kWindow = 16;      // intervals looked at when vsync is on
  static constexpr int kMissesOff = 10;   // of those, missed blanks that turn vsync off
  static constexpr int kFitFrames = 120;  // frames that fit the refresh in a row before it is back on

 private:
  bool mOn = true;
  uint32_t mMisses = 0;  // bit i: interval i frames ago missed a blank
  int mSeen = 0;
  int mFit = 0;
};

}  // namespace platform

#pragma once
// The window of a screenshot test: offscreen (no display needed), hidden, on SDL's software
// renderer (exact pixels), without sound, on the shipped data, stepping a fixed time.
#include <cstdlib>

#include "platform/sdl/SdlBackend.h"

namespace testing_support {

// `keepFrames` keeps the last drawn frame for ReadPixels and screenshots.
inline platform::sdl::SdlBackendOptions OffscreenWindowOptions(int width, int height, double fixedStep = 1.0 / 60.0,
                                                               bool keepFrames = true) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::sdl::SdlBackendOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.forceSoftware = true;
  o.fixedStep = fixedStep;
  o.keepFrames = keepFrames;
  o.audio = false;
  o.dataDir = SEEKWELL_DATA_DIR;
  return o;
}

}  // namespace testing_support

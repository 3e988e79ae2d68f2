#pragma once
// A platform backend: where input, time, drawing and sound come from. SDL for a window,
// headless for tests, bots and benchmarks.
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Renderer.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool IsHeadless() const = 0;
  // Reads the operating system's events into input. Returns false when the user asked to quit.
  virtual bool PumpEvents(Input& input) = 0;
  // Real seconds since the previous frame (the headless backend returns its fixed step).
  virtual double FrameDelta() = 0;
  virtual Renderer& GetRenderer() = 0;
  virtual Audio& GetAudio() = 0;
  // Shows the finished frame (and waits for vsync or the frame cap).
  virtual void Present() = 0;
  // Focus changes since the last call: +1 gained, -1 lost, 0 none.
  virtual int PollFocusChange() { return 0; }
  // Writes the last presented frame as PNG. False when it cannot.
  virtual bool SaveScreenshot(const std::string& path) { return false; }
  // Opens an address (https:// or file://) in the user's browser. False when nothing could be
  // opened; the backend logs why.
  virtual bool OpenURL(const std::string& url) { return false; }
};

}  // namespace platform

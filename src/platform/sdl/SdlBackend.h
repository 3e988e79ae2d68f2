#pragma once
// The desktop backend: an SDL2 window with SDL's 2D renderer, SDL_ttf text, SDL_mixer sound and
// the mouse/touch/keyboard mapping onto the engine's touch list. This header carries no SDL
// types so that the app can choose a backend without seeing SDL.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform::sdl {

struct SdlBackendOptions {
  std::string title = "Seekwell";
  int width = 1280;  // window size in window units (points); landscape by default
  int height = 720;
  bool fullscreen = false;   // desktop full screen; F11 toggles at run time
  // Where the window's top-left corner goes on the desktop; none = centred. A place from which
  // the window would not be seen on any display is centred instead.
  std::optional<int> x, y;
  bool hidden = false;       // no visible window (tests)
  bool resizable = true;
  bool vsync = true;         // asked of accelerated renderers; the frame cap covers the rest
  int fpsCap = 60;           // frames per second when vsync is not in effect; <= 0 = no cap
  // Software rendering even when an accelerated renderer exists. It is also chosen for the
  // offscreen and dummy video drivers and when SEEKWELL_RENDERER=software is set.
  bool forceSoftware = false;
  // Fixed frame step in seconds (> 0): FrameDelta() returns it and Present() never sleeps, so
  // scripted runs (screenshots, tests) see the same game time whatever the machine's speed.
  double fixedStep = 0;
  bool audio = true;         // false = never open a sound device
  // Keep a copy of every frame before it is presented, so SaveScreenshot() writes exactly the
  // last presented picture on every renderer.
  bool keepFrames = false;
  // Draw a frame only when its picture is read (ReadPixels, SaveScreenshot), never at a present:
  // for scripted runs that step many frames between pictures, where drawing every frame in
  // software would be most of their time. The picture read is that of the last frame recorded.
  bool drawOnRead = false;
  // The font file for all text. Empty = the first that exists of: the data folder's
  // "fonts/wqy-microhei.ttc" next to the executable, then the system's copy.
  std::string fontPath;
  std::string dataDir;       // the data folder (used to find the font); may be empty
};

// A picture read back from the renderer: RGBA8, rows top to bottom.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // RGBA of one pixel (x right, y down); {0,0,0,0} outside.
  uint32_t At(int x, int y) const;
};

// The window as it was last seen as an ordinary window (place and size in window units, not
// full screen, maximised or minimised), and whether it is full screen now.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
};

class SdlRenderer;
class SdlAudio;
class SdlInputMapper;

class SdlBackend : public Backend {
 public:
  // Creates the window, renderer, text and sound. Throws std::runtime_error when there is no
  // window to be had at all (the caller falls back to the headless backend).
  explicit SdlBackend(SdlBackendOptions opts = {});
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool IsHeadless() const override { return false; }
  bool PumpEvents(Input& input) override;
  double FrameDelta() override;
  Renderer& GetRenderer() override;
  Audio& GetAudio() override;
  void Present() override;
  int PollFocusChange() override;
  bool SaveScreenshot(const std::string& path) override;
  // SDL_OpenURL: the desktop's browser (xdg-open on Linux).
  bool OpenURL(const std::string& url) override;

  // What the renderer has drawn so far this frame (before Present), or the kept copy of the
  // last presented frame when `lastPresented` is set and frames are kept.
  Pixels ReadPixels(bool lastPresented = false);

  void SetFullscreen(bool on);
  bool Fullscreen() const;
  // Window size in window units and the drawable size in pixels (they differ on high-DPI).
  void WindowSize(int& w, int& h) const;
  void SetWindowSize(int w, int h);
  WindowPlacement Placement() const;
  // The name of SDL's render driver in use ("software", "opengl", ...).
  std::string RendererName() const;
  bool IsSoftware() const;
  // Changes the frame cap (see SdlBackendOptions::fpsCap); the schedule starts again.
  void SetFpsCap(int fps);
  // The display's refresh period in seconds (1/60 when the display does not say).
  double RefreshPeriod() const;
  // Frames actually drawn and shown: a frame identical to the last shown one is skipped.
  uint64_t PresentedFrames() const;

  SdlRenderer& renderer() { return *mRenderer; }
  SdlAudio& audio() { return *mAudio; }
  SdlInputMapper& inputMapper() { return *mMapper; }

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  std::unique_ptr<SdlRenderer> mRenderer;
  std::unique_ptr<SdlAudio> mAudio;
  std::unique_ptr<SdlInputMapper> mMapper;
};

// True when a window can be opened at all (a video driver initialises). Cheap; used to choose a
// backend before constructing one.
bool SdlVideoAvailable(std::string* why = nullptr);

// A message for the player before (or without) the game's window: the desktop's own message
// box, closed by its button. Returns false when none can be shown (no display).
bool ShowMessageBox(const std::string& title, const std::string& text);

}  // namespace platform::sdl

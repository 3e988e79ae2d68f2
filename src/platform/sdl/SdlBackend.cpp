#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/FramePacer.h"
#include "platform/Log.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform::sdl {
namespace {

constexpr const char* kFontFile = "fonts/wqy-microhei.ttc";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kBackgroundFps = 10;  // frame cap while the window is minimised or hidden
constexpr int kUnfocusedFps = 30;   // while another window has the focus (the game still shows)

bool Exists(const std::string& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// The fonts to try, in order: the one asked for, else the data folder's copy (beside the
// executable as a fallback), then always the system's copy that the build copies it from, so
// a damaged copy in the data folder still leaves text on screen.
std::vector<std::string> FontCandidates(const SdlBackendOptions& o) {
  std::vector<std::string> tries;
  if (!o.fontPath.empty()) {
    tries.push_back(o.fontPath);
  } else {
    if (!o.dataDir.empty()) tries.push_back((std::filesystem::path(o.dataDir) / kFontFile).string());
    if (char* base = SDL_GetBasePath()) {
      tries.push_back((std::filesystem::path(base) / "data" / kFontFile).string());
      SDL_free(base);
    }
    // A missing copy beside the executable is no news; only the ones that exist are tried.
    std::erase_if(tries, [](const std::string& t) { return !Exists(t); });
  }
  tries.emplace_back(kSystemFont);
  std::vector<std::string> unique;
  for (auto& t : tries)
    if (std::find(unique.begin(), unique.end(), t) == unique.end()) unique.push_back(t);
  return unique;
}

bool WantsSoftware(const SdlBackendOptions& o) {
  if (o.forceSoftware) return true;
  if (const char* env = std::getenv("SEEKWELL_RENDERER"); env && std::string(env) == "software") return true;
  const char* drv = SDL_GetCurrentVideoDriver();
  std::string d = drv ? drv : "";
  return d == "offscreen" || d == "dummy";
}

}  // namespace

uint32_t Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct SdlBackend::Impl {
  SdlBackendOptions opts;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool videoInit = false;
  bool software = false, vsync = false;
  bool adaptiveVsync = false;  // a late picture is shown at once instead of at the blank after next
  double refresh = 1.0 / 60;   // the display's refresh period
  FramePacer pacer;
  VsyncGovernor governor;
  double frameStart = 0, lastShown = 0;  // performance-counter seconds
  bool fullRateBefore = false;            // the last frame ran at the full frame cap
  bool quit = false;
  double freq = 1;
  uint64_t lastCounter = 0;
  double simTime = 0;   // with a fixed step: steps taken so far
  uint64_t presented = 0;
  Pixels lastFrame;
  WindowPlacement normal;  // the last ordinary place and size

  void RememberPlacement() {
    if (SDL_GetWindowFlags(window) &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
      return;
    SDL_GetWindowPosition(window, &normal.x, &normal.y);
    SDL_GetWindowSize(window, &normal.width, &normal.height);
    // The place asked of the window manager is that of the frame; the window's own place lies
    // inside the frame's borders. Remembering the frame's keeps the window where it was.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
      normal.x -= left;
      normal.y -= top;
    }
  }

  double Now() const { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; }
  double InputTime() const { return opts.fixedStep > 0 ? simTime : Now(); }

  ~Impl() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

namespace {
// Whether a window at (x, y) of size w x h would show at least a grip of its top edge on one of
// the displays (a display unplugged since the last run leaves nothing to see there).
bool PlaceIsVisible(int x, int y, int w, int h) {
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect b{};
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    const SDL_Rect top{x, y, w, 48};
    SDL_Rect meet{};
    if (SDL_IntersectRect(&top, &b, &meet) && meet.w >= 64 && meet.h >= 16) return true;
  }
  return false;
}
// Mesa's software OpenGL (llvmpipe: what a machine without a GPU driver draws with) gives a
// shader as simple as SDL's, a texture times a colour, an 8-bit "linear" path of its own. For
// what a scene draws (pictures scaled by the camera, rotated, blended) that path costs more
// than its general one: a quarter more CPU time a frame on the busiest scene, and about 1.5x on
// 300 rotated sprites over a zooming background, for the same pixels. So the general path is
// asked for, unless the player's environment already says how llvmpipe should run. The setting
// is read when the driver starts (the first GL window) and other drivers never look at it.
void PreferLlvmpipesGeneralPath() {
  if (std::getenv("LP_PERF")) return;
  setenv("LP_PERF", "no_linear", 0);
}
}  // namespace

bool SdlVideoAvailable(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

SdlBackend::SdlBackend(SdlBackendOptions opts) : mImpl(std::make_unique<Impl>()) {
  Impl& m = *mImpl;
  m.opts = std::move(opts);
  SdlBackendOptions& o = m.opts;
  if (o.width < 320 || o.width > 16384) o.width = 1280;
  if (o.height < 240 || o.height > 16384) o.height = 720;
#ifdef __EMSCRIPTEN__
  // The browser calls each frame at its display's refresh and sizes the canvas itself (the
  // page's style fills the window; SDL follows it and the device pixel ratio): neither a wait
  // of ours nor a window size applies.
  o.vsync = false;
  o.fpsCap = 0;
  o.resizable = true;
  o.fullscreen = false;
#endif

  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  PreferLlvmpipesGeneralPath();  // before SDL can start a GL driver
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw std::runtime_error(std::string("no video: ") + SDL_GetError());
  m.videoInit = true;
  m.freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Log::Warn(std::string("[Window] PNG support: ") + IMG_GetError());

  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int wx = SDL_WINDOWPOS_CENTERED, wy = SDL_WINDOWPOS_CENTERED;
  if (o.x && o.y && PlaceIsVisible(*o.x, *o.y, o.width, o.height)) {
    wx = *o.x;
    wy = *o.y;
  } else if (o.x && o.y) {
    Log::Info("[Window] the remembered place is on no display now: centred");
  }
  m.window = SDL_CreateWindow(o.title.c_str(), wx, wy, o.width, o.height, flags);
  if (!m.window) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(m.window, 320, 240);
  // Until the window is seen as an ordinary one (it may start full screen): the size asked for,
  // centred on the first display.
  SDL_Rect first{0, 0, o.width, o.height};
  SDL_GetDisplayBounds(0, &first);
  m.normal = {wx == SDL_WINDOWPOS_CENTERED ? first.x + (first.w - o.width) / 2 : wx,
              wy == SDL_WINDOWPOS_CENTERED ? first.y + (first.h - o.height) / 2 : wy, o.width, o.height, false};
  m.RememberPlacement();

  if (WantsSoftware(o)) {
    // The window's picture stays a plain surface: otherwise SDL may show it through a GL
    // texture of its own (an emulated GL on offscreen drivers), which costs more than drawing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!m.renderer) Log::Warn(std::string("[Window] no accelerated renderer (") + SDL_GetError() + "), drawing in software");
  }
  if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
  if (!m.renderer) throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(m.renderer, &info);
  m.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string(info.name ? info.name : "") == "software";
  m.vsync = !m.software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  if (m.vsync && std::string(info.name ? info.name : "").rfind("opengl", 0) == 0) {
    // Adaptive vsync where the driver has it: a frame that missed its blank is shown at once
    // (it may tear) instead of waiting for the next one. The renderer's context is current.
    m.adaptiveVsync = SDL_GL_SetSwapInterval(-1) == 0;
    if (!m.adaptiveVsync) SDL_GL_SetSwapInterval(1);
  }
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(m.window);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    m.refresh = 1.0 / mode.refresh_rate;

  mRenderer = std::make_unique<SdlRenderer>(m.renderer, FontCandidates(o));
  std::string font = mRenderer->FontPath();
  mAudio = std::make_unique<SdlAudio>(o.audio);
  mMapper = std::make_unique<SdlInputMapper>();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(m.window, &ww, &wh);
  mMapper->SetGeometry(ww, wh, mRenderer->Width(), mRenderer->Height());
  Log::Info("[Window] " + std::to_string(ww) + "x" + std::to_string(wh) + " (" + std::to_string(mRenderer->Width()) +
            "x" + std::to_string(mRenderer->Height()) + " pixels), video " + SDL_GetCurrentVideoDriver() + ", renderer " +
            (info.name ? info.name : "?") + (m.vsync ? (m.adaptiveVsync ? " with adaptive vsync" : " with vsync") : "") + ", font " + font);
}

SdlBackend::~SdlBackend() {
  // Textures and sound go before the renderer and the window they belong to.
  mMapper.reset();
  mAudio.reset();
  mRenderer.reset();
}

Renderer& SdlBackend::GetRenderer() { return *mRenderer; }
Audio& SdlBackend::GetAudio() { return *mAudio; }

bool SdlBackend::PumpEvents(Input& input) {
  Impl& m = *mImpl;
  if (m.opts.fixedStep > 0) m.simTime += m.opts.fixedStep;
  const double now = m.InputTime();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(m.window, &ww, &wh);
  mRenderer->RefreshSize();
  mMapper->SetGeometry(ww, wh, mRenderer->Width(), mRenderer->Height());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    mMapper->Handle(e, input, now);
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) mRenderer->ForceRedraw();
    if (mMapper->TakeResized()) {
      SDL_GetWindowSize(m.window, &ww, &wh);
      mRenderer->RefreshSize();
      mRenderer->ForceRedraw();
      mMapper->SetGeometry(ww, wh, mRenderer->Width(), mRenderer->Height());
    }
  }
  if (mMapper->TakeFullscreenToggle()) SetFullscreen(!Fullscreen());
  m.RememberPlacement();
  mMapper->EndEvents(input, now);
  if (mMapper->TakeQuit()) m.quit = true;
  return !m.quit;
}

double SdlBackend::FrameDelta() {
  Impl& m = *mImpl;
  if (m.opts.fixedStep > 0) return m.opts.fixedStep;
  uint64_t c = SDL_GetPerformanceCounter();
  double dt = m.lastCounter == 0 ? 1.0 / 60.0 : static_cast<double>(c - m.lastCounter) / m.freq;
  m.lastCounter = c;
  return dt;
}

int SdlBackend::PollFocusChange() { return mMapper->TakeFocusChange(); }

void SdlBackend::Present() {
  Impl& m = *mImpl;
  // The frame's commands stay recorded until the next frame begins; a read in between draws them.
  if (m.opts.drawOnRead) return;
  if (mRenderer->FrameChanged()) {
    mRenderer->Submit();
    if (m.opts.keepFrames) m.lastFrame = ReadPixels();
    SDL_RenderPresent(m.renderer);
    mRenderer->FramePresented();
    ++m.presented;
  }
  if (m.opts.fixedStep > 0) return;
  const double shown = m.Now();
  Uint32 wf = SDL_GetWindowFlags(m.window);
  int cap = m.opts.fpsCap;
  if (wf & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) cap = kBackgroundFps;
  else if (!(wf & SDL_WINDOW_INPUT_FOCUS) && mMapper->HadFocus() && cap > kUnfocusedFps) cap = kUnfocusedFps;
  // Only frames at the full rate, after one at the full rate, tell about the display: the slower
  // caps of a hidden or unfocused window would read as missed blanks.
  const bool fullRate = cap == m.opts.fpsCap;
  if (m.vsync && !m.adaptiveVsync && m.lastShown > 0 && fullRate && m.fullRateBefore) {
    // A present that waits for the blank turns a frame a little too slow for the display into
    // two refreshes; while that keeps happening vsync goes off (see VsyncGovernor).
    const bool was = m.governor.On();
    if (m.governor.Frame(shown - m.lastShown, shown - m.frameStart, m.refresh) != was) {
      const bool on = m.governor.On();
      if (SDL_RenderSetVSync(m.renderer, on ? 1 : 0) == 0)
        Log::Info(on ? "[Window] frames fit the display again: vsync back on"
                     : "[Window] frames keep missing the display's refresh: vsync off until they fit");
    }
  }
  m.lastShown = shown;
  m.fullRateBefore = fullRate;
  double period = cap > 0 ? 1.0 / cap : 0;
  // With vsync the present already waited; the cap then only stops a display that does not
  // really wait (or runs far faster) from spinning the CPU.
  if (period > 0 && m.vsync && m.governor.On() && cap == m.opts.fpsCap) period -= 0.002;
  const double sleep = m.pacer.After(shown, period);
  if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
  m.frameStart = sleep > 0 ? m.Now() : shown;
}

double SdlBackend::RefreshPeriod() const { return mImpl->refresh; }

void SdlBackend::SetFpsCap(int fps) {
  mImpl->opts.fpsCap = fps;
  mImpl->pacer.Reset();
}

Pixels SdlBackend::ReadPixels(bool lastPresented) {
  Impl& m = *mImpl;
  if (lastPresented && m.opts.keepFrames && !m.opts.drawOnRead && !m.lastFrame.rgba.empty()) return m.lastFrame;
  mRenderer->Submit();
  Pixels p;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(m.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return p;
  p.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), w * 4) != 0) {
    Log::Warn(std::string("[Window] cannot read the picture back: ") + SDL_GetError());
    p.rgba.clear();
    return p;
  }
  p.width = w;
  p.height = h;
  return p;
}

bool SdlBackend::OpenURL(const std::string& urlIn) {
  std::string url = urlIn;
#ifdef __EMSCRIPTEN__
  // The page cannot show a file of its own memory: the data folder's pages are served beside
  // it ("file:///data/pages/x.html" -> "data/pages/x.html"), opened in a new tab.
  if (const std::string inData = "file:///data/"; url.rfind(inData, 0) == 0) url = url.substr(std::string("file:///").size());
#endif
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warn("[SdlBackend] cannot open " + url + " in a browser: " + SDL_GetError());
    return false;
  }
  Log::Info("[SdlBackend] opened " + url + " in the browser");
  return true;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
  Pixels p = ReadPixels(true);
  if (p.rgba.empty()) {
    Log::Error("[Screenshot] nothing to write to '" + path + "'");
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error(std::string("[Screenshot] ") + SDL_GetError());
    return false;
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    Log::Error("[Screenshot] cannot write '" + path + "': " + IMG_GetError());
    return false;
  }
  Log::Info("[Screenshot] wrote " + path + " (" + std::to_string(p.width) + "x" + std::to_string(p.height) + ")");
  return true;
}

void SdlBackend::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(mImpl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warn(std::string("[Window] full screen: ") + SDL_GetError());
  mRenderer->RefreshSize();
  mRenderer->ForceRedraw();
}

bool SdlBackend::Fullscreen() const {
  return (SDL_GetWindowFlags(mImpl->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

WindowPlacement SdlBackend::Placement() const {
  WindowPlacement p = mImpl->normal;
  p.fullscreen = Fullscreen();
  return p;
}

void SdlBackend::WindowSize(int& w, int& h) const { SDL_GetWindowSize(mImpl->window, &w, &h); }

void SdlBackend::SetWindowSize(int w, int h) {
  SDL_SetWindowSize(mImpl->window, std::max(w, 320), std::max(h, 240));
  mRenderer->RefreshSize();
  mRenderer->ForceRedraw();
}

std::string SdlBackend::RendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(mImpl->renderer, &info) != 0 || !info.name) return {};
  return info.name;
}

bool SdlBackend::IsSoftware() const { return mImpl->software; }

uint64_t SdlBackend::PresentedFrames() const { return mImpl->presented; }

bool ShowMessageBox(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace platform::sdl

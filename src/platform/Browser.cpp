#include "platform/Browser.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/StaticState.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform::browser {

bool FetchedOnDemand(const std::string& path) {
  const std::string bundles = std::string(kDataDir) + "/bundles/";
  return kInBrowser && path.rfind(bundles, 0) == 0 && path.find("/../") == std::string::npos;
}

#ifndef __EMSCRIPTEN__

void PersistSaves() {}
void OnPageHidden(std::function<void()>) {}
void FrameWorked(double) {}

}  // namespace platform::browser

#else

namespace {

std::function<void()>& HiddenHook() {
  static std::function<void()> hook;
  return hook;
}

// The frames' work, reported every kReportFrames frames.
constexpr size_t kReportFrames = 600;
struct FrameFigures {
  uint64_t frames = 0;
  std::vector<double> window;
};
FrameFigures& Figures() {
  static FrameFigures f;
  return f;
}

const StaticState::Registration kReset{"Browser", [] {
                                         HiddenHook() = nullptr;
                                         Figures() = {};
                                       }};

}  // namespace

void PersistSaves() {
  // FS.syncfs(false) copies the changed files of the IndexedDB mount back to the database.
  EM_ASM({
    var s = Module.seekwellSync || (Module.seekwellSync = {busy : false, again : false, done : 0});
    function run() {
      s.busy = true;
      FS.syncfs(false, function(err) {
        s.busy = false;
        if (err) console.warn("[Browser] the save could not be written to the browser's storage: " + err);
        else s.done++;
        if (s.again) {
          s.again = false;
          run();
        }
      });
    }
    if (s.busy) s.again = true;
    else run();
  });
}

void OnPageHidden(std::function<void()> save) { HiddenHook() = std::move(save); }

void PageHidden() {
  if (auto& hook = HiddenHook()) hook();
  PersistSaves();
}

void FrameWorked(double ms) {
  FrameFigures& f = Figures();
  if (++f.frames == 1) {
    // The browser's clock counts from the moment the page began loading.
    const double sinceLoad = emscripten_get_now();
    Log::Info(fmt::format("[Browser] first frame drawn {:.0f} ms after the page began loading", sinceLoad));
    EM_ASM({ Module.seekwellFigures = {firstFrameMs : $0}; }, sinceLoad);
  }
  f.window.push_back(ms);
  if (f.window.size() < kReportFrames) return;
  std::vector<double> sorted = f.window;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : sorted) sum += v;
  const double mean = sum / static_cast<double>(sorted.size());
  const double p95 = sorted[sorted.size() * 95 / 100];
  Log::Info(fmt::format("[Browser] frame work over {} frames: mean {:.2f} ms, p95 {:.2f} ms", sorted.size(), mean, p95));
  EM_ASM({ Module.seekwellFigures = Object.assign(Module.seekwellFigures || {}, {frameMeanMs : $0, frameP95Ms : $1, frames : $2}); },
         mean, p95, static_cast<double>(f.frames));
  f.window.clear();
}

}  // namespace platform::browser

// Called by the page (web/pre.js) when it is hidden or left.
extern "C" EMSCRIPTEN_KEEPALIVE void seekwell_page_hidden() { platform::browser::PageHidden(); }

#endif

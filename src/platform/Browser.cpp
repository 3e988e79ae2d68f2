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
bool SavesKept() { return true; }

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
  double lastEnd = 0;                 // when the last frame's work ended (browser clock, ms)
  std::vector<double> work, interval;  // of the frames since the last report
};

// Mean and 95th percentile of `v`.
std::pair<double, double> MeanP95(std::vector<double> v) {
  if (v.empty()) return {0, 0};
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  return {sum / static_cast<double>(v.size()), v[v.size() * 95 / 100]};
}
FrameFigures& Figures() {
  static FrameFigures f;
  return f;
}

const StaticState::Registration kReset{"Browser", [] {
                                         HiddenHook() = nullptr;
                                         Figures() = {};
                                       }};

}  // namespace

bool SavesKept() { return EM_ASM_INT({ return Module.seekwellSavesKept === false ? 0 : 1; }) != 0; }

void PersistSaves() {
  // Without IndexedDB there is nothing to write to (the page has said so once).
  if (!SavesKept()) return;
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
  const double now = emscripten_get_now();
  if (++f.frames == 1) {
    // The browser's clock counts from the moment the page began loading.
    Log::Info(fmt::format("[Browser] first frame drawn {:.0f} ms after the page began loading", now));
    EM_ASM({ Module.seekwellFigures = {firstFrameMs : $0}; }, now);
  } else {
    // From one frame's end to the next: the whole frame as the page sees it, the drawing the
    // browser does after our work included.
    f.interval.push_back(now - f.lastEnd);
  }
  f.lastEnd = now;
  f.work.push_back(ms);
  if (f.work.size() < kReportFrames) return;
  const auto [workMean, workP95] = MeanP95(std::move(f.work));
  const auto [gapMean, gapP95] = MeanP95(std::move(f.interval));
  f.work.clear();
  f.interval.clear();
  Log::Info(fmt::format("[Browser] {} frames: work mean {:.2f} ms, p95 {:.2f} ms; frame mean {:.2f} ms, p95 {:.2f} ms",
                        kReportFrames, workMean, workP95, gapMean, gapP95));
  EM_ASM(
      {
        Module.seekwellFigures = Object.assign(Module.seekwellFigures || {}, {
          workMeanMs : $0, workP95Ms : $1, frameMeanMs : $2, frameP95Ms : $3, frames : $4
        });
      },
      workMean, workP95, gapMean, gapP95, static_cast<double>(f.frames));
}

}  // namespace platform::browser

// Called by the page (web/pre.js) when it is hidden or left.
extern "C" EMSCRIPTEN_KEEPALIVE void seekwell_page_hidden() { platform::browser::PageHidden(); }

#endif

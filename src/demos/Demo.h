#pragma once
// A small playable scene that shows the engine working in a window: a large picture drawn by
// our own code to pan with one finger (or the mouse) and to zoom with two (or the wheel, or
// ctrl+drag), a few hidden things to tap (one of them a silhouette), a hint that puts a
// spotlight on the next one, buttons, and Chinese and Latin text. Reached with --demo.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/App.h"

namespace seekwell {

struct DemoInfo {
  platform::GameObject* root = nullptr;
  platform::GameObject* camera = nullptr;
  platform::GameObject* canvas = nullptr;
  int items = 0;
};

// Builds the demo into the app's world (camera, picture, items, UI, event system).
DemoInfo BuildDemo(platform::App& app);

// The big picture as RGBA8 pixels (deterministic), for the demo and the benchmarks.
std::vector<uint8_t> DemoPicture(int width, int height);

}  // namespace seekwell

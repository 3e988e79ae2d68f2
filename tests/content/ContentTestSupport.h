#pragma once
// Small helpers shared by the content tests: a temporary folder and a frame pump that waits
// for work finishing on other threads (web transfers).
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/TempDir.h"
#include "TestApp.h"

namespace content_test {

struct TempDir {
  testing_support::TempDir dir;
  std::filesystem::path path{dir.path()};
  std::string str() const { return path.string(); }
  std::string operator/(const std::string& rel) const { return (path / rel).string(); }
};

// Steps frames until pred() holds; transfers run in real time, so each frame yields briefly.
// False when `seconds` of real time pass first.
inline bool PumpUntil(testing_support::TestApp& t, const std::function<bool()>& pred, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    t.app->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace content_test

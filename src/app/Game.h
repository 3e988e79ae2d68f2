#pragma once
// Entry point shared by the executable and by tests that drive the real main loop.
#include <functional>
#include <string>

namespace platform {
class App;
}

namespace seekwell {

// The demo modes (--demo, --demo-ui, --demo-scene NAME, --demo-rescue NAME). Their code is not
// part of the game library: the executable hands the builders in. A mode asked for whose
// builder is missing is refused on the command line.
struct DemoBuilders {
  std::function<void(platform::App&)> demo;
  std::function<void(platform::App&)> ui;
  std::function<void(platform::App&, const std::string&)> scene;
  std::function<void(platform::App&, const std::string&)> rescue;
};

int RunGame(int argc, char** argv, const DemoBuilders& demos = {});

}  // namespace seekwell

#include "app/Game.h"

#include <cstdio>
#include <memory>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"

namespace seekwell {

int RunGame(int argc, char** argv) {
  (void)argc;
  (void)argv;
  platform::Log::Info("[Seekwell] no window yet: running the headless game loop");
  platform::App app(std::make_unique<platform::HeadlessBackend>());
  return app.Run(60);
}

}  // namespace seekwell

#pragma once
// A fresh headless App for one test: fixed step, nothing shared with other tests.
#include <memory>

#include "platform/App.h"
#include "platform/headless/HeadlessBackend.h"

namespace testing_support {

struct TestApp {
  platform::HeadlessBackend* backend;
  std::unique_ptr<platform::App> app;
  explicit TestApp(double step = 1.0 / 60.0, int w = 1280, int h = 720) {
    auto b = std::make_unique<platform::HeadlessBackend>(step, w, h);
    backend = b.get();
    app = std::make_unique<platform::App>(std::move(b));
  }
  platform::World& world() { return app->world(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  // Steps until game time passes t seconds more.
  void Seconds(double t) { Frames(static_cast<int>(t / backend->Step() + 0.5)); }
};

}  // namespace testing_support

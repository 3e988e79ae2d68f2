#pragma once
// A headless world with the screen frame (canvas, curtain, panels, screen manager) and helpers
// to make test screens with or without a dimmer and a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestApp.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "screens/BaseScreen.h"
#include "screens/ScreenFrame.h"
#include "screens/UiKit.h"
#include "util/BrixTools.h"

namespace screens_test {

class TestScreen : public platform::ComponentT<TestScreen, korvix::ui::BaseScreen> {
 public:
  void setScreenType() override {}
};

struct ScreenWorld {
  std::unique_ptr<testing_support::TestApp> t;
  std::unique_ptr<korvix::ui::UiArt> art;
  korvix::ui::ScreenFrame frame;

  explicit ScreenWorld(int w = 1280, int h = 720) {
    platform::StaticState::ResetAll();
    t = std::make_unique<testing_support::TestApp>(1.0 / 60.0, w, h);
    // No art: every element draws as a flat colour, which is all the behaviour needs.
    art = std::make_unique<korvix::ui::UiArt>(t->app->renderer(), std::string("{\"sprites\":{}}"), std::string());
    frame = korvix::ui::BuildScreenFrame(*t->app, *art);
    t->Frames(1);
  }
  ~ScreenWorld() {
    t.reset();
    platform::StaticState::ResetAll();
  }
  platform::App& app() { return *t->app; }
  void Frames(int n) { t->Frames(n); }
  void Seconds(double s) { t->Seconds(s); }

  // A screen under the frame's screen layer: with a dimmer and/or a window, popup or not.
  TestScreen* MakeScreen(const std::string& name, bool popup, bool fader = true, bool window = true) {
    using namespace korvix::ui;
    platform::GameObject* s = kit::Fill(frame.screens, name);
    s->SetActive(false);
    auto* screen = s->AddComponent<TestScreen>();
    screen->isPopup = popup;
    if (fader) screen->backgroundFaderImg = platform::MakeHandle(kit::MakeDimmer(s));
    if (window) {
      kit::Window w = kit::MakeWindow(*art, s, "Window", {600, 400}, name);
      screen->windowRt = platform::MakeHandle(w.root->GetComponent<platform::RectTransform>());
    }
    return screen;
  }
};

}  // namespace screens_test

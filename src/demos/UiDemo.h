#pragma once
// A look at the screen framework before the game flow exists (--demo-ui): the curtain closed
// over the backdrop, the coins and lives panels sliding in, a sample screen (a free-coins offer
// with a progress bar and the busy indicator) and, over it, a sample popup (the exit question).
// The buttons work: collect coins (the count rolls), spend some (a "-N" label floats), open and
// close the popup; the back key closes the top-most one. The store runs on preferences held in
// memory, so nothing the player has is touched.
#include "platform/App.h"
#include "screens/BaseScreen.h"
#include "screens/ScreenFrame.h"

namespace korvix::ui {

// A plain screen of the demo: a BaseScreen with no behaviour of its own.
class DemoScreen : public platform::ComponentT<DemoScreen, BaseScreen> {
 public:
  void setScreenType() override { BaseScreen::SetCurrentScreenType(ScreenTypes::Other); }
};

struct UiDemoInfo {
  ScreenFrame frame;
  DemoScreen* screen = nullptr;
  DemoScreen* popup = nullptr;
  CirclePreloader* busy = nullptr;
};

UiDemoInfo BuildUiDemo(platform::App& app);

}  // namespace korvix::ui

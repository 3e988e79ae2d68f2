#pragma once
// The "no network" banner at the top edge of the main canvas and the InternetChecker that
// slides it in, as the game scene lays them out. The banner draws above the screens and the
// currency panels and lets presses through to what lies below.
#include "content/InternetChecker.h"
#include "screens/ScreenFrame.h"

namespace korvix::ui {

InternetChecker* BuildConnectionBanner(const UiArt& art, const ScreenFrame& frame);

}  // namespace korvix::ui

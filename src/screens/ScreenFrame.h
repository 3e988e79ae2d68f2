#pragma once
// The frame every screen is shown in, as the game scene lays it out: the main UI canvas (design
// size 1920 x 1080, matched on height, so wider screens get more room at the sides), the
// curtain with its width per aspect class, the layer the screens go into, the coins and lives
// panels above them, and the screen manager that ties them together.
#include <memory>

#include "platform/App.h"
#include "platform/Object.h"
#include "platform/ui/Canvas.h"
#include "screens/BackCurtainAnimation.h"
#include "screens/CirclePreloader.h"
#include "screens/CurrencyPanels.h"
#include "screens/MainCanvas.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"

namespace korvix::ui {

struct ScreenFrame {
  static constexpr float kDesignWidth = 1920, kDesignHeight = 1080;

  platform::GameObject* root = nullptr;     // holds everything below (and the event system)
  platform::Canvas* canvas = nullptr;       // the main UI canvas
  platform::GameObject* screens = nullptr;  // screens and popups are built under this layer
  UIManager* manager = nullptr;
  BackCurtainAnimation* curtain = nullptr;
  CoinsPanel* coins = nullptr;
  LifePanel* lives = nullptr;
  MainCanvas* mainCanvas = nullptr;
};

// Curtain half width for an aspect class on the design canvas: half the canvas plus an overlap.
float CurtainWidthFor(brixtools::BrixTools::RatioTypes t);

// Builds the frame into the app's world, inactive until `activate` (set the fields of further
// components first, as a scene file would, then activate the root).
ScreenFrame BuildScreenFrame(platform::App& app, const UiArt& art, bool activate = true);

// A busy indicator: `cells` dots on a ring, under parent.
CirclePreloader* MakeBusyIndicator(const UiArt& art, platform::GameObject* parent, platform::Vec2 anchor,
                                   platform::Vec2 pos, float diameter, int cells = 8);

}  // namespace korvix::ui

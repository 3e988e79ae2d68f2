#pragma once
// A look at the failure-and-rescue screens on their own (--demo-rescue NAME): the screen frame
// with the coins and lives panels and one of the screens open over the closed curtain, with
// the store on preferences held in memory (nothing the player has is touched). NAME is one of
// addtime, bomb, lifelose, refill-lives, refill-hints, freecoins. The buttons work: adverts
// are the desktop advert card, purchases spend the demo's coins.
#include <string>

#include "platform/App.h"
#include "screens/RescueScreens.h"

namespace korvix::ui {

struct RescueDemoInfo {
  ScreenFrame frame;
  RescueScreens screens;
  bool known = false;  // NAME was one of the screens
};

RescueDemoInfo BuildRescueDemo(platform::App& app, const std::string& name);

}  // namespace korvix::ui

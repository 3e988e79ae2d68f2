#pragma once
// The lessons' layer on the level screen: the fader, the spotlight, the layer the hint button
// is lifted into, the arrow, the bubble and the continue button, on top of the level's canvas
// (below the screens), with the tutorial manager and TutorialGameUI wired to the level
// controller, the timer label, the hint button and the items panel.
#include <functional>
#include <string>

#include "platform/scene2d/Sprite.h"
#include "rules/LevelScreenRig.h"

namespace korvix {

class TutorialGameUI;
class TutorialManager;

struct TutorialRig {
  platform::GameObject* root = nullptr;
  TutorialGameUI* ui = nullptr;
  TutorialManager* manager = nullptr;
};

// Builds the layer over `level` and wires it (the level controller then starts the lessons).
// `art` gives the UI art by name; without it (or for a name it lacks) flat colours stand in.
TutorialRig BuildTutorialUI(platform::World& world, const LevelScreenRig& level,
                            const std::function<platform::SpritePtr(const std::string&)>& art = {});

}  // namespace korvix

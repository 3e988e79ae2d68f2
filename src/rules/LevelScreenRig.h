#pragma once
// The level screen in code: the game camera, the UI canvas with the items panel, the
// feedback pools, the hint and pause buttons, the combo indicator, the timer and star labels,
// and the level controller wired to all of them. The game's main scene, the autoplay bot
// and the tests build the same screen with it.
#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/scene2d/Sprite.h"
#include "platform/scene2d/Camera.h"
#include "platform/ui/Canvas.h"
#include "scene/FeedbackIcons.h"

namespace platform {
class Button;
}

namespace korvix {

class HOGamePlayController;
class BoosterHintBtn;
class ComboIndicator;
class ComboScoreManager;
class TimerText;
class StarsScoreText;
class SceneShifter;
namespace ui {
class ItemsContainer;
}

struct LevelScreenOptions {
  platform::Vec2 referenceResolution{1024, 768};
  int panelSlots = 10;
  float panelHeight = 112;
  // The UI art by name (round buttons, icons, plates); without it, or for a name it does not
  // know, the pieces draw as flat colours with text marks.
  std::function<platform::SpritePtr(const std::string&)> art;
};

struct LevelScreenRig {
  platform::Camera* camera = nullptr;  // shows the scene (the level's hogCamera)
  platform::Canvas* canvas = nullptr;
  ui::ItemsContainer* panel = nullptr;
  ui::FeedbackPools pools;
  BoosterHintBtn* hintBtn = nullptr;
  platform::Button* hintButton = nullptr;
  platform::Button* pauseBtn = nullptr;
  ComboIndicator* combo = nullptr;
  ComboScoreManager* comboManager = nullptr;
  TimerText* timer = nullptr;
  StarsScoreText* stars = nullptr;
  SceneShifter* shifter = nullptr;
  platform::GameObject* hintParticles = nullptr;  // carries the HintMarker
  platform::GameObject* timerPanel = nullptr;     // shown only in levels with a time limit
  platform::GameObject* bombIcon = nullptr;       // shown only in bomb levels (it beats)
  platform::GameObject* zoomInfo = nullptr;       // the zoom read-out, while zoomed in
  platform::GameObject* scrollBar = nullptr;      // where the view is, while zoomed in
  HOGamePlayController* controller = nullptr;
};

// Builds the screen in `world` (an EventSystem is added when the world has none).
LevelScreenRig BuildLevelScreen(platform::World& world, const LevelScreenOptions& options = {});

}  // namespace korvix

#pragma once
// Sounds and vibrations asked for by the hidden-object scene. Sounds go to the game's sound
// manager unless a hook takes them (tests record what was asked); vibration goes to the
// device hook the game installs (none: no vibration).
#include <functional>
#include <string>
#include <vector>

namespace korvix {

class SceneFeedback {
 public:
  // Plays a sound by its AudioType name ("GAME_RIGHT", "GAME_WRONG", ...).
  static std::function<void(const std::string& audioType)> playSound;
  // Whether the device can vibrate, and a vibration of a number of milliseconds.
  static std::function<bool()> hasVibrator;
  static std::function<void(int ms)> vibrate;

  static void PlaySound(const std::string& audioType);
  // Vibrates when the device can and the player has vibration on.
  static void Vibrate(int ms);
  // Back to no hooks.
  static void Reset();
};

}  // namespace korvix

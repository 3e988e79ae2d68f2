#include "scene/SceneFeedback.h"

#include "core/GlobalGameData.h"

namespace korvix {

std::function<void(const std::string&)> SceneFeedback::playSound;
std::function<bool()> SceneFeedback::hasVibrator;
std::function<void(int)> SceneFeedback::vibrate;

void SceneFeedback::PlaySound(const std::string& audioType) {
  if (playSound) playSound(audioType);
}

void SceneFeedback::Vibrate(int ms) {
  if (!vibrate || !hasVibrator || !hasVibrator()) return;
  if (!GlobalGameData::VibroEnabled()) return;
  vibrate(ms);
}

void SceneFeedback::Reset() {
  playSound = nullptr;
  hasVibrator = nullptr;
  vibrate = nullptr;
}

}  // namespace korvix

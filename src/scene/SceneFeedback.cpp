#include "scene/SceneFeedback.h"

#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "util/AudioManager.h"

namespace korvix {

std::function<void(const std::string&)> SceneFeedback::playSound;
std::function<bool()> SceneFeedback::hasVibrator;
std::function<void(int)> SceneFeedback::vibrate;

void SceneFeedback::PlaySound(const std::string& audioType) {
  if (playSound) return playSound(audioType);
  // No hook: the game's sound manager plays it (nothing when there is none).
  if (auto t = AudioTypeFromName(audioType))
    AudioManager::OpenAudio(*t);
  else
    platform::Log::Warn("[SceneFeedback] no sound named " + audioType);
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

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"SceneFeedback", &korvix::SceneFeedback::Reset};
}  // namespace

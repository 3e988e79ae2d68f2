#include "platform/Tween.h"

namespace platform {
void TweenManager::Update(float, float) {}
}  // namespace platform

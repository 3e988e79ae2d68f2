#pragma once
// A short glow of a text label: its outline swells and fades over a duration. Used by the
// combo label and the score label when their value changes.
#include "platform/Tween.h"

namespace platform {
class Text;
}

namespace korvix {

struct TextGlow {
  static constexpr float kMaxWidth = 2.5f;
  // A tween (linked to the text) that glows `text` for `duration` seconds and leaves it with
  // no outline; an empty tween for a null text.
  static platform::Tween Anim(platform::TweenManager& tw, platform::Text* text, float duration);
};

}  // namespace korvix

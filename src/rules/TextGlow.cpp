/*
 * Swells and fades a label's outline with one linear tween that holds the label by handle, so a
 * step after its destruction does nothing.
 */
#include "rules/TextGlow.h"

#include "platform/ui/Text.h"

namespace korvix {

platform::Tween TextGlow::Anim(platform::TweenManager& tw, platform::Text* text, float duration) {
  if (!text) return {};
  auto h = platform::MakeHandle(text);
  text->outlineColor = {1.f, 0.95f, 0.6f, 0.8f};
  // 0 -> peak -> 0 as one number tween over [0, 1].
  return tw
      .Number(0.f, 1.f, duration,
              [h](float k) {
                if (!h) return;
                // k = 0.25 gives up = 0.5 and width 1.25; k = 0.5 gives the full 2.5.
                const float up = k < 0.5f ? k * 2.f : (1.f - k) * 2.f;
                h->outlineWidth = up * kMaxWidth;
              })
      .SetEase(platform::Ease::Linear)
      .SetLink(text);
}

}  // namespace korvix

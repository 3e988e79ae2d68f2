#pragma once
// Easing curves for tweens: each maps normalised time t in [0, 1] to eased progress, with
// f(0) = 0 and f(1) = 1 (the back and elastic curves overshoot in between). Curves are named
// as animation tools name them ("Linear", "OutQuad", "InOutSine", ...), so content and code can
// refer to them by text.
#include <optional>
#include <string_view>

namespace platform {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The usual overshoot of the back curves (about 10 % past the target for OutBack).
constexpr float kDefaultOvershoot = 1.70158f;

// Eased progress at t (clamped to [0, 1]). `overshoot` shapes the back curves and is the
// amplitude (at least 1) of the elastic curves; the other curves ignore it.
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot);

// "OutQuad" -> Ease::OutQuad. The match ignores case and a leading "Ease." so that names
// copied from animation tools work; an unknown name gives nullopt.
std::optional<Ease> EaseFromName(std::string_view name);
// Ease::OutQuad -> "OutQuad".
const char* EaseName(Ease ease);

}  // namespace platform

#pragma once
// Small builders for the shell's own drawn panels and the desktop advert card: flat coloured
// boxes, labels and labelled buttons on a UI canvas.
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix::shell {

// Reference size of the shell's canvases (landscape; matched half by width, half by height).
inline constexpr platform::Vec2 kShellReference{1280, 720};

// A child that covers its whole parent.
platform::GameObject* Stretched(platform::World& w, platform::GameObject* parent, const std::string& name);
// A child of a fixed size, placed by one anchor point (also its pivot) plus an offset.
platform::GameObject* Placed(platform::World& w, platform::GameObject* parent, const std::string& name,
                             platform::Vec2 anchor, platform::Vec2 offset, platform::Vec2 size);
// A flat colour box on the object (a raycast target, so it takes presses over it).
platform::Image* Box(platform::GameObject* o, platform::Color c);
// A centred label filling the object.
platform::Text* Label(platform::World& w, platform::GameObject* parent, const std::string& text, float size,
                      platform::Color c = platform::Color::White(), platform::TextAlign align = platform::TextAlign::Center);
// A button with a background and a centred caption.
platform::Button* LabelButton(platform::World& w, platform::GameObject* parent, const std::string& name,
                              const std::string& caption, platform::Vec2 anchor, platform::Vec2 offset,
                              platform::Vec2 size, platform::Color bg);
// The caption text of a button made by LabelButton (nullptr when it has none).
platform::Text* CaptionOf(const platform::Button* b);

}  // namespace korvix::shell

#pragma once
// A keyboard key that clicks a button, for desktop players: the hint button answers H, the
// pause button P or Space. The key clicks the button only while a click at the button's centre
// would reach it (it is shown, interactable and nothing covers it) and `when` (if set) agrees,
// so a key never reaches a button hidden under a screen. The first shortcut that clicks takes
// the key for the frame.
#include <functional>

#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/ui/Selectable.h"

namespace platform {

class KeyShortcut : public ComponentT<KeyShortcut> {
 public:
  Key key = Key::Other;
  Handle<Button> button;        // defaults to the Button on the same object
  std::function<bool()> when;   // an extra condition, e.g. only on one form of a screen

  // Whether the key would click the button now.
  bool Reachable() const;

  void Awake() override;
  void Update() override;
  void RemapReferences(const CloneMap& m) override { m.Remap(button); }
};

// Adds a shortcut for `key` to the button's object.
KeyShortcut* AddKeyShortcut(Button* button, Key key, std::function<bool()> when = nullptr);

}  // namespace platform

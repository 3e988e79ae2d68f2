/*
 * Polls its key in each Update and, once the extra condition and Reachable agree, takes the key
 * and presses the button; Reachable decides by casting a UI ray at the middle of the button's
 * screen rectangle.
 */
#include "platform/ui/KeyShortcut.h"

#include "platform/App.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void KeyShortcut::Awake() {
  if (!button && gameObject())
    if (auto* b = gameObject()->GetComponent<Button>()) button = MakeHandle(b);
}

bool KeyShortcut::Reachable() const {
  Button* b = button.Get();
  if (!b || !b->IsActiveAndEnabled() || !b->IsInteractable()) return false;
  auto* rt = b->gameObject()->GetComponent<RectTransform>();
  EventSystem* es = EventSystem::Current(*gameObject()->world());
  if (!rt || !es) return false;
  const Rect r = rt->ScreenRect();
  const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  // The ray may hit a child of the button, such as a label, so the nearest click handler above the
  // hit is compared, not the hit itself.
  return GetEventHandler<IPointerClickHandler>(es->RaycastUI(centre).object) == b->gameObject();
}

void KeyShortcut::Update() {
  Input& in = app().input();
  if (!in.KeyPressed(key) || (when && !when()) || !Reachable()) return;
  // Taken before the press, so the key is already used up when the button's handlers run.
  in.Consume(key);
  Handle<Button> b = button;
  b->Press();
}

KeyShortcut* AddKeyShortcut(Button* button, Key key, std::function<bool()> when) {
  if (!button || !button->gameObject()) return nullptr;
  auto* s = button->gameObject()->AddComponent<KeyShortcut>();
  s->key = key;
  s->button = MakeHandle(button);
  s->when = std::move(when);
  return s;
}

}  // namespace platform

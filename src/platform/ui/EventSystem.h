#pragma once
// Pointer dispatch for one world. Every frame, right after input is read, each touch is cast
// against the UI first (the top-most raycast target of the canvases, highest sorting order
// first) and, when no UI element is under the finger, against the scene: through each camera
// (front-most first) whose rectangle holds the finger, the front-most enabled collider under
// it wins (highest sorting layer and order of the SpriteRenderer on its object, then later
// in tree order).
//
// The object hit (or the nearest ancestor that handles the event) gets OnPointerDown when the
// touch begins; when the finger lifts, the same object gets OnPointerUp wherever the finger
// is, and OnPointerClick when the finger lifts over that same object. Drag handlers get
// OnBeginDrag once the finger has moved pixelDragThreshold pixels, OnDrag while it moves and
// OnEndDrag at the release. A target destroyed or disabled in between receives nothing more.
// A cancelled touch gets its pointer-up but no click.
//
// A mouse pointer resting over the window (Input::Hover) hovers the UI element under it: the
// nearest object with an enter handler gets OnPointerEnter, and OnPointerExit when the pointer
// leaves it, leaves the window or the element stops being the top one. The scene is never
// hovered (that would give hidden items away). While a press is held the hover stays as it is.
#include <vector>

#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/scene2d/PointerEvents.h"

namespace platform {

class Camera;

struct RaycastResult {
  GameObject* object = nullptr;
  Camera* camera = nullptr;  // scene hits and camera canvases
  Vec3 worldPosition;
  bool isUI = false;
  explicit operator bool() const { return object != nullptr; }
};

class EventSystem : public ComponentT<EventSystem> {
 public:
  EventSystem() = default;
  EventSystem(const EventSystem& o) : ComponentT(o), pixelDragThreshold(o.pixelDragThreshold) {}

  float pixelDragThreshold = 10;

  // The first active, enabled EventSystem of the world, or nullptr.
  static EventSystem* Current(World& world);

  // What a press at this screen point would hit.
  RaycastResult Raycast(Vec2 screen) const;
  RaycastResult RaycastUI(Vec2 screen) const;
  RaycastResult RaycastScene(Vec2 screen) const;
  bool IsPointerOverUI(Vec2 screen) const { return static_cast<bool>(RaycastUI(screen)); }

  // One frame of dispatch from the input's touch list (called by the App after input).
  void Process(const Input& input);
  // Touches currently tracked (pressed and not yet released).
  size_t ActivePointerCount() const { return mPointers.size(); }
  // The object the mouse pointer hovers, or nullptr.
  GameObject* Hovered() const { return mHovered.Get(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Pointer {
    PointerEventData data;
    bool seen = false;
  };
  void Press(const Touch& t);
  void Move(Pointer& p, const Touch& t);
  void Release(Pointer& p, const Touch& t, bool cancelled);
  void SetHovered(GameObject* target, Vec2 position);
  std::vector<Pointer> mPointers;
  Handle<GameObject> mHovered;
};

// Sends an event to every active, enabled component of target implementing Handler.
// Returns whether any component received it.
template <class Handler, class Fn>
bool ExecuteEvent(GameObject* target, Fn&& fn) {
  if (!target) return false;
  std::vector<std::pair<Handle<Component>, Handler*>> receivers;
  for (auto* c : target->GetComponents<Component>())
    if (auto* h = dynamic_cast<Handler*>(c); h && c->IsActiveAndEnabled()) receivers.emplace_back(MakeHandle(c), h);
  bool any = false;
  for (auto& [comp, h] : receivers) {
    // An earlier receiver may have destroyed or disabled a later one.
    if (!comp || !comp->IsActiveAndEnabled()) continue;
    fn(*h);
    any = true;
  }
  return any;
}

// The object itself or the nearest ancestor with an active, enabled Handler, or nullptr.
template <class Handler>
GameObject* GetEventHandler(GameObject* o) {
  for (; o; o = o->Parent())
    for (auto* c : o->GetComponents<Component>())
      if (dynamic_cast<Handler*>(c) && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

}  // namespace platform

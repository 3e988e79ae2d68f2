#pragma once
// Pointer events delivered by the EventSystem to components, as phones report touches.
// A component receives an event by implementing the matching interface, for example
//   class Item : public ComponentT<Item>, public IPointerDownHandler, public IPointerUpHandler
// Events go to every active, enabled component of the target object that implements the
// interface; the target is the object hit or the nearest ancestor that handles the event.
#include "platform/Handle.h"
#include "platform/Math.h"

namespace platform {

class Camera;
class GameObject;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position;       // current position, screen pixels (y up)
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the previous frame
  Handle<Camera> pressEventCamera;  // camera whose view took the press (none for overlay UI)
  Handle<Camera> enterEventCamera;  // camera of the current hit
  Handle<GameObject> pointerPressRaycast;    // object hit when the press began
  Handle<GameObject> pointerCurrentRaycast;  // object under the pointer now
  Handle<GameObject> pointerPress;           // object that received the press
  Handle<GameObject> pointerDrag;            // object receiving drag events
  Vec3 worldPosition;   // world point of the current hit (screen pixels for overlay UI)
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  double pressTime = 0;  // real time of the press
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Called at the press for the object that would be dragged; it may turn off the drag
// threshold (a slider follows the finger at once).
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// The mouse pointer came to rest over the object, or left it (desktop hover; touches have none).
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};

}  // namespace platform

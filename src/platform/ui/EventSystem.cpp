#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/scene2d/Camera.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

EventSystem* EventSystem::Current(World& world) {
  // The first active, enabled system in tree order.
  EventSystem* best = nullptr;
  world.ForEachRegistered<EventSystem>([&](EventSystem* e) {
    if (e->IsActiveAndEnabled() && (!best || World::TreeOrderLess(e, best))) best = e;
  });
  return best;
}

void EventSystem::OnEnable() {
  mPointers.clear();
  gameObject()->world()->Register(this);
  App& a = app();
  a.OnInputReady.Add(this, [this, &a] {
    // Only the first system of the world dispatches, so two never deliver the same press.
    if (Current(a.world()) == this) Process(a.input());
  });
}

void EventSystem::OnDisable() {
  app().OnInputReady.Remove(this);
  gameObject()->world()->Unregister(this);
  mPointers.clear();
  SetHovered(nullptr, {});
}

RaycastResult EventSystem::RaycastUI(Vec2 screen) const {
  if (!gameObject() || !gameObject()->world()) return {};
  auto canvases = gameObject()->world()->FindAll<Canvas>();
  std::erase_if(canvases, [](Canvas* c) { return !c->AcceptsRaycasts(); });
  // Top-most canvas first; among equals, the one later in the tree (drawn later) first.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->RenderOrder() > b->RenderOrder(); });
  for (size_t i = 0; i < canvases.size();) {
    size_t j = i;
    while (j < canvases.size() && canvases[j]->RenderOrder() == canvases[i]->RenderOrder()) ++j;
    std::reverse(canvases.begin() + static_cast<long>(i), canvases.begin() + static_cast<long>(j));
    i = j;
  }
  for (Canvas* c : canvases)
    if (Graphic* g = c->RaycastTop(screen)) {
      RaycastResult r;
      r.object = g->gameObject();
      r.camera = c->EffectiveCamera();
      r.worldPosition = Vec3(c->ScreenToWorld(screen));
      r.isUI = true;
      return r;
    }
  return {};
}

RaycastResult EventSystem::RaycastScene(Vec2 screen) const {
  if (!gameObject() || !gameObject()->world()) return {};
  World& w = *gameObject()->world();
  // Enabled colliders list themselves in the world's collider index, each with a box in world
  // units kept current as things move; only those whose box holds the point get the exact
  // test. The index is in no particular order, so ties are settled by comparing tree
  // positions, and only between equals.
  ColliderIndex& index = w.Extension<ColliderIndex>();
  auto cameras = Camera::AllCameras(w);
  for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
    Camera* cam = *it;
    Rect pr = cam->PixelRect();
    if (!(screen.x >= pr.x && screen.x < pr.xMax() && screen.y >= pr.y && screen.y < pr.yMax())) continue;
    Vec3 world = cam->ScreenToWorldPoint(Vec3(screen));
    PolygonCollider2D* best = nullptr;
    int bestLayer = 0, bestOrder = 0;
    for (PolygonCollider2D* c : index.Candidates(world.xy())) {
      GameObject* o = c->gameObject();
      if (!o || o->world() != &w || !cam->SeesLayer(o->layer) || !c->OverlapPoint(world.xy())) continue;
      if (!c->IsActiveAndEnabled()) continue;  // a hook is switching it off right now
      auto* sr = o->GetComponent<SpriteRenderer>();
      int layer = sr ? sr->sortingLayer : 0, order = sr ? sr->sortingOrder : 0;
      bool wins = !best || layer > bestLayer || (layer == bestLayer && order > bestOrder) ||
                  (layer == bestLayer && order == bestOrder && World::TreeOrderLess(best, c));  // later one wins
      if (wins) {
        best = c;
        bestLayer = layer;
        bestOrder = order;
      }
    }
    if (best) {
      RaycastResult r;
      r.object = best->gameObject();
      r.camera = cam;
      r.worldPosition = world;
      return r;
    }
  }
  return {};
}

RaycastResult EventSystem::Raycast(Vec2 screen) const {
  if (auto r = RaycastUI(screen)) return r;
  return RaycastScene(screen);
}

void EventSystem::Process(const Input& input) {
  for (auto& p : mPointers) p.seen = false;
  // Work on a copy: handlers may push input or change the tree.
  std::vector<Touch> touches = input.Touches();
  for (const Touch& t : touches) {
    auto it = std::find_if(mPointers.begin(), mPointers.end(), [&](const Pointer& p) { return p.data.pointerId == t.fingerId; });
    if (t.phase == TouchPhase::Began) {
      if (it != mPointers.end()) {  // a lost release: finish the old press first
        Pointer old = *it;
        mPointers.erase(it);
        Release(old, t, true);
      }
      Press(t);
      continue;
    }
    if (it == mPointers.end()) continue;  // began before this system was enabled
    it->seen = true;
    if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
      Pointer copy = *it;
      Move(copy, t);
      auto again = std::find_if(mPointers.begin(), mPointers.end(), [&](const Pointer& p) { return p.data.pointerId == t.fingerId; });
      if (again != mPointers.end()) *again = copy;
    } else {
      Pointer done = *it;
      mPointers.erase(it);
      Release(done, t, t.phase == TouchPhase::Canceled);
    }
  }
  // Touches that vanished without a release (input cleared): end them quietly.
  std::erase_if(mPointers, [](const Pointer& p) { return !p.seen; });
  if (!mPointers.empty()) return;  // the hover waits for the press to end
  const std::optional<Vec2> hover = input.Hover();
  GameObject* over = hover ? GetEventHandler<IPointerEnterHandler>(RaycastUI(*hover).object) : nullptr;
  SetHovered(over, hover.value_or(Vec2{}));
}

void EventSystem::SetHovered(GameObject* target, Vec2 position) {
  if (target == mHovered.Get()) return;
  auto old = mHovered;
  mHovered = MakeHandle(target);
  PointerEventData d;
  d.pointerId = -1;
  d.position = d.pressPosition = position;
  auto next = mHovered;
  if (old) ExecuteEvent<IPointerExitHandler>(old.Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  if (next) ExecuteEvent<IPointerEnterHandler>(next.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::Press(const Touch& t) {
  Pointer p;
  p.seen = true;
  PointerEventData& d = p.data;
  d.pointerId = t.fingerId;
  d.position = d.pressPosition = t.position;
  d.delta = {};
  d.eligibleForClick = true;
  d.useDragThreshold = true;
  d.pressTime = app().RealTime();
  RaycastResult hit = Raycast(t.position);
  d.pointerPressRaycast = d.pointerCurrentRaycast = MakeHandle(hit.object);
  d.pressEventCamera = d.enterEventCamera = MakeHandle(hit.camera);
  d.worldPosition = hit.worldPosition;
  auto hitHandle = MakeHandle(hit.object);

  GameObject* pressTarget = GetEventHandler<IPointerDownHandler>(hit.object);
  if (!pressTarget) pressTarget = GetEventHandler<IPointerClickHandler>(hit.object);
  d.pointerPress = MakeHandle(pressTarget);
  GameObject* dragTarget = hitHandle ? GetEventHandler<IDragHandler>(hitHandle.Get()) : nullptr;
  d.pointerDrag = MakeHandle(dragTarget);
  mPointers.push_back(p);

  // Deliver after the pointer is recorded; the handlers may change anything.
  auto press = d.pointerPress;
  if (press) ExecuteEvent<IPointerDownHandler>(press.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  auto drag = d.pointerDrag;
  if (drag) ExecuteEvent<IInitializePotentialDragHandler>(drag.Get(), [&](IInitializePotentialDragHandler& h) {
    h.OnInitializePotentialDrag(d);
  });
  auto it = std::find_if(mPointers.begin(), mPointers.end(), [&](const Pointer& q) { return q.data.pointerId == t.fingerId; });
  if (it != mPointers.end()) it->data = d;
}

void EventSystem::Move(Pointer& p, const Touch& t) {
  PointerEventData& d = p.data;
  d.delta = t.position - d.position;
  d.position = t.position;
  if (t.phase != TouchPhase::Moved) return;
  if (!d.pointerDrag) return;
  if (!d.dragging) {
    float moved = Vec2::Distance(d.position, d.pressPosition);
    if (d.useDragThreshold && moved < pixelDragThreshold) return;
    d.dragging = true;
    auto drag = d.pointerDrag;
    ExecuteEvent<IBeginDragHandler>(drag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    // A drag that starts on another object than the pressed one takes over the press.
    if (d.pointerPress && !(d.pointerPress == drag)) {
      auto press = d.pointerPress;
      ExecuteEvent<IPointerUpHandler>(press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.pointerPress = {};
    }
    d.eligibleForClick = false;
  }
  if (auto drag = d.pointerDrag) ExecuteEvent<IDragHandler>(drag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, const Touch& t, bool cancelled) {
  PointerEventData& d = p.data;
  d.delta = t.position - d.position;
  if (!cancelled) d.position = t.position;
  RaycastResult over = Raycast(d.position);
  d.pointerCurrentRaycast = MakeHandle(over.object);
  d.enterEventCamera = MakeHandle(over.camera);
  d.worldPosition = over.worldPosition;
  GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(over.object);
  auto press = d.pointerPress;
  bool click = !cancelled && d.eligibleForClick && press && press.Get() == clickTarget;
  if (press) ExecuteEvent<IPointerUpHandler>(press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  if (click && press) ExecuteEvent<IPointerClickHandler>(press.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.dragging)
    if (auto drag = d.pointerDrag) ExecuteEvent<IEndDragHandler>(drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.pointerPress = {};
  d.pointerDrag = {};
}

}  // namespace platform

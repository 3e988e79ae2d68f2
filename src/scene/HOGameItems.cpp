/*
 * Implements the shared sprite helpers of scene objects and how hidden items and the background
 * answer presses. A press on a hidden item is remembered in a slot shared by all items, and the
 * release becomes OnItemClickEvent only if that same item still holds the slot and the pointer has
 * hardly moved. The background reports each release it receives and keeps its position for the
 * listener. Searchability is simply the state of the item's collider.
 */
#include "scene/HOGameItems.h"

#include <algorithm>
#include <cctype>

#include "util/Access.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "scene/SceneFeedback.h"

namespace korvix {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

// --- HOGameBaseItem ------------------------------------------------------------------------

void HOGameBaseItem::SetMaterials(const platform::SpriteMaterial& material) {
  defSpriteMat = material;
  if (auto* r = Renderer()) r->material = material;
}

platform::SpriteRenderer* HOGameBaseItem::Renderer() const {
  return gameObject() ? gameObject()->GetComponent<platform::SpriteRenderer>() : nullptr;
}

platform::PolygonCollider2D* HOGameBaseItem::Collider() const {
  return gameObject() ? gameObject()->GetComponent<platform::PolygonCollider2D>() : nullptr;
}

// --- HOGameHiddenItem ----------------------------------------------------------------------

platform::Handle<HOGameHiddenItem> HOGameHiddenItem::lastDownClickedItem;

// Event subscribers are not copied either, so a copy needs its own. The patch handle still names
// the original's patch until RemapReferences redirects it.
HOGameHiddenItem::HOGameHiddenItem(const HOGameHiddenItem& o)
    : ComponentT(o),
      itemName(o.itemName),
      standardGroup(o.standardGroup),
      bombGroup(o.bombGroup),
      silhouetteDiff(o.silhouetteDiff),
      silhouetteLayout(o.silhouetteLayout),
      IsFounded(o.IsFounded),
      SearchIndx(o.SearchIndx),
      patchItemGO(o.patchItemGO),
      popupSprite(o.popupSprite),
      isClosed(o.isClosed) {
  // A copy starts without the original's press and animation.
}

float HOGameHiddenItem::Width() const {
  auto s = GetSprite();
  return s ? s->rect.w : 0.f;
}

float HOGameHiddenItem::Height() const {
  auto s = GetSprite();
  return s ? s->rect.h : 0.f;
}

Vec3 HOGameHiddenItem::WorldPos() const { return gameObject()->Position(); }
Vec3 HOGameHiddenItem::LocalPos() const { return gameObject()->LocalPosition(); }

// Without a sprite the object's own position is returned. The bounds are flat, so z comes from the
// object.
Vec3 HOGameHiddenItem::CenteredWorldPos() const {
  Vec3 p = WorldPos();
  auto* r = Renderer();
  if (!r || !r->sprite) return p;
  Vec2 c = r->Bounds().Center();
  return {c.x, c.y, p.z};
}

platform::SpritePtr HOGameHiddenItem::GetSprite() const {
  auto* r = Renderer();
  return r ? r->sprite : nullptr;
}

void HOGameHiddenItem::LowerName() {
  std::transform(itemName.begin(), itemName.end(), itemName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

void HOGameHiddenItem::EnableSearch() {
  if (auto* c = Collider()) c->SetEnabled(true);
}

void HOGameHiddenItem::DisableSearch() {
  if (auto* c = Collider()) c->SetEnabled(false);
}

// An item without a collider counts as not searchable.
bool HOGameHiddenItem::IsSearchEnabled() const {
  auto* c = Collider();
  return c && c->IsEnabled();
}

void HOGameHiddenItem::HidePatchImage() {
  GameObject* patch = patchItemGO.Get();
  // Forgotten before it is destroyed, so a second call finds nothing to do.
  patchItemGO.Reset();
  if (!patch) return;
  patch->SetActive(false);
  if (patch->world()) patch->world()->DestroyImmediate(patch);
}

void HOGameHiddenItem::ShakeAnim(std::function<void()> completeCallback) {
  seq.Kill();
  // Without a world no shake starts, and the callback is not run.
  if (!gameObject() || !gameObject()->world()) return;
  auto& tw = gameObject()->world()->app().tweens();
  seq = tw.CreateSequence();
  // With reduced motion the item keeps still for the same time (the hint's ring shows it).
  const float strength = Access::ReducedMotion() ? 0.f : 10.f;
  // A strength of 0 still takes the full 3 seconds, so the completion callback comes at the same
  // time either way.
  seq.Append(tw.ShakePosition(gameObject(), 3.f, strength, 10, 90.f, true));
  seq.SetLink(this);
  if (completeCallback) seq.OnComplete(std::move(completeCallback));
}

void HOGameHiddenItem::OnPointerDown(platform::PointerEventData& e) {
  lastDownClickedItem = platform::MakeHandle(this);
  mDownPos = Vec3(e.position);
}

void HOGameHiddenItem::OnPointerUp(platform::PointerEventData& e) {
  // Read before the slot is cleared. The slot is emptied even when the release turns out to be a
  // drag, so an old press cannot pair with a later release.
  const bool pressedHere = lastDownClickedItem.Get() == this;
  lastDownClickedItem.Reset();
  if (!pressedHere) return;
  // From (100, 100) to (109, 112) is exactly 15 pixels and no longer a tap.
  if (Vec2::Distance(mDownPos.xy(), e.position) >= kTapMaxDistance) return;
  // Only statics are touched after the event: a handler may destroy this item.
  OnItemClickEvent.Invoke(this);
  platform::Log::Info("选中");
  SceneFeedback::PlaySound("GAME_RIGHT");
}

void HOGameHiddenItem::OnDestroy() {
  seq.Kill();
  // Also stops tweens that other code started on this object, not just the shake.
  if (gameObject() && gameObject()->world()) gameObject()->world()->app().tweens().KillAll(gameObject());
  // Leaves the slot alone if another item has been pressed since.
  if (lastDownClickedItem.Raw() == this) lastDownClickedItem.Reset();
  OnItemClickEvent.Clear();
}

// --- HOGameBackground ----------------------------------------------------------------------

void HOGameBackground::OnPointerUp(platform::PointerEventData& e) {
  // Stored before the event, so a handler can read LastReleasePosition for this release.
  mLastRelease = e.position;
  OnPointerDownEvent.Invoke();
}

}  // namespace korvix

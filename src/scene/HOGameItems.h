#pragma once
// The pieces a crime-scene picture is built from. Every sprite object of a scene carries one
// of these components:
//  - HOGameHiddenItem: an object that can be wanted and found; it answers a tap (press and
//    release less than 15 screen pixels apart) with OnItemClickEvent and can shake for a hint.
//  - HOGameBackground: the picture behind everything; a press that lands on it is reported
//    when it is released (the scene manager turns that into a mistake).
//  - HOGamePassiveItem: scenery that is never findable.
//  - HOGameHiddenItemPatch: patch sprites drawn separately from their item.
// Which hidden items are wanted and what a tap means is the scene manager's business.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/scene2d/PointerEvents.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"

namespace korvix {

// Base of the four: gives the object's sprite the scene's shared material.
class HOGameBaseItem : public platform::Component {
 public:
  platform::SpriteMaterial defSpriteMat;

  virtual void OnCreate() {}
  virtual void SetMaterials(const platform::SpriteMaterial& material);

  platform::SpriteRenderer* Renderer() const;
  platform::PolygonCollider2D* Collider() const;
};

class HOGameHiddenItem : public platform::ComponentT<HOGameHiddenItem, HOGameBaseItem>,
                         public platform::IPointerDownHandler,
                         public platform::IPointerUpHandler {
 public:
  // A press and its release closer than this (screen pixels) is a tap; 15 exactly is a drag.
  static constexpr float kTapMaxDistance = 15.f;

  platform::Event<HOGameHiddenItem*> OnItemClickEvent;

  std::string itemName;
  int32_t standardGroup = -1, bombGroup = -1, silhouetteDiff = -1, silhouetteLayout = -1;
  bool IsFounded = false;
  int32_t SearchIndx = 0;
  platform::Handle<platform::GameObject> patchItemGO;
  platform::SpritePtr popupSprite;
  bool isClosed = false;
  platform::Vec3 mDownPos{};
  platform::Sequence seq;
  // Where a hint shake puts the item back (kept while shakes follow one another).
  platform::Vec3 mShakeRestPos{};
  bool mHasShakeRest = false;

  // The item that received the last press (shared by all items), or empty.
  static platform::Handle<HOGameHiddenItem> lastDownClickedItem;

  HOGameHiddenItem() = default;
  HOGameHiddenItem(const HOGameHiddenItem& o);

  const std::string& ItemName() const { return itemName; }
  platform::GameObject* PatchItemGO() const { return patchItemGO.Get(); }
  const platform::SpritePtr& PopupSprite() const { return popupSprite; }
  bool IsClosed() const { return isClosed; }
  void SetClosed(bool closed) { isClosed = closed; }

  // Size of the sprite's rectangle in its texture, pixels (0 without a sprite).
  float Width() const;
  float Height() const;
  platform::Vec3 WorldPos() const;
  platform::Vec3 LocalPos() const;
  // The middle of the drawn picture in world units (where hint effects and the tutorial
  // hand aim), at the object's depth.
  platform::Vec3 CenteredWorldPos() const;
  platform::SpritePtr GetSprite() const;

  void LowerName();
  void EnableSearch();
  void DisableSearch();
  void SetPassive() { DisableSearch(); }
  bool IsSearchEnabled() const;
  // Deactivates and destroys the patch object at once and forgets it.
  void HidePatchImage();
  // A 3 s random shake of the local position (strength 10, vibrato 10, randomness 90,
  // fading out). A running shake is stopped first; its completion never runs.
  void ShakeAnim(std::function<void()> completeCallback);

  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;

  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(patchItemGO); }
};

class HOGameBackground : public platform::ComponentT<HOGameBackground, HOGameBaseItem>,
                         public platform::IPointerDownHandler,
                         public platform::IPointerUpHandler {
 public:
  // Raised when a press that landed on the background is released (wherever).
  platform::Event<> OnPointerDownEvent;

  // Screen position (pixels, y up) of the last release reported.
  platform::Vec2 LastReleasePosition() const { return mLastRelease; }

  void OnPointerDown(platform::PointerEventData& e) override {}
  void OnPointerUp(platform::PointerEventData& e) override;

 private:
  platform::Vec2 mLastRelease{};
};

class HOGamePassiveItem : public platform::ComponentT<HOGamePassiveItem, HOGameBaseItem> {};
class HOGameHiddenItemPatch : public platform::ComponentT<HOGameHiddenItemPatch, HOGameBaseItem> {};

}  // namespace korvix

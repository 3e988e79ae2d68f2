// Hint helpers (choosing and shaking a wanted item) and camera helpers of the scene manager.
#include "scene/HOGameSceneManager.h"

#include "core/CoreRandom.h"
#include "platform/Log.h"

namespace korvix {

using platform::Vec3;

// --- Hints ---------------------------------------------------------------------------------

HOGameHiddenItem* HOGameSceneManager::FindItemContainName(const std::string& name) const {
  // The match is on the whole itemName and is case-sensitive. liveSearchItems has already dropped
  // destroyed and found items, so duplicates give the first one still wanted, in shuffled order.
  for (auto* it : liveSearchItems())
    if (it->itemName == name) return it;
  return nullptr;
}

HOGameHiddenItem* HOGameSceneManager::FindRandomItem() const {
  auto live = liveSearchItems();
  if (live.empty()) return nullptr;
  // The index must lie in 0..size-1; a draw outside that range falls back to the first item, so
  // the access below stays in bounds.
  int k = RandomRange(0, static_cast<int>(live.size()));
  if (k < 0 || k >= static_cast<int>(live.size())) k = 0;
  return live[static_cast<size_t>(k)];
}

HOGameHiddenItem* HOGameSceneManager::FindAndShakeAnimItemContainName(const std::string& name) {
  auto* it = FindItemContainName(name);
  if (it) shake(it);
  return it;
}

void HOGameSceneManager::FindAndShakeAnimItem(HOGameHiddenItem* item) {
  if (!item) return;
  // Tweens already on the object are killed first, so they cannot keep moving it against the new
  // shake.
  app().tweens().KillAll(item->gameObject());
  shake(item);
}

HOGameHiddenItem* HOGameSceneManager::ShakeRandomItem() {
  auto* it = FindRandomItem();
  if (it) shake(it);
  return it;
}

void HOGameSceneManager::shake(HOGameHiddenItem* item) {
  // A shake that follows a running (or killed) one returns the item to where it rested
  // before the first, not to a point of the earlier shake.
  if (!item->mHasShakeRest) {
    item->mShakeRestPos = item->LocalPos();
    item->mHasShakeRest = true;
  }
  const Vec3 rest = item->mShakeRestPos;
  // Only z changes for the shake: an item resting at (40, 60, 2) shakes at (40, 60, 10) and gets
  // its 2 back in the callback.
  item->gameObject()->SetLocalPosition({rest.x, rest.y, 10});
  platform::Handle<platform::GameObject> patch = item->patchItemGO;
  if (auto* pg = patch.Get()) pg->SetActive(false);
  OnNeedShowNightEffectEvent.Invoke(item);
  // The item can be destroyed by RemoveFindedItems before the shake ends, so the callback holds
  // handles and checks them, and takes the rest position by value.
  ItemH h = platform::MakeHandle(item);
  item->ShakeAnim([h, patch, rest] {
    if (auto* pg = patch.Get()) pg->SetActive(true);
    if (auto* it = h.Get()) {
      it->gameObject()->SetLocalPosition(rest);
      // Clearing the flag lets the next shake record a fresh rest position.
      it->mHasShakeRest = false;
    }
  });
}

std::vector<HOGameHiddenItem*> HOGameSceneManager::GetHintItems() {
  // The previous hint is kept as the fallback for when every live item is closed or is the last
  // one tapped. It must be read before hintItems is cleared below.
  hintItem1 = hintItems.empty() ? ItemH{} : hintItems.front();
  std::vector<HOGameHiddenItem*> cands;
  for (auto* it : liveSearchItems())
    if (!it->IsClosed() && it != selectedItem1.Get()) cands.push_back(it);
  if (!cands.empty()) {
    int k = RandomRange(0, static_cast<int>(cands.size()));
    if (k < 0 || k >= static_cast<int>(cands.size())) k = 0;
    hintItem1 = platform::MakeHandle(cands[static_cast<size_t>(k)]);
  }
  std::vector<HOGameHiddenItem*> out;
  hintItems.clear();
  // The fallback handle may be empty or dead; then both the result and hintItems stay empty.
  if (auto* h = hintItem1.Get()) {
    out.push_back(h);
    hintItems.push_back(hintItem1);
  }
  return out;
}

platform::SpritePtr HOGameSceneManager::GetImageForHint(HOGameHiddenItem* item) const {
  if (!item || item == selectedItem1.Get()) return nullptr;
  return item->GetSprite();
}

// --- Camera helpers ------------------------------------------------------------------------

void HOGameSceneManager::ZoomOutCam(std::function<void()> callback) {
  if (auto* cam = hoGameCam.Get()) return cam->ZoomOut(std::move(callback));
  // Without a controller there is nothing to animate; the caller still gets its answer (the
  // end of a level waits for it).
  if (callback) callback();
}

void HOGameSceneManager::ZoomOutAndMoveCam(Vec3 localPos, float duration, std::function<void()> callback) {
  if (auto* cam = hoGameCam.Get()) return cam->ZoomOutAndMoveToPos(localPos, duration, std::move(callback));
  if (callback) callback();
}

void HOGameSceneManager::SetCamLeftPos() {
  if (auto* cam = hoGameCam.Get()) cam->SetLeftPos();
}

void HOGameSceneManager::SetSceneSize(int32_t w, int32_t h) {
  SceneWidth = w;
  SceneHeight = h;
  initCameraSizeAndPos();
}

void HOGameSceneManager::initCameraSizeAndPos() {
  auto* cam = hogCamera.Get();
  if (!cam) return;
  // orthographicSize is half the visible height: a 512 x 512 scene gives 256, with the camera
  // centred at (256, 256) and its z kept.
  cam->orthographicSize = SceneHeight * 0.5f;
  Vec3 p = cam->gameObject()->LocalPosition();
  cam->gameObject()->SetLocalPosition({SceneWidth * 0.5f, SceneHeight * 0.5f, p.z});
}

}  // namespace korvix

#pragma once
// The panel of wanted items: a fixed row of preview slots on the game screen. At level start
// every wanted item's picture goes into its slot (as a silhouette in silhouette levels); a
// found item's slot fades out; the bomb item's slot shows a frame and a draining bar; a won
// level pops the slots of its items in again, one after the other. Slots without an item in
// this level show as empty recesses of the panel.
//
// With the player's high-contrast option each slot that holds an item turns white, its
// silhouette pure black, and every picture gets a thick dark outline (copies of its shape
// drawn behind it); the look follows the option from the next frame on.
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/scene2d/Sprite.h"
#include "platform/scene2d/SpriteRenderer.h"

namespace platform {
class Image;
class Slider;
}

namespace korvix {
class HOGameHiddenItem;
}

namespace korvix::ui {

class ItemPreviewImage : public platform::ComponentT<ItemPreviewImage> {
 public:
  static constexpr const char* kFoundStatus = "found";

  // The pop-in's overshoot: the picture grows a few percent past its size, inside its cell.
  static constexpr float kPopOvershoot = 1.2f;

  platform::Handle<platform::Image> img;
  platform::Handle<platform::Image> cell;  // the slot's box in the panel (may be empty)
  platform::Color cellColor{0.93f, 0.88f, 0.78f, 1};
  platform::Color emptyCellColor{0.25f, 0.19f, 0.16f, 1};
  // Copies of the picture's shape behind it, drawn as its outline with high contrast.
  std::vector<platform::Handle<platform::Image>> outline;
  static constexpr float kContrastOutline = 5.f;  // canvas units
  static constexpr platform::Color kContrastCell{1, 1, 1, 1};
  static constexpr platform::Color kContrastInk{0, 0, 0, 1};
  platform::Handle<platform::GameObject> bombContainer;
  platform::Handle<platform::Slider> bombProgress;
  platform::SpriteMaterial silhuetteMatAndroid = platform::SpriteMaterial::Silhouette({0.12f, 0.1f, 0.16f, 1});
  platform::SpriteMaterial silhouetteMatIOS = platform::SpriteMaterial::Silhouette({0.12f, 0.1f, 0.16f, 1});
  std::string mName;
  platform::Sequence mSeq;

  const std::string& ItemName() const { return mName; }
  // The item's name while the slot shows, "found" once it is hidden.
  std::string Status() const;
  bool IsBomb() const;
  bool IsShown() const;
  float BombValue() const;
  bool IsAnimating() const { return mSeq.IsActive(); }

  void Init(const std::string& name, platform::SpritePtr sprite, bool setSilhouetteMode);
  void ResetBomb();
  // progressProc: elapsed share of the countdown in percent (0..100).
  void UpdateBombProgress(float progressProc);
  void ClosePreview();
  void HideImageImmediate();
  void ShowFinishAnim(std::function<void()> completeCallback);
  // Forgets the item name; the slot counts as empty until Init gives it an item again.
  void ForgetName();
  // Forgets the picture as well (the scene's textures are about to go) and hides the slot.
  void ForgetPicture();
  // True when this level gave the slot an item.
  bool HoldsItem() const { return mHoldsItem; }

  // The high-contrast look (or the normal one) for what the slot shows now.
  void LateUpdate() override;
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(img);
    m.Remap(cell);
    for (auto& h : outline) m.Remap(h);
    m.Remap(bombContainer);
    m.Remap(bombProgress);
  }

 private:
  void fadeOut();
  void showCell(bool holdsItem);
  bool mHoldsItem = false;
};

class ItemsContainer : public platform::ComponentT<ItemsContainer> {
 public:
  static constexpr const char* kTutorialItemName = "wateringcan";
  static constexpr int kTutorialSlot = 2;

  std::vector<platform::Handle<ItemPreviewImage>> images;

  void SetImages(std::vector<HOGameHiddenItem*> items, bool silhouetteMode);
  ItemPreviewImage* GetItemPreview(const std::string& name) const;
  void ResetBombs();
  std::vector<std::string> GetItemsStatus() const;
  void ShowFinishAnim(std::function<void()> completeCallback);
  bool FinishAnimRunning() const { return IsTaskRunning("finishAnim"); }
  platform::GameObject* TutorActionGetBombCell() const;
  // Every slot forgets its item and picture (before the scene's textures are released).
  void ForgetPictures();
  ItemPreviewImage* Slot(size_t i) const { return i < images.size() ? images[i].Get() : nullptr; }

  void RemapReferences(const platform::CloneMap& m) override { m.Remap(images); }

 private:
  platform::Task finishAnim(std::function<void()> completeCallback);
};

// Builds the row of slots of the game screen under a canvas element: a strip along the
// bottom of `parent` `height` canvas units high, with `slots` slots. Returns the container.
struct ItemsPanelStyle {
  int slots = 10;
  float height = 112;
  platform::Color stripColor{0.16f, 0.12f, 0.10f, 0.92f};
  platform::Color cellColor{0.93f, 0.88f, 0.78f, 1};
  platform::Color emptyCellColor{0.25f, 0.19f, 0.16f, 1};  // a recess of the strip
  platform::Color bombFrameColor{0.86f, 0.16f, 0.12f, 1};
  platform::Color bombBarBack{0.2f, 0.05f, 0.05f, 1};
  platform::Color bombBarFill{1.f, 0.42f, 0.1f, 1};
};
ItemsContainer* BuildItemsPanel(platform::World& world, platform::GameObject* parent, const ItemsPanelStyle& style = {});

}  // namespace korvix::ui

#pragma once
// The marker of a hint: a soft golden ring drawn over the hinted item in the picture. It
// follows the item while it shakes, pulses so that the eye finds it at every zoom, fades out
// after a few seconds and goes at once when the item is found or leaves the scene.
#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Renderer.h"
#include "platform/scene2d/Sprite.h"

namespace korvix {

class HOGameHiddenItem;

class HintMarker : public platform::ComponentT<HintMarker> {
 public:
  static constexpr float kShowSeconds = 4.f;
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kPulseSeconds = 0.8f;
  // The ring's diameter against the item's larger side, and its least diameter in world units.
  static constexpr float kSizeOverItem = 1.6f;
  static constexpr float kMinDiameter = 140.f;

  // The ring picture (drawn once per renderer); the sprite is 1 world unit across per pixel.
  static platform::SpritePtr RingSprite(platform::Renderer& renderer);

  // Puts the marker on `item` and shows it; nullptr hides it.
  void Follow(HOGameHiddenItem* item);
  bool Showing() const;
  HOGameHiddenItem* Target() const;

  void Awake() override;
  void LateUpdate() override;

 private:
  void hide();
  platform::Handle<HOGameHiddenItem> mTarget;
  double mShownAt = -1;
  float mBaseScale = 1;
};

}  // namespace korvix

/*
 * Paints a ring texture in code and keeps it over one item for a limited time. Awake supplies the
 * picture, Follow stores the target, start time and base scale, and LateUpdate works out position,
 * pulse and fade from them. Every way of hiding goes through hide, which clears target and time
 * together and deactivates the object.
 */
#include "rules/HintMarker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/Access.h"
#include "platform/App.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "scene/HOGameItems.h"

namespace korvix {

namespace {
constexpr int kRingPixels = 128;
}  // namespace

platform::SpritePtr HintMarker::RingSprite(platform::Renderer& renderer) {
  // A warm ring with a soft glow inside and out; the middle stays clear so that the item
  // under it is seen.
  std::vector<uint8_t> px(static_cast<size_t>(kRingPixels) * kRingPixels * 4);
  // Pixel indices run from 0 to 127, so the centre is 63.5 and the ring comes out symmetric.
  const float c = (kRingPixels - 1) * 0.5f;
  for (int y = 0; y < kRingPixels; ++y)
    for (int x = 0; x < kRingPixels; ++x) {
      const float d = std::hypot(x - c, y - c) / c;  // 0 in the middle, 1 at the edge
      const float ring = std::exp(-std::pow((d - 0.8f) / 0.12f, 2.f));
      // Peaks at 0.45 where d is 0.72 and reaches zero at 0.44 and 1.0, which keeps the middle
      // clear.
      const float halo = 0.45f * std::clamp(1.f - std::fabs(d - 0.72f) / 0.28f, 0.f, 1.f);
      // Corner pixels have d up to about 1.41; the cut at 1 keeps the ring's tail out of them.
      const float a = std::clamp(std::max(ring, halo), 0.f, 1.f) * (d < 1.f ? 1.f : 0.f);
      uint8_t* p = &px[(static_cast<size_t>(y) * kRingPixels + x) * 4];
      p[0] = 255;
      p[1] = static_cast<uint8_t>(215 + 40 * ring);
      p[2] = static_cast<uint8_t>(90 + 120 * ring);
      p[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  const platform::TextureId tex = renderer.CreateTexture("level/hint_ring", kRingPixels, kRingPixels, px);
  return platform::CreateSprite(renderer, tex, {0, 0, static_cast<float>(kRingPixels), static_cast<float>(kRingPixels)},
                                {0.5f, 0.5f}, 1.f, "hint_ring");
}

void HintMarker::Awake() {
  auto* r = gameObject()->GetComponent<platform::SpriteRenderer>();
  // A sprite that is already set is kept.
  if (r && !r->sprite) r->sprite = RingSprite(app().renderer());
}

HOGameHiddenItem* HintMarker::Target() const { return mTarget.Get(); }

bool HintMarker::Showing() const { return gameObject()->ActiveSelf() && mTarget; }

void HintMarker::Follow(HOGameHiddenItem* item) {
  if (!item) {
    hide();
    return;
  }
  mTarget = platform::MakeHandle(item);
  mShownAt = app().Time();
  float side = kMinDiameter;
  if (auto* r = item->gameObject()->GetComponent<platform::SpriteRenderer>()) {
    const platform::Rect b = r->Bounds();
    side = std::max(side, std::max(b.w, b.h) * kSizeOverItem);
  }
  // An item 200 units wide gives 320 / 128 = 2.5; one of 50 gives 80, so the minimum of 140
  // applies.
  mBaseScale = side / static_cast<float>(kRingPixels);
  gameObject()->SetPosition(item->CenteredWorldPos());
  gameObject()->SetLocalScale({mBaseScale, mBaseScale});
  gameObject()->SetActive(true);
}

void HintMarker::hide() {
  mTarget.Reset();
  mShownAt = -1;
  gameObject()->SetActive(false);
}

void HintMarker::LateUpdate() {
  HOGameHiddenItem* item = mTarget.Get();
  if (!item) {
    // Shown without a target (by hand): it stays where it was put.
    return;
  }
  if (item->IsFounded || !item->gameObject()->ActiveInHierarchy()) {
    hide();
    return;
  }
  // Subtracted as doubles first, so a long running time costs no precision.
  const float t = static_cast<float>(app().Time() - mShownAt);
  if (t >= kShowSeconds + kFadeSeconds) {
    hide();
    return;
  }
  gameObject()->SetPosition(item->CenteredWorldPos());
  // With reduced motion the ring stands still.
  const float pulse = Access::ReducedMotion() ? 1.f : 1.f + 0.12f * std::sin(t * 6.2831853f / kPulseSeconds);
  gameObject()->SetLocalScale({mBaseScale * pulse, mBaseScale * pulse});
  if (auto* r = gameObject()->GetComponent<platform::SpriteRenderer>()) {
    // Full until 4 s, then linear: at 4.25 s alpha is 0.5.
    const float fade = t <= kShowSeconds ? 1.f : 1.f - (t - kShowSeconds) / kFadeSeconds;
    r->color.a = std::clamp(fade, 0.f, 1.f);
  }
}

}  // namespace korvix

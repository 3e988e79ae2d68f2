#pragma once
// The floating "+N" / "-N" label that a counter panel plays when its number changes: it rises
// from startAnimPos to endAnimPos and fades out.
#include <cstdint>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace korvix::ui {

class IncrementAnim : public platform::ComponentT<IncrementAnim> {
 public:
  static constexpr float kSeconds = 1.2f;

  platform::Handle<platform::Text> counterText;
  platform::Color minusColor{1.0f, 0.35f, 0.3f, 1};
  platform::Color plusColor{0.55f, 1.0f, 0.4f, 1};
  platform::Vec2 startAnimPos{0, 0};
  platform::Vec2 endAnimPos{0, -60};

  void IncreaseAnim(int32_t val);
  void DecreaseAnim(int32_t val);
  bool IsPlaying() const { return mSeq.IsActive(); }

  void Awake() override;
  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(counterText); }

 private:
  void play(bool plus, int32_t val);
  platform::Handle<platform::RectTransform> mRt;
  platform::Sequence mSeq;
};

}  // namespace korvix::ui

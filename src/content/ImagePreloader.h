#pragma once
// The four-dot loading indicator: the last dot runs back to the first place while the other
// three move one place on, shrinking and fading on the way; the 0.8 s cycle repeats forever.
#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace korvix {

class ImagePreloader : public platform::ComponentT<ImagePreloader> {
 public:
  static constexpr float kPositions[4] = {-24, -8, 8, 24};
  static constexpr float kCycleSeconds = 0.8f;

  std::vector<platform::Handle<platform::Image>> dotsTr;  // four dots, from the layout
  bool isAutoPlay = true;

  void StartAnim();
  void StopAnim();
  bool IsPlaying() const { return mAnim.IsActive(); }

  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& map) override { map.Remap(dotsTr); }

 private:
  void PlaceDots();
  platform::Sequence mAnim;
};

}  // namespace korvix

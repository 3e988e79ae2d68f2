#pragma once
// The busy indicator: a ring of cells that light up one after another, then go dark in the
// same order, for as long as it is shown.
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace korvix::ui {

class CirclePreloader : public platform::ComponentT<CirclePreloader> {
 public:
  static constexpr float kFadeSeconds = 0.2f, kStepSeconds = 0.1f;

  platform::Handle<platform::CanvasGroup> cg;
  std::vector<platform::Handle<platform::GameObject>> activeCells;

  void ShowAnimate();
  void HideAnimate(std::function<void()> complete);
  bool IsLooping() const { return IsTaskRunning(kLoopTask); }

  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(cg);
    m.Remap(activeCells);
  }

 private:
  static constexpr const char* kLoopTask = "CirclePreloaderLoop";
  static platform::Task loop(platform::Handle<CirclePreloader> self);
  platform::Sequence mSeq;
};

}  // namespace korvix::ui

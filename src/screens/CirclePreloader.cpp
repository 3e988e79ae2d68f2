/*
 * Fades a busy indicator in and out and steps its cells on and off in a task while it is shown.
 * ShowAnimate starts the task and HideAnimate stops it before fading out; both fades use mSeq, so
 * a new one replaces the one still running.
 */
#include "screens/CirclePreloader.h"

#include "platform/App.h"

namespace korvix::ui {

using platform::Ease;

void CirclePreloader::ShowAnimate() {
  gameObject()->SetActive(true);
  // A repeated show restarts the loop from dark instead of running two loops over the same cells.
  StopTask(kLoopTask);
  StartTask(loop(platform::MakeHandle(this)), kLoopTask);
}

platform::Task CirclePreloader::loop(platform::Handle<CirclePreloader> self) {
  // Also stops a hide fade still running, whose completion would switch the object off again.
  self->mSeq.Kill();
  if (self->cg) self->cg->alpha = 0;
  for (auto& c : self->activeCells)
    if (c) c->SetActive(false);
  auto& tw = self->app().tweens();
  auto group = self->cg;
  self->mSeq = tw.CreateSequence();
  self->mSeq.Append(tw.To<float>([group] { return group ? group->alpha : 0.f; },
                                 [group](float a) { if (group) group->alpha = a; }, 1.f, kFadeSeconds)
                        .SetEase(Ease::Linear));
  self->mSeq.SetLink(self.Get());
  platform::Sequence fade = self->mSeq;
  std::function<bool()> fadeDone = [fade] { return !fade.IsActive(); };
  co_await platform::Until(fadeDone);
  co_await platform::Wait(kStepSeconds);
  while (self) {
    if (self->activeCells.empty()) {
      // Nothing to light: keep the indicator up without spinning the frame.
      co_await platform::Wait(kStepSeconds);
      continue;
    }
    // An empty handle still takes its 0.1 second step, so the rhythm holds. Eight cells need 0.8
    // seconds to light and 0.8 to go dark.
    for (size_t i = 0; i < self->activeCells.size(); ++i) {
      if (auto c = self->activeCells[i]) c->SetActive(true);
      co_await platform::Wait(kStepSeconds);
    }
    for (size_t i = 0; i < self->activeCells.size(); ++i) {
      if (auto c = self->activeCells[i]) c->SetActive(false);
      co_await platform::Wait(kStepSeconds);
    }
  }
}

void CirclePreloader::HideAnimate(std::function<void()> complete) {
  StopTask(kLoopTask);
  mSeq.Kill();
  auto& tw = app().tweens();
  auto group = cg;
  platform::Handle<CirclePreloader> self = platform::MakeHandle(this);
  mSeq = tw.CreateSequence();
  // Starts from the present alpha, so hiding during the fade-in does not flash to full.
  mSeq.Append(tw.To<float>([group] { return group ? group->alpha : 0.f; },
                           [group](float a) { if (group) group->alpha = a; }, 0.f, kFadeSeconds)
                  .SetEase(Ease::Linear));
  mSeq.SetLink(this).OnComplete([self, complete = std::move(complete)] {
    if (self) self->gameObject()->SetActive(false);
    if (complete) complete();
  });
}

}  // namespace korvix::ui

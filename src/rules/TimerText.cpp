/*
 * Writes the level timer into a label and runs two tween sequences, the lesson pulse behind the
 * timer and the heartbeat of the bomb icon. The timer event and the wake, enable and start hooks
 * all lead to updateTimer. Both sequences are killed before they are rebuilt, so two never drive
 * the same object.
 */
#include "rules/TimerText.h"

#include <fmt/format.h>

#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "util/BrixTools.h"
#include "util/Access.h"

namespace korvix {

platform::Handle<TimerText> TimerText::instance;

std::string TimerText::Format(int32_t secs) {
  return brixtools::BrixTools::FormatClock(secs, false);
}

void TimerText::Awake() {
  instance = platform::MakeHandle(this);
  GlobalGameData::OnTimerUpdateEvent.Add(this, [this](int32_t s) { updateTimer(s); });
  updateTimer(GlobalGameData::Timer());
}

void TimerText::OnEnable() { updateTimer(GlobalGameData::Timer()); }
// The text is handed in after the component wakes up: the first value is written once it
// starts, so that the label is never blank until the timer changes.
void TimerText::Start() { updateTimer(GlobalGameData::Timer()); }

void TimerText::OnDestroy() {
  mTutorSeq.Kill();
  // The subscribed lambda captures this, so it must be removed before the component is gone.
  GlobalGameData::OnTimerUpdateEvent.Remove(this);
  // Another TimerText may have taken over instance in its own Awake; only the current holder
  // clears it.
  if (instance.Raw() == this) instance.Reset();
}

void TimerText::updateTimer(int32_t secs) {
  // Stored before the label check, so TimerSecs is right even while no text is assigned.
  mTimerSecs = secs;
  if (!text) return;
  text->SetText(Format(secs));
  text->color = defColor;
}

void TimerText::StartTutorAnim() {
  mTutorSeq.Kill();
  if (!tutorBackImg) return;
  auto* img = tutorBackImg.Get();
  auto* obj = img->gameObject();
  obj->SetActive(true);
  img->color.a = 0;
  auto h = tutorBackImg;
  auto& tw = app().tweens();
  auto get = [h] { return h ? h->color.a : 0.f; };
  auto set = [h](float a) {
    if (h) h->color.a = a;
  };
  mTutorSeq = tw.CreateSequence();
  mTutorSeq.Append(tw.To<float>(get, set, 1.f, kTutorFadeSeconds).SetEase(platform::Ease::OutSine))
      .Append(tw.To<float>(get, set, 0.f, kTutorFadeSeconds).SetEase(platform::Ease::InSine))
      .SetLoops(kTutorLoops, platform::LoopType::Restart)
      .SetLink(img)
      .OnComplete([h] {
        if (h) h->gameObject()->SetActive(false);
      });
}

void BombContainer::LateUpdate() {
  if (Access::ReducedMotion()) gameObject()->SetLocalScale({1, 1});
}

void BombContainer::bombAnim() {
  mSeq.Kill();
  auto* obj = gameObject();
  // A beat killed midway leaves the icon enlarged, so each start begins from normal size.
  obj->SetLocalScale({1, 1});
  auto& tw = app().tweens();
  mSeq = tw.CreateSequence();
  // One cycle is four halves of 0.25 s and a 4 s rest, 5 s in all.
  mSeq.Append(tw.Scale(obj, kBeatScale, kBeatHalf).SetEase(platform::Ease::OutQuad))
      .Append(tw.Scale(obj, 1.f, kBeatHalf).SetEase(platform::Ease::InQuad))
      .Append(tw.Scale(obj, kBeatScale, kBeatHalf).SetEase(platform::Ease::OutQuad))
      .Append(tw.Scale(obj, 1.f, kBeatHalf).SetEase(platform::Ease::InQuad))
      .AppendInterval(kRestSeconds)
      .SetLoops(-1, platform::LoopType::Restart);
}

}  // namespace korvix

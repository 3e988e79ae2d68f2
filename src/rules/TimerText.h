#pragma once
// The small displays of the level's time pressure:
//  - TimerText shows the level timer of the store as minutes and seconds ("1:15") and plays
//    the timer lesson's pulse behind it (ITimerTutor).
//  - BombContainer makes the bomb icon of a bomb level beat like a heart while it is shown
//    (it stands still with reduced motion).
// The countdowns themselves run elsewhere: the timer in the level controller, the bomb in
// the scene manager (with GlobalGameData::BombSecs seconds).
#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "platform/Tween.h"

namespace platform {
class Text;
class Image;
}  // namespace platform

namespace korvix {

class ITimerTutor {
 public:
  virtual ~ITimerTutor() = default;
  virtual void StartTutorAnim() = 0;
};

class TimerText : public platform::ComponentT<TimerText>, public ITimerTutor {
 public:
  static platform::Handle<TimerText> instance;
  static constexpr float kTutorFadeSeconds = 1.f;
  static constexpr int kTutorLoops = 4;

  platform::Handle<platform::Text> text;
  platform::Handle<platform::GameObject> icon;
  platform::Handle<platform::Image> tutorBackImg;
  platform::Color defColor = platform::Color::White();

  // "m:ss" (75 -> "1:15"), from an hour on "h:mm:ss" (3725 -> "1:02:05"); a negative value
  // shows as 0:00.
  static std::string Format(int32_t secs);

  int32_t TimerSecs() const { return mTimerSecs; }
  bool TutorPulseRunning() const { return mTutorSeq.IsActive(); }

  void StartTutorAnim() override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(text);
    m.Remap(icon);
    m.Remap(tutorBackImg);
  }

 private:
  void updateTimer(int32_t secs);
  int32_t mTimerSecs = 0;
  platform::Sequence mTutorSeq;
};

class BombContainer : public platform::ComponentT<BombContainer> {
 public:
  static constexpr float kBeatScale = 1.4f;
  static constexpr float kBeatHalf = 0.25f;
  static constexpr float kRestSeconds = 4.f;

  bool BeatRunning() const { return mSeq.IsActive(); }

  void OnEnable() override { bombAnim(); }
  // With reduced motion the icon stands still at its size (the beat keeps its time, so it
  // comes back in step when the option is switched off).
  void LateUpdate() override;
  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }

 private:
  void bombAnim();
  platform::Sequence mSeq;
};

}  // namespace korvix

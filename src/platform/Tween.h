#pragma once
// Tween engine: animations of values over time, updated once per frame by the App (after the
// components' updates, before their late updates).
//
//   auto& tw = app.tweens();
//   mSeq.Kill();                                   // one running sequence per purpose
//   mSeq = tw.CreateSequence();
//   mSeq.Append(tw.Scale(label, 1.2f, 0.15f).SetEase(Ease::InSine))
//       .Append(tw.Scale(label, 1.f, 0.35f).SetEase(Ease::OutSine))
//       .OnComplete([this] { ... });
//
// Every creator returns a handle (Tween or Sequence). A handle reads as inactive once its tween
// has finished (auto-kill, the default) or was killed, so `if (mSeq.IsActive())` is the
// question "is it still running". Killing never runs OnComplete; Kill(true) first completes.
//
// Values start from whatever the getter reports when the tween actually starts (after its
// delay, or when a sequence reaches it), so a sequence of "scale to 2, then to 0" does what it
// says. Tweens may be linked to an object or component (transform creators do it by
// themselves): once that target is destroyed the tween - and any sequence holding it - dies
// quietly, without callbacks and without touching the target again.
//
// Game-time tweens advance by the App's scaled delta (a time scale of 0 freezes them);
// SetUpdate(true) makes a tween run on real time. Tweens created or killed inside callbacks
// are safe; a tween created during the tween update starts advancing on the next frame.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Easing.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace platform {

class GameObject;
struct Transform;

enum class LoopType {
  Restart,  // every pass runs from the start to the end
  Yoyo,     // passes alternate forwards and backwards
};

template <class T>
concept TweenableValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
                         std::same_as<T, Color>;

namespace detail {
class TweenNode;
class SequenceNode;
}  // namespace detail

// Handle to a tween or a sequence. Copies refer to the same tween; an empty handle ignores
// every call. Settings return the handle so that they chain; set the timeline (duration,
// delay, loops) before the tween starts or is put into a sequence.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenNode> node) : mNode(std::move(node)) {}

  // --- State ---
  bool IsValid() const { return mNode != nullptr; }  // refers to a tween (perhaps a finished one)
  bool IsActive() const;                             // neither killed nor finished and auto-killed
  bool IsPlaying() const;                            // active, started or waiting, not paused, not complete
  bool IsPaused() const;
  bool IsComplete() const;
  bool IsNested() const;  // belongs to a sequence (controlled through that sequence)
  explicit operator bool() const { return IsActive(); }
  // Seconds played after the delay; without loops: within the current pass.
  float Elapsed(bool includeLoops = true) const;
  // One pass, or all passes (infinity for endless loops); the delay is not included.
  float Duration(bool includeLoops = true) const;
  float Delay() const;
  int CompletedLoops() const;

  // --- Settings ---
  Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  // By name ("OutBack", ...); an unknown name is logged and the current curve kept.
  Tween& SetEase(std::string_view name, float overshoot = kDefaultOvershoot);
  Tween& SetDelay(float seconds);
  // loops: number of passes, -1 = endless (an endless tween inside a sequence plays once).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool realTime);  // true: runs on unscaled time (also while the game is frozen)
  Tween& SetTimeScale(float scale);
  // Ties the tween to an object or component: it dies quietly when the target is destroyed,
  // and TweenManager::KillAll(target) finds it.
  Tween& SetLink(const Lifetime* target);
  Tween& SetTarget(const Lifetime* target) { return SetLink(target); }
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  // Plays from the end value back to the current value (jumps to the end value at once).
  Tween& From();
  // false keeps a finished tween alive (complete, inactive for IsPlaying) so it can Restart().
  Tween& SetAutoKill(bool autoKill);

  // --- Callbacks (each replaces the previous one of its kind) ---
  Tween& OnStart(std::function<void()> fn);         // once, when it first starts after the delay
  Tween& OnUpdate(std::function<void()> fn);        // every update that moved it
  Tween& OnStepComplete(std::function<void()> fn);  // at the end of every pass
  Tween& OnComplete(std::function<void()> fn);      // when the last pass ends
  Tween& OnKill(std::function<void()> fn);          // when it is killed or finishes (not on quiet death)

  // --- Control (ignored for tweens inside a sequence: control the sequence) ---
  void Kill(bool complete = false);
  void Complete();  // jumps to the end (an endless tween ends its current pass), runs the callbacks
  void Pause();
  void Play();
  void TogglePause();
  void Restart();  // back to the start (delay included) and playing
  void Rewind();   // back to the start and paused
  // Jumps to `seconds` after the delay (loops included), without callbacks.
  void Goto(float seconds, bool andPlay = false);

  bool operator==(const Tween& o) const { return mNode == o.mNode; }
  const std::shared_ptr<detail::TweenNode>& Node() const { return mNode; }

 protected:
  std::shared_ptr<detail::TweenNode> mNode;
};

// A timeline of tweens, intervals and callbacks; itself a tween (it can loop, be delayed,
// eased as a whole and nested in another sequence). Build it before it starts playing: once
// started, additions are refused with a log line. Callbacks fire once per pass, in timeline
// order, even when one frame jumps over several of them; a yoyo sequence also fires them on its
// backward passes, in reverse order.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}

  Sequence& Append(const Tween& t);              // at the current end
  Sequence& Join(const Tween& t);                // at the start of the last appended/inserted tween
  Sequence& Insert(float at, const Tween& t);    // at a time
  Sequence& Prepend(const Tween& t);             // at the start, pushing everything later
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);

  // Chainable settings, as on Tween.
  Sequence& SetEase(Ease ease, float overshoot = kDefaultOvershoot) { Tween::SetEase(ease, overshoot); return *this; }
  Sequence& SetEase(std::string_view name, float overshoot = kDefaultOvershoot) { Tween::SetEase(name, overshoot); return *this; }
  Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
  Sequence& SetUpdate(bool realTime) { Tween::SetUpdate(realTime); return *this; }
  Sequence& SetTimeScale(float s) { Tween::SetTimeScale(s); return *this; }
  Sequence& SetLink(const Lifetime* target) { Tween::SetLink(target); return *this; }
  Sequence& SetTarget(const Lifetime* target) { Tween::SetLink(target); return *this; }
  Sequence& SetAutoKill(bool autoKill) { Tween::SetAutoKill(autoKill); return *this; }
  Sequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
  Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
  Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
  Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
  Sequence& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }

 private:
  detail::SequenceNode* Seq() const;
};

// A Catmull-Rom curve through a start point and waypoints. The ends are extended by
// reflection, so the curve leaves the start towards the first waypoint and passes through
// every point. With constant speed, progress k in [0, 1] is the fraction of the (sampled) arc
// length; without it every segment takes the same share of the time.
class CatmullRomPath {
 public:
  CatmullRomPath() = default;
  CatmullRomPath(std::vector<Vec3> points, bool constantSpeed = true, int resolution = 10);
  Vec3 Evaluate(float k) const;
  // Progress at which the curve passes points[i].
  float ProgressAtPoint(size_t i) const;
  float Length() const { return mTotal; }
  const std::vector<Vec3>& Points() const { return mPoints; }

 private:
  Vec3 Segment(size_t seg, float u) const;
  float SegmentParam(float k) const;  // k -> segment index + fraction
  std::vector<Vec3> mPoints;
  std::vector<float> mCum;  // arc length at each sample
  bool mConstantSpeed = true;
  int mResolution = 10;
  float mTotal = 0;
};

struct PathOptions {
  bool constantSpeed = true;
  int resolution = 10;  // samples per segment for the arc-length table
};

// Owns every running tween. The App owns one (App::tweens()) and updates it once per frame.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // gameDt: scaled seconds; realDt: unscaled seconds.
  void Update(float gameDt, float realDt);

  // --- Value tweens ---
  // Any value through a getter and a setter, from the getter's value at start to `end`.
  template <TweenableValue T>
  Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
           T end, float duration);
  // From an explicit value to another (no getter needed).
  template <TweenableValue T>
  Tween FromTo(std::type_identity_t<std::function<void(T)>> setter, T from, std::type_identity_t<T> to, float duration);
  // Number tweens: the callback receives the value on every update.
  Tween Number(float from, float to, float duration, std::function<void(float)> onUpdate);
  Tween Int(int from, int to, float duration, std::function<void(int)> onUpdate);  // rounded values
  // Calls fn once after `delay` seconds (a tween without a value, so it can be killed).
  Tween DelayedCall(float delay, std::function<void()> fn, bool realTime = false);
  Sequence CreateSequence();

  // --- Transforms (linked to the object) ---
  Tween Move(GameObject* obj, Vec3 to, float duration);       // world position
  Tween MoveLocal(GameObject* obj, Vec3 to, float duration);  // local position
  Tween MoveLocalX(GameObject* obj, float to, float duration);
  Tween MoveLocalY(GameObject* obj, float to, float duration);
  Tween Scale(GameObject* obj, Vec2 to, float duration);      // local scale
  Tween Scale(GameObject* obj, float to, float duration);     // uniform local scale
  Tween Rotate(GameObject* obj, float toDegrees, float duration);  // local rotation; SetRelative() to turn by
  // Along a Catmull-Rom curve from the current position through the waypoints.
  Tween MovePath(GameObject* obj, std::vector<Vec3> waypoints, float duration, bool local = false,
                 PathOptions options = {});
  Tween Path(std::function<Vec3()> getter, std::function<void(Vec3)> setter, std::vector<Vec3> waypoints,
             float duration, PathOptions options = {});

  // --- Shakes: random offsets around the start value, back at the start value at the end ---
  // strength: largest offset; vibrato: offsets per second; randomness: 0..180 degrees of
  // deviation from simply reversing the direction; fadeOut: offsets shrink to zero over time.
  Tween ShakePosition(GameObject* obj, float duration, float strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);  // local position, in the x/y plane
  Tween ShakeRotation(GameObject* obj, float duration, float strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);  // local rotation, degrees
  Tween ShakeScale(GameObject* obj, float duration, float strength, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);     // local scale
  template <class T>
    requires std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3>
  Tween Shake(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
              float duration, float strength, int vibrato = 10, float randomness = 90, bool fadeOut = true);

  // --- Bulk control ---
  // Kills every tween (complete=true completes them first). Returns how many were killed.
  int KillAll(bool complete = false);
  // Kills the tweens linked to target, and the sequences holding such a tween.
  int KillAll(const Lifetime* target, bool complete = false);
  bool IsTweening(const Lifetime* target) const;
  size_t ActiveCount() const;  // tweens and sequences not killed (nested ones not counted)

  // --- Settings ---
  // The curve of tweens that set none (sequences as a whole default to Linear).
  void SetDefaultEase(Ease ease) { mDefaultEase = ease; }
  Ease DefaultEase() const { return mDefaultEase; }
  // Seeds the generator of the shakes, so that runs are repeatable.
  void Seed(uint64_t seed) { mRandom.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }
  // Room for this many tweens and sequences without growing.
  void Reserve(size_t tweens, size_t sequences);

 private:
  Tween Register(std::shared_ptr<detail::TweenNode> node, float duration, const Lifetime* link);
  // A value tween on one of obj's transform values, linked to obj (an empty interval when obj
  // is missing).
  template <class T>
  Tween ObjectValue(GameObject* obj, const char* what, std::function<T()> getter, std::function<void(T)> setter,
                    T to, float duration);
  // A shake of one of obj's transform values, linked to obj (an empty interval when obj is
  // missing).
  template <class T>
  Tween ObjectShake(GameObject* obj, const char* what, T Transform::*value, float duration, float strength,
                    int vibrato, float randomness, bool fadeOut);
  float RandomUnit();  // [0, 1)
  std::vector<Vec2> ShakeOffsets(float duration, float strength, int vibrato, float randomness, bool fadeOut);

  std::vector<std::shared_ptr<detail::TweenNode>> mActive;
  std::vector<std::shared_ptr<detail::TweenNode>> mAdded;  // created since the last update
  Ease mDefaultEase = Ease::OutQuad;
  std::mt19937 mRandom{0x7ee45u};
};

}  // namespace platform

/*
 * Carries out the calls made on Tween and Sequence handles by changing the shared node behind
 * them. Timeline settings such as delay and loops pass through Settable, which refuses a locked
 * node, while playback calls pass through Controllable, which refuses a node that has a parent.
 * Sequence additions first ask the sequence node through Adopt or CanAdd, then place an entry at a
 * time in seconds. The node's lastInsert remembers where the latest tween was put, and Join reads
 * it.
 */
#include "platform/Tween.h"

#include "platform/Log.h"
#include "platform/TweenNode.h"
#include "platform/TweenSequenceNode.h"
#include "platform/TweenValueNodes.h"

namespace platform {

using detail::TweenNode;

namespace {
// Control calls on a nested tween are ignored: the sequence drives it.
bool Controllable(const std::shared_ptr<TweenNode>& n, const char* what) {
  // An empty handle is refused without a log line.
  if (!n) return false;
  if (n->parent) {
    Log::Warn(fmt::format("[Tween] {} on a tween inside a sequence; control the sequence instead", what));
    return false;
  }
  return true;
}
// Timeline settings only apply before the tween starts or is nested.
bool Settable(const std::shared_ptr<TweenNode>& n, const char* what) {
  if (!n) return false;
  if (n->Locked()) {
    Log::Warn(fmt::format("[Tween] {} after the tween started or was nested; ignored", what));
    return false;
  }
  return true;
}
}  // namespace

bool Tween::IsActive() const { return mNode && !mNode->killed; }
// Pause is refused on a nested tween, so the flag that counts is the one on Root().
bool Tween::IsPlaying() const { return IsActive() && !mNode->Root()->paused && !mNode->complete; }
bool Tween::IsPaused() const { return IsActive() && mNode->Root()->paused; }
bool Tween::IsComplete() const { return mNode && mNode->complete; }
bool Tween::IsNested() const { return mNode && mNode->parent; }

float Tween::Elapsed(bool includeLoops) const {
  if (!mNode) return 0;
  if (!includeLoops) return static_cast<float>(mNode->passLocal);
  // The node's time includes the delay: with a delay of 0.5 and a time of 0.2 this is -0.3, which
  // is reported as 0.
  double e = mNode->time - mNode->delay;
  // A finished tween reports its full length: 3 passes of 2 seconds give 6. An endless one (loops
  // -1) that was completed counts as one pass.
  if (mNode->complete) e = mNode->duration * std::max(1, mNode->loops);
  return static_cast<float>(std::max(0.0, e));
}

float Tween::Duration(bool includeLoops) const {
  if (!mNode) return 0;
  if (!includeLoops) return static_cast<float>(mNode->duration);
  if (mNode->loops < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(mNode->duration * mNode->loops);
}

float Tween::Delay() const { return mNode ? static_cast<float>(mNode->delay) : 0.f; }
int Tween::CompletedLoops() const {
  if (!mNode) return 0;
  // pass counts from 0, so a tween that completes in pass 2 has done 3 loops.
  return mNode->complete ? mNode->pass + 1 : mNode->pass + (mNode->atPassEnd ? 1 : 0);
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
  // There is no Settable check here, so the curve can also change while the tween runs.
  if (mNode) {
    mNode->ease = ease;
    mNode->overshoot = overshoot;
  }
  return *this;
}

Tween& Tween::SetEase(std::string_view name, float overshoot) {
  if (!mNode) return *this;
  if (auto e = EaseFromName(name)) return SetEase(*e, overshoot);
  Log::Warn(fmt::format("[Tween] unknown ease \"{}\"; keeping {}", name, EaseName(mNode->ease)));
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!Settable(mNode, "SetDelay")) return *this;
  // Written as a negated comparison so that NaN is caught as well as negative values.
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warn(fmt::format("[Tween] bad delay {}; using 0", seconds));
    seconds = 0;
  }
  mNode->delay = seconds;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!Settable(mNode, "SetLoops")) return *this;
  // -1 is the only negative count let through, which is why Duration can take any loops below 0 as
  // endless.
  if (loops == 0 || loops < -1) {
    Log::Warn(fmt::format("[Tween] bad loop count {}; playing once", loops));
    loops = 1;
  }
  mNode->loops = loops;
  mNode->loopType = type;
  return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
  if (mNode) mNode->realTime = realTime;
  return *this;
}

Tween& Tween::SetTimeScale(float scale) {
  // A negative, NaN or infinite scale becomes 0, and TweenManager::Update then skips the tween
  // until a new scale is set.
  if (mNode) mNode->timeScale = (scale >= 0 && std::isfinite(scale)) ? scale : 0;
  return *this;
}

Tween& Tween::SetLink(const Lifetime* target) {
  if (!mNode) return *this;
  if (target) {
    // Token and pointer are replaced as a pair, so they refer to the same target.
    mNode->linkToken = target->Token();
    mNode->linkTarget = target;
  } else {
    mNode->linkToken.reset();
    mNode->linkTarget = nullptr;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (Settable(mNode, "SetRelative")) mNode->relative = relative;
  return *this;
}

Tween& Tween::From() {
  if (!Settable(mNode, "From")) return *this;
  if (!mNode->MakeFrom()) Log::Warn("[Tween] From() only applies to value tweens; ignored");
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (mNode) mNode->autoKill = autoKill;
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  // Callbacks may be attached or replaced at any time, also on a running or nested tween.
  if (mNode) mNode->Cb().onStart = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (mNode) mNode->Cb().onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (mNode) mNode->Cb().onStep = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (mNode) mNode->Cb().onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (mNode) mNode->Cb().onKill = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  auto n = mNode;  // a callback may reassign this handle
  if (!n || n->killed || !Controllable(n, "Kill")) return;
  if (complete) {
    // During the node's own update the completion is left as two flags instead of being run in the
    // middle of the step. A plain Kill is not put off this way.
    if (n->updating) {
      n->pendingComplete = true;
      n->pendingKill = true;
      return;
    }
    n->Complete();
  }
  n->Kill();
}

void Tween::Complete() {
  // The local copy keeps the node alive while callbacks run, even if one of them resets this
  // handle.
  auto n = mNode;
  if (Controllable(n, "Complete")) n->Complete();
}

void Tween::Pause() {
  if (Controllable(mNode, "Pause")) mNode->paused = true;
}
void Tween::Play() {
  if (Controllable(mNode, "Play")) mNode->paused = false;
}
void Tween::TogglePause() {
  if (Controllable(mNode, "TogglePause")) mNode->paused = !mNode->paused;
}

void Tween::Restart() {
  auto n = mNode;
  if (Controllable(n, "Restart")) n->Restart();
}

void Tween::Rewind() {
  auto n = mNode;
  if (!Controllable(n, "Rewind")) return;
  n->Restart();
  if (n->pendingRestart) n->pendingPause = true;  // asked from its own callback: after the step
  // Has to come after Restart, which sets the tween playing.
  n->paused = true;
}

void Tween::Goto(float seconds, bool andPlay) {
  auto n = mNode;
  if (!Controllable(n, "Goto") || n->killed) return;
  if (n->updating) {
    Log::Warn("[Tween] Goto from inside the tween's own callback; ignored");
    return;
  }
  // Jump takes a time that includes the delay: Goto(1) with a delay of 0.5 jumps to 1.5. NaN or
  // infinity goes to 0, the start of the delay.
  double t = std::isfinite(seconds) ? seconds + n->delay : 0.0;
  n->Jump(t);
  if (andPlay) n->paused = false;
}

// The cast is unchecked, so a Sequence must only be built around a SequenceNode, as CreateSequence
// does. An empty handle gives null, which the callers test.
detail::SequenceNode* Sequence::Seq() const { return static_cast<detail::SequenceNode*>(mNode.get()); }

Sequence& Sequence::Append(const Tween& t) {
  auto* s = Seq();
  if (s && s->Adopt(t.Node(), "Append")) {
    // Taken before AddEntry moves the end. Appending to a 2 second sequence sets this to 2, and a
    // following Join starts at 2 as well.
    s->lastInsert = s->duration;
    s->AddEntry(s->duration, t.Node(), nullptr);
  }
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  auto* s = Seq();
  // lastInsert stays as it is, so several Joins in a row share one start.
  if (s && s->Adopt(t.Node(), "Join")) s->AddEntry(s->lastInsert, t.Node(), nullptr);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  auto* s = Seq();
  if (!s) return *this;
  if (!(at >= 0) || !std::isfinite(at)) {
    Log::Warn(fmt::format("[Tween] Insert at {}: using 0", at));
    at = 0;
  }
  if (s->Adopt(t.Node(), "Insert")) {
    s->lastInsert = at;
    s->AddEntry(at, t.Node(), nullptr);
  }
  return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
  auto* s = Seq();
  if (s && s->Adopt(t.Node(), "Prepend")) {
    // Existing entries move first; shifting after AddEntry would push the new tween away from 0
    // too.
    s->Shift(t.Node()->FullDuration());
    s->lastInsert = 0;
    s->AddEntry(0, t.Node(), nullptr);
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto* s = Seq();
  if (!s || !s->CanAdd("AppendInterval")) return *this;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warn(fmt::format("[Tween] AppendInterval({}): ignored", seconds));
    return *this;
  }
  // Only the end moves. A Join after an interval still starts with the last tween, not after the
  // gap.
  s->duration += seconds;
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  auto* s = Seq();
  if (!s || !s->CanAdd("PrependInterval")) return *this;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warn(fmt::format("[Tween] PrependInterval({}): ignored", seconds));
    return *this;
  }
  s->Shift(seconds);
  s->lastInsert += seconds;  // Join keeps joining the same tween, which moved with everything else
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  auto* s = Seq();
  // Callbacks leave lastInsert alone, so Join goes on referring to a tween.
  if (s && s->CanAdd("AppendCallback")) s->AddEntry(s->duration, nullptr, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  auto* s = Seq();
  if (!s || !s->CanAdd("InsertCallback")) return *this;
  if (!(at >= 0) || !std::isfinite(at)) {
    Log::Warn(fmt::format("[Tween] InsertCallback at {}: using 0", at));
    at = 0;
  }
  s->AddEntry(at, nullptr, std::move(fn));
  return *this;
}

}  // namespace platform

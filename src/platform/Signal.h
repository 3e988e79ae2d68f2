#pragma once
// "This callback fired": a small completion object that a callback completes (with a value)
// and a timed task awaits.
//
//   platform::Signal<AdResult> answered;
//   ads.ShowAd("add_time", answered.Callback());
//   auto wait = answered.WithinRealtime(30.0);   // name the awaiter first (GCC 12)
//   std::optional<AdResult> r = co_await wait;   // nullopt: no answer within 30 s
//
// - The first completion counts; later ones are ignored until Rearm() makes it wait for the
//   next one (a button that may be pressed again). Callbacks handed out earlier stay
//   connected to it.
// - Completed before the await: the await goes on at once, without waiting a frame.
// - Completed while a task waits: the task goes on at once, inside the call that completed
//   it, exactly as the callback code it stands for would (a time-out instead ends the wait in
//   the task phase of a frame).
// - A callback may outlive its waiter: it holds the signal, not the task, so a call after the
//   task or its owner has gone changes nothing and touches nothing freed.
// - Waits: `co_await sig` (no limit), sig.Within(s) / sig.WithinRealtime(s) (game or real
//   seconds; the result says whether it fired), and WaitAny(a, b, ...) for the first of
//   several (its index, or -1 after a time-out). sig.Wait() names the plain wait.
// - sig.InTaskPhase() waits at the pace of a loop that checks a flag once a frame: it goes on
//   in the task phase of a later frame, never inside the call that fired it and never in the
//   frame the wait began, even when it had fired already.
//
// Copies of a Signal share one state. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Task.h"

namespace platform {

namespace detail {

// The wait on one or more signal cores, with an optional time-out. Shared by every awaiter.
struct SignalWaitBase {
  std::vector<std::shared_ptr<SignalCore>> cores;
  WaitKind timeoutClock = WaitKind::None;  // None, GameTime or RealTime
  double seconds = 0;
  bool inTaskPhase = false;

  bool await_ready() const noexcept { return !inTaskPhase && FiredIndex() >= 0; }
  void await_suspend(Task::Handle_t h);
  // The core that fired first (by firing order), or -1.
  int FiredIndex() const noexcept;
};

}  // namespace detail

template <class T>
class SignalAwaiter;

template <class T = void>
class Signal {
 public:
  Signal() : mState(std::make_shared<detail::SignalState<T>>()) {}
  explicit Signal(std::shared_ptr<detail::SignalState<T>> state) : mState(std::move(state)) {}

  // Completes it with v; false (and nothing changes) when it had completed already.
  bool Fire(T v) const {
    if (mState->fired) return false;
    mState->value = std::move(v);
    return mState->Complete();
  }
  // A callback that completes it; safe to call at any time, any number of times.
  std::function<void(T)> Callback() const {
    auto s = mState;
    return [s](T v) { Signal<T>(s).Fire(std::move(v)); };
  }
  bool Fired() const { return mState->fired; }
  const std::optional<T>& Value() const { return mState->value; }
  // Forgets the completion: the next Fire counts.
  void Rearm() const {
    mState->Rearm();
    mState->value.reset();
  }

  // co_await sig: waits without limit; gives the value.
  SignalAwaiter<T> operator co_await() const;
  SignalAwaiter<T> Wait() const { return operator co_await(); }
  SignalAwaiter<T> InTaskPhase() const {
    SignalAwaiter<T> a = operator co_await();
    a.inTaskPhase = true;
    return a;
  }
  // Waits at most `seconds` of game time (frozen while the time scale is 0) / of real time;
  // gives the value, or nullopt after the time-out.
  SignalAwaiter<std::optional<T>> Within(double seconds) const;
  SignalAwaiter<std::optional<T>> WithinRealtime(double seconds) const;

  const std::shared_ptr<detail::SignalState<T>>& State() const { return mState; }

 private:
  std::shared_ptr<detail::SignalState<T>> mState;
};

template <>
class Signal<void> {
 public:
  Signal() : mState(std::make_shared<detail::SignalState<void>>()) {}
  bool Fire() const { return mState->Complete(); }
  std::function<void()> Callback() const {
    auto s = mState;
    return [s] { s->Complete(); };
  }
  bool Fired() const { return mState->fired; }
  void Rearm() const { mState->Rearm(); }

  SignalAwaiter<void> operator co_await() const;
  SignalAwaiter<void> Wait() const;
  SignalAwaiter<void> InTaskPhase() const;
  // True when it fired, false after the time-out.
  SignalAwaiter<bool> Within(double seconds) const;
  SignalAwaiter<bool> WithinRealtime(double seconds) const;

  const std::shared_ptr<detail::SignalState<void>>& State() const { return mState; }

 private:
  std::shared_ptr<detail::SignalState<void>> mState;
};

// The awaiter of one signal; R is what the await gives.
template <class R>
class SignalAwaiter : public detail::SignalWaitBase {
 public:
  std::function<R()> result;
  R await_resume() const { return result(); }
};

template <>
class SignalAwaiter<void> : public detail::SignalWaitBase {
 public:
  void await_resume() const noexcept {}
};

// The first of several signals: the await gives its index (in the order given), or -1 after
// the time-out. Several that fired before the await: the one that fired first.
class AnyAwaiter : public detail::SignalWaitBase {
 public:
  int await_resume() const noexcept { return FiredIndex(); }
  AnyAwaiter Within(double s) const {
    AnyAwaiter a = *this;
    a.timeoutClock = WaitKind::GameTime;
    a.seconds = s;
    return a;
  }
  AnyAwaiter WithinRealtime(double s) const {
    AnyAwaiter a = *this;
    a.timeoutClock = WaitKind::RealTime;
    a.seconds = s;
    return a;
  }
};

template <class... S>
AnyAwaiter WaitAny(const S&... signals) {
  AnyAwaiter a;
  (a.cores.push_back(signals.State()), ...);
  return a;
}

// ---- Definitions ----------------------------------------------------------------------------

template <class T>
SignalAwaiter<T> Signal<T>::operator co_await() const {
  SignalAwaiter<T> a;
  a.cores.push_back(mState);
  auto s = mState;
  a.result = [s] { return s->value ? *s->value : T{}; };
  return a;
}

template <class T>
SignalAwaiter<std::optional<T>> Signal<T>::Within(double seconds) const {
  SignalAwaiter<std::optional<T>> a;
  a.cores.push_back(mState);
  a.timeoutClock = WaitKind::GameTime;
  a.seconds = seconds;
  auto s = mState;
  a.result = [s]() -> std::optional<T> { return s->fired ? s->value : std::nullopt; };
  return a;
}

template <class T>
SignalAwaiter<std::optional<T>> Signal<T>::WithinRealtime(double seconds) const {
  SignalAwaiter<std::optional<T>> a = Within(seconds);
  a.timeoutClock = WaitKind::RealTime;
  return a;
}

inline SignalAwaiter<void> Signal<void>::operator co_await() const {
  SignalAwaiter<void> a;
  a.cores.push_back(mState);
  return a;
}

inline SignalAwaiter<void> Signal<void>::Wait() const { return operator co_await(); }

inline SignalAwaiter<void> Signal<void>::InTaskPhase() const {
  SignalAwaiter<void> a = operator co_await();
  a.inTaskPhase = true;
  return a;
}

inline SignalAwaiter<bool> Signal<void>::Within(double seconds) const {
  SignalAwaiter<bool> a;
  a.cores.push_back(mState);
  a.timeoutClock = WaitKind::GameTime;
  a.seconds = seconds;
  auto s = mState;
  a.result = [s] { return s->fired; };
  return a;
}

inline SignalAwaiter<bool> Signal<void>::WithinRealtime(double seconds) const {
  SignalAwaiter<bool> a = Within(seconds);
  a.timeoutClock = WaitKind::RealTime;
  return a;
}

}  // namespace platform

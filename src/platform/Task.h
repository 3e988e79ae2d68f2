#pragma once
// Timed tasks: C++20 coroutines resumed by the frame loop.
//
//   Task Blink(Sprite* s) {
//     while (true) { s->alpha = 0; co_await Wait(0.5); s->alpha = 1; co_await Wait(0.5); }
//   }
//   component->StartTask(Blink(sprite), "blink");
//
// A task is owned by a component (or by the App for process-wide work). It starts at once
// and runs to its first wait. Stopping it, or disabling/destroying the owner, destroys the
// coroutine frame: no further code of the task runs. A task may await a child task
// (`co_await Child()`); the child runs at once and the parent resumes when it finishes.
//
// GCC 12: do not put braced init-lists or aggregate temporaries inside a co_await
// expression, and never make a capturing lambda a coroutine. Name temporaries first and
// pass values to coroutine functions as by-value parameters.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Coroutine.h"
#include "platform/Handle.h"

namespace platform {

class TaskScheduler;
class Component;
struct TaskState;

enum class WaitKind { None, GameTime, RealTime, NextFrame, Until, Signal };

// How a started task ended (or that it never started), as its TaskHandle reports it.
enum class TaskEnd { Completed, Stopped, Failed, NotStarted };
const char* ToString(TaskEnd e);

template <class T>
class Signal;

namespace detail {
// The shared part of a Signal (platform/Signal.h): whether it has fired, in which order, and
// the waits it should wake. A suspended wait's task holds its Wake; the signal only keeps weak
// references, so a wait whose task is gone is simply skipped.
struct SignalWake {
  bool woken = false;
  TaskState* task = nullptr;  // alive while this Wake is (the task state owns it)
};
struct SignalCore {
  bool fired = false;
  uint64_t order = 0;  // when it fired, across all signals (the first of several wins)
  std::vector<std::weak_ptr<SignalWake>> waiters;
  // Marks it fired and wakes its waits; false when it had fired already.
  bool Complete();
  void Rearm() { fired = false; }
  void AddWaiter(const std::shared_ptr<SignalWake>& w);
};
template <class T>
struct SignalState : SignalCore {
  std::optional<T> value;
};
template <>
struct SignalState<void> : SignalCore {};
}  // namespace detail

class Task {
 public:
  struct promise_type {
    TaskState* state = nullptr;       // the root task's state (set when started or awaited)
    coroutine_handle<> continuation;  // the awaiting parent, if any
    Task get_return_object() { return Task(coroutine_handle<promise_type>::from_promise(*this)); }
    suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coroutine_handle<> await_suspend(coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle_t = coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle_t h) : mHandle(h) {}
  Task(Task&& o) noexcept : mHandle(o.mHandle) { o.mHandle = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool Valid() const { return static_cast<bool>(mHandle); }
  bool Done() const { return !mHandle || mHandle.done(); }
  Handle_t Release() {
    auto h = mHandle;
    mHandle = {};
    return h;
  }

  // Awaiting a task runs it as a child.
  struct Awaiter {
    Handle_t child;
    bool await_ready() const noexcept { return !child || child.done(); }
    coroutine_handle<> await_suspend(Handle_t parent) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const& noexcept { return Awaiter{mHandle}; }

 private:
  Handle_t mHandle;
};

// Per running root task: what it waits for and who owns it.
struct TaskState {
  uint64_t id = 0;
  std::string name;
  TaskScheduler* scheduler = nullptr;
  Task::Handle_t root;
  Task::Handle_t leaf;  // the innermost coroutine that is suspended
  WaitKind wait = WaitKind::None;
  double until = 0;
  uint64_t frame = 0;
  std::function<bool()> predicate;
  // A wait on signals: woken by one of them, or given up at `until` on the chosen clock.
  std::shared_ptr<detail::SignalWake> wake;
  WaitKind timeoutClock = WaitKind::None;
  // Fired once with how the task ended; its TaskHandles share it.
  std::shared_ptr<detail::SignalState<TaskEnd>> ended;
  bool failed = false;
  Handle<Component> owner;
  bool hasOwner = false;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

// Handle to a started task; reads as not running once it ended or was stopped. A task that
// could not start (its owner inactive) gets a handle that has ended at once as NotStarted, so
// a caller that waits for its end never waits for ever.
class TaskHandle {
 public:
  TaskHandle() = default;
  TaskHandle(TaskScheduler* s, uint64_t id, std::shared_ptr<detail::SignalState<TaskEnd>> ended)
      : mScheduler(s), mId(id), mEnded(std::move(ended)) {}
  static TaskHandle NotStarted();
  bool Running() const;
  void Stop() const;
  uint64_t Id() const { return mId; }
  // False for a default handle and for one whose task could not start.
  bool Started() const;
  // How it ended; nullopt while it runs (and for a default handle).
  std::optional<TaskEnd> End() const;
  // Fires with how the task ended (at once for a task that did not start); await it with
  // `auto w = handle.Ended(); TaskEnd e = co_await w;` (include platform/Signal.h).
  Signal<TaskEnd> Ended() const;

 private:
  TaskScheduler* mScheduler = nullptr;
  uint64_t mId = 0;
  std::shared_ptr<detail::SignalState<TaskEnd>> mEnded;
};

// Awaitables. Each wait lasts at least until the next frame's task phase.
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle_t h);
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled; frozen while the time scale is 0).
WaitAwaiter Wait(double seconds);
// Waits `seconds` of real (unscaled) time.
WaitAwaiter WaitRealtime(double seconds);
// Waits one frame.
WaitAwaiter NextFrame();
// Waits until predicate() is true, checked once per frame (the first check is next frame).
WaitAwaiter Until(std::function<bool()> predicate);

class TaskScheduler {
 public:
  using GameTimeFn = std::function<double()>;
  TaskScheduler(std::function<double()> gameTime, std::function<double()> realTime,
                std::function<uint64_t()> frame);
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Starts a task (runs it to its first wait). owner may be null for process-wide tasks. An
  // empty task does not start: the handle has ended as NotStarted.
  TaskHandle Start(Task task, Component* owner, std::string name);
  // Resumes every task whose wait is over (called once per frame by App).
  void ResumeReady();
  // Resumes a task that waits on signals at once, because one of them fired (Signal).
  void ResumeSignalled(TaskState* st);

  bool IsRunning(uint64_t id) const;
  void Stop(uint64_t id);
  void StopOwner(const Component* owner);
  void StopOwnerNamed(const Component* owner, const std::string& name);
  bool OwnerHasNamed(const Component* owner, const std::string& name) const;
  void StopAll();
  size_t Count() const;

  double GameTime() const { return mGameTime(); }
  double RealTime() const { return mRealTime(); }
  uint64_t Frame() const { return mFrame(); }

 private:
  void Resume(TaskState* st);
  void Kill(TaskState* st);
  void Compact();

  std::function<double()> mGameTime, mRealTime;
  std::function<uint64_t()> mFrame;
  std::vector<std::unique_ptr<TaskState>> mTasks;
  uint64_t mNextId = 1;
  int mIterating = 0;
};

}  // namespace platform

/*
 * Drives coroutines from the frame loop and from signals. Start() takes over a coroutine's frame,
 * keeps it in a TaskState and runs it to its first wait; an awaiter writes into that state what it
 * waits for, and ResumeReady() or SignalCore::Complete() later resumes the leaf. Parent and child
 * tasks share one TaskState, so a stop destroys the root frame and the children with it. Killed
 * entries stay in the list, without a root, until no pass is walking it.
 */
#include "platform/Task.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Signal.h"

namespace platform {

const char* ToString(TaskEnd e) {
  switch (e) {
    case TaskEnd::Completed: return "completed";
    case TaskEnd::Stopped: return "stopped";
    case TaskEnd::Failed: return "failed";
    case TaskEnd::NotStarted: return "not started";
  }
  return "unknown";
}

// ---- Signal core ------------------------------------------------------------------------

namespace detail {

namespace {
// Shared by all signals, so their orders can be compared: the first to fire gets 1, the next 2.
uint64_t sFireCounter = 0;

// The first end reported wins: Kill() reports Stopped for a completed task too, and the fired
// check drops it. The value is set before Complete(), because that resumes waiting tasks, which
// read it at once.
void FireEnd(TaskState* st, TaskEnd e) {
  if (!st || !st->ended || st->ended->fired) return;
  st->ended->value = e;
  st->ended->Complete();
}
}  // namespace

bool SignalCore::Complete() {
  if (fired) return false;
  fired = true;
  order = ++sFireCounter;
  // The waiting tasks go on now, inside the call that fired, as the callback code they stand
  // for would. The list is taken first: a resumed task may wait on this signal again.
  auto ws = std::move(waiters);
  waiters.clear();
  // One wake can be listed with several signals (WaitAny); woken keeps a second one from resuming
  // the task again. A wake without a task is only marked, and ResumeReady() finds the mark.
  for (auto& w : ws) {
    auto live = w.lock();
    if (!live || live->woken) continue;
    live->woken = true;
    if (live->task && live->task->scheduler) live->task->scheduler->ResumeSignalled(live->task);
  }
  return true;
}

void SignalCore::AddWaiter(const std::shared_ptr<SignalWake>& w) {
  // Waits that ended by a time-out or through another signal leave expired entries; dropping them
  // here keeps the list of a long-lived signal from growing with each wait.
  std::erase_if(waiters, [](const std::weak_ptr<SignalWake>& x) { return x.expired(); });
  waiters.push_back(w);
}

}  // namespace detail

// ---- Task -------------------------------------------------------------------------------

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (mHandle) mHandle.destroy();
    mHandle = o.mHandle;
    o.mHandle = {};
  }
  return *this;
}

Task::~Task() {
  if (mHandle) mHandle.destroy();
}

void Task::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(fmt::format("[Task] '{}' ended by an exception: {}", state ? state->name : "", e.what()));
  } catch (...) {
    Log::Error(fmt::format("[Task] '{}' ended by an unknown exception", state ? state->name : ""));
  }
  // With the continuation cleared below, FinalAwaiter takes its no-parent branch even in a child:
  // it fires Failed, and Resume() then destroys the whole task from the root.
  if (state) state->failed = true;
  // A failed task ends as a whole: its parents do not resume.
  continuation = {};
}

coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  // A child hands control straight to its parent, without passing through the scheduler; only a
  // coroutine with no parent to go to ends the task.
  if (p.continuation) return p.continuation;
  if (p.state) {
    p.state->finished = true;
    detail::FireEnd(p.state, p.state->failed ? TaskEnd::Failed : TaskEnd::Completed);
  }
  return noop_coroutine();
}

coroutine_handle<> Task::Awaiter::await_suspend(Handle_t parent) noexcept {
  child.promise().state = parent.promise().state;
  child.promise().continuation = parent;
  if (child.promise().state) child.promise().state->leaf = child;
  return child;
}

// ---- Awaiters ---------------------------------------------------------------------------

void WaitAwaiter::await_suspend(Task::Handle_t h) {
  TaskState* st = h.promise().state;
  if (!st) return;  // not started through a scheduler: it simply stays suspended
  st->leaf = h;
  st->wait = kind;
  st->predicate = std::move(predicate);
  // The frame is kept so that even Wait(0) goes on in a later frame. Wait(0.5) at game time 12.0
  // sets until to 12.5.
  st->frame = st->scheduler->Frame();
  if (kind == WaitKind::GameTime) st->until = st->scheduler->GameTime() + seconds;
  if (kind == WaitKind::RealTime) st->until = st->scheduler->RealTime() + seconds;
}

WaitAwaiter Wait(double seconds) { return WaitAwaiter{WaitKind::GameTime, seconds, nullptr}; }
WaitAwaiter WaitRealtime(double seconds) { return WaitAwaiter{WaitKind::RealTime, seconds, nullptr}; }
WaitAwaiter NextFrame() { return WaitAwaiter{WaitKind::NextFrame, 0, nullptr}; }
WaitAwaiter Until(std::function<bool()> predicate) {
  return WaitAwaiter{WaitKind::Until, 0, std::move(predicate)};
}

void detail::SignalWaitBase::await_suspend(Task::Handle_t h) {
  TaskState* st = h.promise().state;
  if (!st) return;  // not started through a scheduler: it simply stays suspended
  st->leaf = h;
  st->wait = WaitKind::Signal;
  st->wake = std::make_shared<SignalWake>();
  // A wait in the task phase is only marked when its signal fires; the frame loop resumes it.
  st->wake->task = inTaskPhase ? nullptr : st;
  // True here only for a wait in the task phase, as await_ready() lets the others through once a
  // signal has fired. The mark lets it go on in a later frame.
  st->wake->woken = FiredIndex() >= 0;
  for (auto& c : cores) c->AddWaiter(st->wake);
  st->frame = st->scheduler->Frame();
  st->timeoutClock = timeoutClock;
  if (timeoutClock == WaitKind::GameTime) st->until = st->scheduler->GameTime() + seconds;
  if (timeoutClock == WaitKind::RealTime) st->until = st->scheduler->RealTime() + seconds;
}

// Firing orders 7 and 4 give index 1, the earlier one. A rearmed signal keeps its old order but is
// skipped, as fired is false.
int detail::SignalWaitBase::FiredIndex() const noexcept {
  int best = -1;
  for (size_t i = 0; i < cores.size(); ++i)
    if (cores[i]->fired && (best < 0 || cores[i]->order < cores[best]->order)) best = static_cast<int>(i);
  return best;
}

// ---- TaskHandle -------------------------------------------------------------------------

TaskHandle TaskHandle::NotStarted() {
  auto ended = std::make_shared<detail::SignalState<TaskEnd>>();
  ended->value = TaskEnd::NotStarted;
  ended->Complete();
  return TaskHandle(nullptr, 0, std::move(ended));
}

bool TaskHandle::Running() const {
  // Once the end has fired the scheduler is not asked (it may be gone).
  if (!mEnded || mEnded->fired) return false;
  return mScheduler && mScheduler->IsRunning(mId);
}

bool TaskHandle::Started() const {
  return mEnded && !(mEnded->fired && mEnded->value == TaskEnd::NotStarted);
}

Signal<TaskEnd> TaskHandle::Ended() const {
  if (!mEnded) return NotStarted().Ended();
  return Signal<TaskEnd>(mEnded);
}

std::optional<TaskEnd> TaskHandle::End() const {
  if (!mEnded || !mEnded->fired) return std::nullopt;
  return mEnded->value;
}
void TaskHandle::Stop() const {
  if (Running()) mScheduler->Stop(mId);
}

// ---- TaskScheduler ----------------------------------------------------------------------

TaskScheduler::TaskScheduler(std::function<double()> gameTime, std::function<double()> realTime,
                             std::function<uint64_t()> frame)
    : mGameTime(std::move(gameTime)), mRealTime(std::move(realTime)), mFrame(std::move(frame)) {}

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskHandle TaskScheduler::Start(Task task, Component* owner, std::string name) {
  if (!task.Valid()) {
    Log::Warn(fmt::format("[Task] '{}' not started: the task is empty", name));
    return TaskHandle::NotStarted();
  }
  auto st = std::make_unique<TaskState>();
  st->ended = std::make_shared<detail::SignalState<TaskEnd>>();
  st->id = mNextId++;
  st->name = std::move(name);
  st->scheduler = this;
  // Ownership of the frame moves into the state; otherwise the Task parameter would destroy it
  // when Start() is over.
  st->root = task.Release();
  st->leaf = st->root;
  st->root.promise().state = st.get();
  if (owner) {
    st->owner = MakeHandle(owner);
    st->hasOwner = true;
  }
  TaskState* raw = st.get();
  uint64_t id = raw->id;
  // Made before the first run, since a task that finishes in it may be erased from the list before
  // Resume() returns, and raw is then dangling.
  TaskHandle handle(this, id, raw->ended);
  mTasks.push_back(std::move(st));
  Resume(raw);
  Compact();
  return handle;
}

void TaskScheduler::Resume(TaskState* st) {
  st->running = true;
  // The old wait is cleared before resuming, since the coroutine may write its next one during the
  // call. Dropping the wake also lets the entries left with other signals expire.
  st->wait = WaitKind::None;
  st->wake.reset();
  st->timeoutClock = WaitKind::None;
  st->leaf.resume();
  st->running = false;
  // Kill() may erase st, so nothing may touch it after this line.
  if (st->finished || st->stopRequested) Kill(st);
}

void TaskScheduler::Kill(TaskState* st) {
  if (!st->root) return;
  if (st->running) {
    // A task cannot destroy its own frame while it runs; it ends at its next wait.
    st->stopRequested = true;
    return;
  }
  auto root = st->root;
  // Detached before destroy(), because destructors in the frame can run code that comes back here;
  // the check at the top then returns.
  st->root = {};
  st->leaf = {};
  st->finished = true;
  st->predicate = nullptr;
  st->wake.reset();
  root.destroy();  // destroys awaited child tasks too (they live in the frames)
  detail::FireEnd(st, TaskEnd::Stopped);  // no-op when it had completed
  Compact();
}

void TaskScheduler::Compact() {
  // Passes go through the list by index and hold raw pointers into it, so erasing waits for the
  // end of the outermost one.
  if (mIterating > 0) return;
  std::erase_if(mTasks, [](const std::unique_ptr<TaskState>& t) { return !t->root; });
}

void TaskScheduler::ResumeReady() {
  ++mIterating;
  const double gt = GameTime(), rt = RealTime();
  const uint64_t frame = Frame();
  // Summed frame times can fall a little short: 0.1 added ten times gives 0.9999999999999999,
  // which must still end a wait until 1.0.
  constexpr double kEps = 1e-9;
  const size_t n = mTasks.size();  // tasks started during this pass wait for the next frame
  for (size_t i = 0; i < n && i < mTasks.size(); ++i) {
    TaskState* st = mTasks[i].get();
    if (!st->root || st->running) continue;
    if (st->hasOwner && !st->owner) {
      Kill(st);
      continue;
    }
    bool ready = false;
    switch (st->wait) {
      case WaitKind::None: ready = false; break;  // suspended outside a wait (should not happen)
      case WaitKind::GameTime: ready = gt + kEps >= st->until && frame > st->frame; break;
      case WaitKind::RealTime: ready = rt + kEps >= st->until && frame > st->frame; break;
      case WaitKind::NextFrame: ready = frame > st->frame; break;
      case WaitKind::Until: ready = frame > st->frame && (!st->predicate || st->predicate()); break;
      case WaitKind::Signal: {
        const bool woken = st->wake && st->wake->woken;
        const bool timedOut = (st->timeoutClock == WaitKind::GameTime && gt + kEps >= st->until) ||
                              (st->timeoutClock == WaitKind::RealTime && rt + kEps >= st->until);
        ready = frame > st->frame && (woken || timedOut);
        break;
      }
    }
    if (ready && st->root) Resume(st);
  }
  --mIterating;
  Compact();
}

void TaskScheduler::ResumeSignalled(TaskState* st) {
  if (!st->root || st->running || st->stopRequested || st->wait != WaitKind::Signal) return;
  if (st->hasOwner && !st->owner) {
    Kill(st);
    return;
  }
  ++mIterating;  // the caller may be walking the task list
  Resume(st);
  --mIterating;
  Compact();
}

// A task told to stop while it runs reads as not running at once, though its frame lives until its
// next wait.
bool TaskScheduler::IsRunning(uint64_t id) const {
  for (auto& t : mTasks)
    if (t->id == id) return t->root && !t->finished && !t->stopRequested;
  return false;
}

void TaskScheduler::Stop(uint64_t id) {
  for (size_t i = 0; i < mTasks.size(); ++i)
    if (mTasks[i]->id == id) {
      Kill(mTasks[i].get());
      return;
    }
}

void TaskScheduler::StopOwner(const Component* owner) {
  // Held up so that the Compact() inside Kill() does not shift entries under the index.
  ++mIterating;
  for (size_t i = 0; i < mTasks.size(); ++i) {
    TaskState* st = mTasks[i].get();
    if (st->hasOwner && st->owner.Raw() == owner) Kill(st);
  }
  --mIterating;
  Compact();
}

void TaskScheduler::StopOwnerNamed(const Component* owner, const std::string& name) {
  ++mIterating;
  for (size_t i = 0; i < mTasks.size(); ++i) {
    TaskState* st = mTasks[i].get();
    if (st->hasOwner && st->owner.Raw() == owner && st->name == name) Kill(st);
  }
  --mIterating;
  Compact();
}

bool TaskScheduler::OwnerHasNamed(const Component* owner, const std::string& name) const {
  for (auto& t : mTasks)
    if (t->root && !t->stopRequested && t->hasOwner && t->owner.Raw() == owner && t->name == name) return true;
  return false;
}

void TaskScheduler::StopAll() {
  ++mIterating;
  // size() is read anew each time, so tasks started by code that these kills set off are stopped
  // too.
  for (size_t i = 0; i < mTasks.size(); ++i) Kill(mTasks[i].get());
  --mIterating;
  Compact();
}

size_t TaskScheduler::Count() const {
  size_t n = 0;
  for (auto& t : mTasks)
    if (t->root && !t->stopRequested) ++n;
  return n;
}

}  // namespace platform

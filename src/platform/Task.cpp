#include "platform/Task.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Object.h"

namespace platform {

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
  // A failed task ends as a whole: its parents do not resume.
  continuation = {};
}

coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.state) p.state->finished = true;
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

// ---- TaskHandle -------------------------------------------------------------------------

bool TaskHandle::Running() const { return mScheduler && mScheduler->IsRunning(mId); }
void TaskHandle::Stop() const {
  if (mScheduler) mScheduler->Stop(mId);
}

// ---- TaskScheduler ----------------------------------------------------------------------

TaskScheduler::TaskScheduler(std::function<double()> gameTime, std::function<double()> realTime,
                             std::function<uint64_t()> frame)
    : mGameTime(std::move(gameTime)), mRealTime(std::move(realTime)), mFrame(std::move(frame)) {}

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskHandle TaskScheduler::Start(Task task, Component* owner, std::string name) {
  if (!task.Valid()) return {};
  auto st = std::make_unique<TaskState>();
  st->id = mNextId++;
  st->name = std::move(name);
  st->scheduler = this;
  st->root = task.Release();
  st->leaf = st->root;
  st->root.promise().state = st.get();
  if (owner) {
    st->owner = MakeHandle(owner);
    st->hasOwner = true;
  }
  TaskState* raw = st.get();
  uint64_t id = raw->id;
  mTasks.push_back(std::move(st));
  Resume(raw);
  Compact();
  return TaskHandle(this, id);
}

void TaskScheduler::Resume(TaskState* st) {
  st->running = true;
  st->wait = WaitKind::None;
  st->leaf.resume();
  st->running = false;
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
  st->root = {};
  st->leaf = {};
  st->finished = true;
  st->predicate = nullptr;
  root.destroy();  // destroys awaited child tasks too (they live in the frames)
  Compact();
}

void TaskScheduler::Compact() {
  if (mIterating > 0) return;
  std::erase_if(mTasks, [](const std::unique_ptr<TaskState>& t) { return !t->root; });
}

void TaskScheduler::ResumeReady() {
  ++mIterating;
  const double gt = GameTime(), rt = RealTime();
  const uint64_t frame = Frame();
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
    }
    if (ready && st->root) Resume(st);
  }
  --mIterating;
  Compact();
}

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

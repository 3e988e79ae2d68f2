#include "platform/App.h"

#include <algorithm>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/SessionEnd.h"
#include "platform/Tween.h"

namespace platform {
namespace {
App* gCurrent = nullptr;
}

App::App(std::unique_ptr<Backend> backend) : mBackend(std::move(backend)) {
  mTasks = std::make_unique<TaskScheduler>([this] { return mGameTime; }, [this] { return mRealTime; },
                                           [this] { return mFrame; });
  mTweens = std::make_unique<TweenManager>();
  mWorld = std::make_unique<World>(*this);
  mPrevious = gCurrent;
  gCurrent = this;
}

App::~App() {
  // Objects first (their destroy hooks may stop tasks and tweens), then tasks, then tweens.
  mWorld->DestroyAll();
  mTasks->StopAll();
  mWorld.reset();
  mTweens.reset();
  mTasks.reset();
  if (gCurrent == this) gCurrent = mPrevious;
}

App* App::Get() { return gCurrent; }

TaskHandle App::StartTask(Task task, std::string name) { return mTasks->Start(std::move(task), nullptr, std::move(name)); }

bool App::Step() {
  if (mQuit) return false;
  // A session that ends by a signal (logout, a terminal closed, kill) ends like a close.
  if (const int sig = TakeSessionEndSignal(); sig != 0) {
    Log::Info("[App] signal " + std::to_string(sig) + " received: quitting");
    Quit(0);
  }
  // Input and time.
  if (!mBackend->PumpEvents(mInput)) Quit(0);
  double dt = mBackend->FrameDelta();
  if (dt < 0) dt = 0;
  if (dt > 0.25) dt = 0.25;  // a long stall (debugger, suspended window) is not a time jump
  mRealDelta = dt;
  mDelta = dt * mTimeScale;
  mRealTime += mRealDelta;
  mGameTime += mDelta;
  ++mFrame;
  mInput.BeginFrame();
  if (int f = mBackend->PollFocusChange(); f != 0) OnApplicationFocus.Invoke(f > 0);
  OnInputReady.Invoke();

  mTasks->ResumeReady();
  mWorld->RunUpdates();
  mTweens->Update(static_cast<float>(mDelta), static_cast<float>(mRealDelta));
  mWorld->RunLateUpdates();
  OnAfterUpdate.Invoke();
  Render();
  mWorld->FlushDestroyed();
  if (mQuit && !mQuitRaised) {
    mQuitRaised = true;
    OnApplicationQuit.Invoke();
  }
  return !mQuit;
}

int App::Run(uint64_t maxFrames) {
  uint64_t n = 0;
  while (Step()) {
    if (maxFrames > 0 && ++n >= maxFrames) {
      Quit(0);
      break;
    }
  }
  RaiseQuitOnce();
  return mExitCode;
}

#ifdef __EMSCRIPTEN__
namespace {
struct BrowserFrames {
  App* app;
  uint64_t maxFrames, done = 0;
  std::function<int(int)> finished;
};

void BrowserFrame(void* arg) {
  auto* f = static_cast<BrowserFrames*>(arg);
  const double start = emscripten_get_now();
  bool more = f->app->Step();
  browser::FrameWorked(emscripten_get_now() - start);
  if (more && f->maxFrames > 0 && ++f->done >= f->maxFrames) {
    f->app->Quit(0);
    more = false;
  }
  if (more) return;
  emscripten_cancel_main_loop();
  // Run()'s ending: the quit notice once, then the caller's own ending.
  f->app->RaiseQuitOnce();
  std::unique_ptr<BrowserFrames> owned(f);
  const int rc = owned->finished ? owned->finished(owned->app->ExitCode()) : owned->app->ExitCode();
  Log::Info("[App] the game ended with code " + std::to_string(rc));
}
}  // namespace
#endif

int App::RunThen(uint64_t maxFrames, std::function<int(int)> finished) {
#ifdef __EMSCRIPTEN__
  // The browser calls a frame at each of its own display refreshes; a loop here would never
  // give it back the thread. The stack is unwound after this call (simulate_infinite_loop).
  auto* frames = new BrowserFrames{this, maxFrames, 0, std::move(finished)};
  emscripten_set_main_loop_arg(BrowserFrame, frames, 0, 1);
  return 0;
#else
  const int rc = Run(maxFrames);
  return finished ? finished(rc) : rc;
#endif
}

void App::RaiseQuitOnce() {
  if (mQuitRaised) return;
  mQuitRaised = true;
  OnApplicationQuit.Invoke();
}

void App::Quit(int exitCode) {
  if (!mQuit) mExitCode = exitCode;
  mQuit = true;
}

void App::AddRenderLayer(RenderLayer* layer) {
  RemoveRenderLayer(layer);
  mLayers.push_back(layer);
}

void App::RemoveRenderLayer(RenderLayer* layer) { std::erase(mLayers, layer); }

void App::Render() {
  Renderer& r = mBackend->GetRenderer();
  r.BeginFrame(clearColor);
  auto layers = mLayers;
  std::stable_sort(layers.begin(), layers.end(),
                   [](RenderLayer* a, RenderLayer* b) { return a->RenderOrder() < b->RenderOrder(); });
  for (auto* l : layers)
    if (std::find(mLayers.begin(), mLayers.end(), l) != mLayers.end()) l->Render(r);
  mBackend->Present();
}

}  // namespace platform

#include "platform/App.h"

#include <algorithm>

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
  if (!mQuitRaised) {
    mQuitRaised = true;
    OnApplicationQuit.Invoke();
  }
  return mExitCode;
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

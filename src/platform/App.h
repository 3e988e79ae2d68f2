#pragma once
// The App owns one frame: input -> resume timed tasks -> updates -> tweens -> late updates ->
// render -> end-of-frame destruction. Game time is real time scaled by TimeScale (0 freezes
// it); real time runs on regardless. The most recently created App is reachable through
// App::Get() until it is destroyed, so that process-wide game singletons can find it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace platform {

class TweenManager;
class Services;

// Draws something in the render pass, in ascending order. Scene cameras and UI canvases
// register themselves.
class RenderLayer {
 public:
  virtual ~RenderLayer() = default;
  virtual int RenderOrder() const = 0;
  virtual void Render(Renderer& r) = 0;
};

class App {
 public:
  explicit App(std::unique_ptr<Backend> backend);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The current App (the last one created that still exists), or nullptr.
  static App* Get();

  Backend& backend() { return *mBackend; }
  World& world() { return *mWorld; }
  TaskScheduler& tasks() { return *mTasks; }
  TweenManager& tweens() { return *mTweens; }
  Input& input() { return mInput; }
  Renderer& renderer() { return mBackend->GetRenderer(); }
  Audio& audio() { return mBackend->GetAudio(); }

  // Clocks.
  double Time() const { return mGameTime; }              // game seconds since start
  double RealTime() const { return mRealTime; }          // real seconds since start
  double DeltaTime() const { return mDelta; }             // game seconds of this frame
  double UnscaledDeltaTime() const { return mRealDelta; }  // real seconds of this frame
  double TimeScale() const { return mTimeScale; }
  void SetTimeScale(double s) { mTimeScale = s < 0 ? 0 : s; }
  uint64_t FrameCount() const { return mFrame; }

  // Process-wide tasks (not owned by a component).
  TaskHandle StartTask(Task task, std::string name = {});

  // Runs one frame. Returns false once the app should stop.
  bool Step();
  // Runs until Quit() or the backend closes; maxFrames > 0 stops after that many frames.
  int Run(uint64_t maxFrames = 0);
  // Runs as Run() does, then calls `finished` with the exit code and returns what it returns.
  // In the browser the page's frame callback drives the frames instead: this returns at once
  // (the caller's stack is gone, so whatever the frames use must live on the heap) and
  // `finished` runs after the last frame.
  int RunThen(uint64_t maxFrames, std::function<int(int)> finished);
  // The end of a run: raises OnApplicationQuit unless it was raised already.
  void RaiseQuitOnce();
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return mQuit; }
  int ExitCode() const { return mExitCode; }

  // Focus and quit notifications (raised inside Step, before the frame's updates).
  Event<bool> OnApplicationFocus;  // true = gained
  Event<> OnApplicationQuit;       // raised once, before the app stops
  // Raised when the game is about to be left on purpose (the exit panel): everything that
  // holds unsaved progress writes it now. Focus is not lost and the app has not quit yet.
  Event<> OnSaveRequest;

  void AddRenderLayer(RenderLayer* layer);
  void RemoveRenderLayer(RenderLayer* layer);
  Color clearColor{0.08f, 0.08f, 0.1f, 1};

  // Called every frame after the late updates (for debug overlays and bots).
  Event<> OnAfterUpdate;
  // Called every frame right after input has been read, before tasks and updates (pointer
  // dispatch to the UI and the scene runs here).
  Event<> OnInputReady;

 private:
  void Render();

  std::unique_ptr<Backend> mBackend;
  std::unique_ptr<TaskScheduler> mTasks;
  std::unique_ptr<TweenManager> mTweens;
  std::unique_ptr<World> mWorld;
  Input mInput;
  std::vector<RenderLayer*> mLayers;
  double mGameTime = 0, mRealTime = 0, mDelta = 0, mRealDelta = 0, mTimeScale = 1;
  uint64_t mFrame = 0;
  bool mQuit = false, mQuitRaised = false;
  int mExitCode = 0;
  App* mPrevious = nullptr;
};

}  // namespace platform

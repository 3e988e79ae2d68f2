#include "content/ScenePreloader.h"

#include "content/SourceLoader.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace korvix {

using platform::Log;

void ScenePreloader::SetThreads(int threads) {
  if (threads == mThreads) return;
  Forget();  // a load in flight counts on the workers it was handed to
  mThreads = threads;
  mPool.reset();
}

int ScenePreloader::Threads() const {
  int t = mThreads;
  if (t < 0)
    if (auto* s = platform::Services::Get()) t = s->config().loadThreads;
  return t < 0 ? platform::WorkerPool::DefaultThreads() : t;
}

platform::WorkerPool* ScenePreloader::pool() {
  const int want = Threads();
  if (want <= 0) return nullptr;
  if (!mPool || mPool->Threads() != want) mPool = std::make_unique<platform::WorkerPool>(want);
  return mPool.get();
}

void ScenePreloader::Preload(const std::string& path, const std::string& sceneName, bool silhouetteLevel) {
  if (mPending && mPending->path == path && mPending->silhouette == silhouetteLevel && pendingAlive()) return;
  Forget();
  start(path, sceneName, silhouetteLevel);
}

void ScenePreloader::Load(const std::string& path, const std::string& sceneName, bool silhouetteLevel,
                          TemplateCallback callback) {
  if (!mPending || mPending->path != path || mPending->silhouette != silhouetteLevel || !pendingAlive()) {
    Forget();
    start(path, sceneName, silhouetteLevel);
  }
  if (!mPending) {  // could not start: already answered as not loaded
    if (callback) callback(nullptr);
    return;
  }
  if (!mPending->done) {
    mPending->waiting.push_back(std::move(callback));
    return;
  }
  // Ready: the template goes to the caller, who owns its textures from here.
  std::shared_ptr<SceneTemplate> tpl = std::move(mPending->tpl);
  mPending.reset();
  if (callback) callback(std::move(tpl));
}

bool ScenePreloader::pendingAlive() const { return mPending && (mPending->done || IsTaskRunning(kLoadTask)); }

void ScenePreloader::start(const std::string& path, const std::string& sceneName, bool silhouetteLevel) {
  auto p = std::make_shared<Pending>();
  p->path = path;
  p->silhouette = silhouetteLevel;
  mPending = p;
  SourceLoader loader(this);
  // Threads only where there are pixels to decode: a renderer that keeps sizes alone (headless:
  // tests, the bot) loads on the main thread, in the same frames every run.
  auto* app = platform::App::Get();
  const bool pixels = app && app->renderer().NeedsPixels();
  loader.templateOptions.pool = pixels ? pool() : nullptr;
  loader.templateOptions.frameBudgetSeconds = frameBudgetSeconds;
  loader.templateOptions.silhouetteLevel = silhouetteLevel;
  std::weak_ptr<Pending> weak = p;
  loader.LoadAssetBundle(path, sceneName, true, [this, weak](std::shared_ptr<SceneTemplate> tpl) {
    if (auto q = weak.lock()) finished(std::move(q), std::move(tpl));
  });
  // A load that could not start has answered already (finished() above).
}

void ScenePreloader::finished(std::shared_ptr<Pending> p, std::shared_ptr<SceneTemplate> tpl) {
  if (mPool && mPool->FailedJobs() > 0)
    Log::Error("[ScenePreloader] " + std::to_string(mPool->FailedJobs()) + " picture jobs failed on the workers");
  p->done = true;
  if (p->waiting.empty()) {
    p->tpl = std::move(tpl);
    if (!p->tpl && mPending == p) mPending.reset();  // nothing to keep: the next ask loads again
    return;
  }
  auto waiting = std::move(p->waiting);
  if (mPending == p) mPending.reset();
  // The first caller takes the template; any other (a caller that asked again) learns that
  // the bundle did not load for it.
  for (size_t i = 0; i < waiting.size(); ++i)
    if (waiting[i]) waiting[i](i == 0 ? tpl : nullptr);
}

void ScenePreloader::Forget() {
  if (!mPending) return;
  auto p = std::move(mPending);
  if (!p->done) StopTask(kLoadTask);  // the pictures in flight are dropped with the task
  if (p->tpl)
    if (auto* app = platform::App::Get()) p->tpl->ReleaseTextures(app->renderer());
  // Whoever still waited learns that nothing comes (a signal nobody waits on any more).
  for (auto& cb : p->waiting)
    if (cb) cb(nullptr);
}

std::string ScenePreloader::PreloadedPath() const { return mPending ? mPending->path : std::string(); }
bool ScenePreloader::PreloadReady() const { return mPending && mPending->done; }

void ScenePreloader::OnDisable() { Forget(); }

void ScenePreloader::OnDestroy() {
  Forget();
  StopAllTasks();
  mPool.reset();
}

// The workers are joined by mPool's destructor; one waiting for room to decode gives up as the
// pool stops, so this never waits on the load task.
ScenePreloader::~ScenePreloader() = default;

}  // namespace korvix

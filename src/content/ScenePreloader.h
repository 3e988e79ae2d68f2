#pragma once
// Loads the level's scene template and owns the threads that decode its pictures.
//
// The level's bundle is asked for as soon as the level is known (the start screen shows it),
// so that its pictures decode and upload while the player looks at the menu and while the
// menu fades; preparing the level then takes the template at once, or as soon as it is ready,
// instead of starting the load itself. Pictures are decoded on `Threads()` workers, or, with
// 0 threads (a build without threads), on the main thread a few at a time per frame.
//
// The workers are joined when this component is destroyed; what was loaded and not taken is
// released then, or when another bundle is asked for.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneTemplate.h"
#include "platform/Object.h"
#include "platform/WorkerPool.h"

namespace korvix {

class ScenePreloader : public platform::ComponentT<ScenePreloader> {
 public:
  using TemplateCallback = std::function<void(std::shared_ptr<SceneTemplate>)>;
  ScenePreloader() = default;
  // A copy takes the settings, not the load.
  ScenePreloader(const ScenePreloader& o)
      : ComponentT(o), frameBudgetSeconds(o.frameBudgetSeconds), mThreads(o.mThreads) {}
  ~ScenePreloader() override;

  // Decoding threads: -1 = the services' setting (--load-threads; by default a few, see
  // WorkerPool::DefaultThreads), 0 = none. Takes effect from the next load.
  void SetThreads(int threads);
  int Threads() const;
  // Main-thread work per frame spent on pictures (decoding without threads, and uploading).
  double frameBudgetSeconds = 0.008;

  // Starts loading `path` ("crimescenes/<scene>", scene `sceneName`) unless it is loading or
  // loaded already; another bundle loading or loaded is dropped.
  void Preload(const std::string& path, const std::string& sceneName, bool silhouetteLevel);
  // The template of `path`: the preloaded one when it is the same (waited for when it is still
  // loading), otherwise loaded now. The callback runs once, with null when the bundle does not
  // load; never after this component is gone.
  void Load(const std::string& path, const std::string& sceneName, bool silhouetteLevel, TemplateCallback callback);
  // Drops what was preloaded and not taken (a load in flight stops, textures are released).
  void Forget();
  // What is preloaded: its path, and whether it has finished ("" when nothing).
  std::string PreloadedPath() const;
  bool PreloadReady() const;

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Pending {
    std::string path;
    bool silhouette = false;
    bool done = false;
    std::shared_ptr<SceneTemplate> tpl;
    std::vector<TemplateCallback> waiting;
  };
  // The pending load is usable: finished, or its task still running (a task stopped from
  // outside, by disabling, leaves nothing to wait for).
  bool pendingAlive() const;
  void start(const std::string& path, const std::string& sceneName, bool silhouetteLevel);
  void finished(std::shared_ptr<Pending> p, std::shared_ptr<SceneTemplate> tpl);
  platform::WorkerPool* pool();

  static constexpr const char* kLoadTask = "LoadAssetBundle";
  std::shared_ptr<Pending> mPending;
  std::unique_ptr<platform::WorkerPool> mPool;
  int mThreads = -1;
};

}  // namespace korvix

#pragma once
// Fetches text files and scene bundles from the package, the download folder and the content
// server, with retries, logging each outcome. A SourceLoader is a plain object made per use:
// each operation starts a timed task and returns at once; the callback runs exactly once on
// the main thread (possibly before the operation returns, when nothing had to be waited for).
// With an owner component the tasks die with it and the callback is then never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/SceneTemplate.h"
#include "platform/Handle.h"
#include "platform/Http.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace korvix {

class SourceLoader {
 public:
  using TextCallback = std::function<void(const std::string&)>;
  using DataCallback = std::function<void(std::optional<std::vector<uint8_t>>)>;
  using TemplateCallback = std::function<void(std::shared_ptr<SceneTemplate>)>;

  explicit SourceLoader(platform::Component* owner = nullptr);

  int32_t repeatTryCnt = 3;               // bundle attempts when retries are asked for
  platform::WebOptions webOptions;        // time-outs of each request
  SceneTemplateOptions templateOptions;   // renderer (default: the App's), registry, visuals

  void LoadTextFromLocalStreamingAssets(const std::string& filePath, TextCallback completeCallback);
  void LoadTextFromDLC(const std::string& filePath, TextCallback completeCallback);
  void LoadTextFromWebStreamingAssets(const std::string& filePath, TextCallback completeCallback);
  // Downloads the file, stores it in the download folder (through a temporary file; the older
  // copy stays on any error or an empty body) and answers the stored copy's text.
  void LoadTextFromWebStreamingAssetsAndSaveToDLC(const std::string& filePath, TextCallback completeCallback);
  // Raw bytes of a location, three attempts; nothing when all fail.
  void LoadData(const std::string& url, DataCallback callback);
  // The scene template `assetName` of the bundle `url` ("crimescenes/<scene>"), from the package
  // and then the download folder; `onErrorRepeatLoad` gives repeatTryCnt attempts 0.2 s apart.
  void LoadAssetBundle(const std::string& url, const std::string& assetName, bool onErrorRepeatLoad,
                       TemplateCallback callback);

 private:
  bool Start(platform::Task task, const char* what);
  // False only when an owner was given and is gone (its callbacks must not run then).
  bool CallerAlive() const { return !mHasOwner || static_cast<bool>(mOwner); }
  platform::Handle<platform::Component> mOwner;
  bool mHasOwner = false;
};

}  // namespace korvix

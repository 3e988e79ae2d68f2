/*
 * Fetches texts, raw data and scene bundles in coroutine tasks that wait frame by frame, then
 * hands the result to the caller's callback. The Load methods build a task and give it to Start,
 * which runs it on the owner component or, when none was given, on the App. Inner readers such as
 * TextRead and BundleRead fill a shared_ptr slot, and the task that awaited them looks into that
 * slot for the outcome. Failure reaches the callback as an empty text, nullopt or a null template.
 */
#include "content/SourceLoader.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "content/DownloadCheck.h"
#include "content/FileUtils.h"
#include "content/ScenePictures.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/WebStorage.h"
#include "platform/Text.h"

namespace korvix {

using platform::Log;
using platform::Task;
using platform::WebRequest;

namespace {

using Bytes = std::vector<uint8_t>;

using platform::Lower;

// Waits frame by frame until the request has completed (at once for local files).
Task AwaitRequest(WebRequest* req) {
  // The pointer is not owned here: the awaiting coroutine has to hold its `req` until this task
  // returns.
  if (!req->IsDone()) {
    std::function<bool()> done = [req] { return req->IsDone(); };
    co_await platform::Until(done);
  }
}

// Text read: `attempts` tries back to back; *out gets the body or stays "".
Task TextRead(std::string path, int attempts, std::shared_ptr<std::string> out, platform::WebOptions opt) {
  // The count drops only after a failure, so attempts = 3 allows three requests and attempts = 1
  // gives up at the first error. An empty body that arrives without error ends the loop too, and
  // the caller cannot tell it from a failure.
  while (true) {
    auto req = WebRequest::Fetch(path, opt);
    co_await AwaitRequest(req.get());
    const platform::WebResult& r = req->Result();
    if (!r.Ok()) {
      Log::Warn("TextFile not downloaded:" + path + "; error:" + r.error);
      if (--attempts <= 0) break;
      continue;
    }
    *out = r.Text();
    Log::Info("text_file loaded:" + path);
    break;
  }
}

// Parameters are taken by value because the task can outlive the Load call that made it;
// references to the caller's strings would dangle after the first wait.
Task TextReadThenCall(std::string path, int attempts, SourceLoader::TextCallback cb, platform::WebOptions opt) {
  auto text = std::make_shared<std::string>();
  co_await TextRead(path, attempts, text, opt);
  if (cb) cb(*text);
}

// Data download: three tries back to back; *out gets the body, or stays empty.
Task DataRead(std::string url, std::shared_ptr<std::optional<Bytes>> out, platform::WebOptions opt) {
  Log::Info("[LoadSources::LoadDataEnumerator] " + url);
  int attempts = 3;
  while (true) {
    auto req = WebRequest::Fetch(url, opt);
    co_await AwaitRequest(req.get());
    if (!req->Result().Ok()) {
      Log::Warn(fmt::format("sourceURL = {0}; error = {1}", url, req->Result().error));
      if (--attempts <= 0) break;
      continue;
    }
    *out = req->TakeBody();
    break;
  }
}

Task DataReadThenCall(std::string url, SourceLoader::DataCallback cb, platform::WebOptions opt) {
  // The optional keeps two outcomes apart: nullopt after three failed tries, and an empty vector
  // for an answer without a body.
  auto data = std::make_shared<std::optional<Bytes>>();
  co_await DataRead(url, data, opt);
  if (cb) cb(std::move(*data));
}

// A request's options with the body capped at what a file of that name may be.
platform::WebOptions CappedFor(platform::WebOptions opt, DownloadKind kind) {
  // The smaller limit wins, so a caller's tighter maxBodyBytes stays and a looser one is cut down.
  opt.maxBodyBytes = std::min(opt.maxBodyBytes, MaxBytesFor(kind));
  return opt;
}

// True when the download folder's `relative` holds no link on the way (logged otherwise).
bool InsideDlc(const std::string& dlc, const std::string& relative) {
  std::string why;
  if (platform::storage::StaysInside(FileUtils::StripFileScheme(dlc), relative, &why)) return true;
  Log::Warn("[SourceLoader] " + why);
  return false;
}

// Downloads, stores, then reads back: the callback gets the text found in the download folder, not
// the downloaded bytes. A failed or refused download can therefore still answer with an older
// stored copy, while a run without the folder answers "" even when the download succeeded.
Task DownloadAndStore(std::string path, SourceLoader::TextCallback cb, platform::WebOptions opt) {
  auto data = std::make_shared<std::optional<Bytes>>();
  DownloadKind kind = KindOfContent(path);
  std::string web = FileUtils::GetWebStreamingAssetsPath() + path;
  platform::WebOptions capped = CappedFor(opt, kind);
  co_await DataRead(web, data, capped);
  std::string dlc = FileUtils::GetDLCPath();
  if (dlc.empty()) {
    Log::Warn("[SourceLoader] no download folder in this run; " + path + " is not stored");
  } else if (*data && !(*data)->empty()) {
    // A body that is not what the name says (an error page, a broken bundle) never replaces
    // the good stored copy.
    std::string bad = CheckDownload(kind, **data);
    std::string why;
    if (!bad.empty())
      Log::Warn("[SourceLoader] download of " + path + " refused as a " + KindName(kind) + " (" + bad +
                "); the stored copy is kept");
    else if (platform::storage::WriteFileInside(FileUtils::StripFileScheme(dlc), path, **data, &why))
      Log::Info("SaveFile:" + FileUtils::StripFileScheme(dlc) + path);
    else
      Log::Error("[SourceLoader] " + why + "; the stored copy is kept");
  } else if (*data) {
    // Reached only for an answer with an empty body. After three failed tries `*data` is nullopt
    // and no branch runs, as DataRead has logged the errors.
    Log::Warn("[SourceLoader] empty download of " + path + "; the stored copy is kept");
  }
  auto text = std::make_shared<std::string>();
  // The link check is made for the read as well, since this step also runs when nothing was
  // written.
  if (!dlc.empty() && InsideDlc(dlc, path)) {
    std::string stored = dlc + path;
    co_await TextRead(stored, 1, text, capped);
  }
  if (cb) cb(*text);
}

// One bundle request: *out gets the parsed bundle, or stays null (logged).
// With a pool the bundle is parsed on a worker thread while frames go on.
Task BundleRead(std::string location, std::shared_ptr<std::shared_ptr<const SceneBundle>> out, platform::WebOptions opt,
                platform::WorkerPool* pool) {
  auto req = WebRequest::Fetch(location, opt);
  co_await AwaitRequest(req.get());
  if (!req->Result().Ok()) {
    Log::Warn(fmt::format("bundle sourceURL = {0}; error = {1}", location, req->Result().error));
    co_return;
  }
  SceneBundleReadResult parsed;
  if (pool) {
    // Shared by this task and the worker. The posted lambda holds its own shared_ptr, so the block
    // survives if the task is destroyed while the parse is still running.
    struct Parse {
      std::vector<uint8_t> bytes;
      SceneBundleReadResult result;
      std::atomic<bool> done{false};
    };
    auto job = std::make_shared<Parse>();
    job->bytes = req->TakeBody();
    pool->Post([job] {
      job->result = ReadSceneBundle(std::move(job->bytes));
      // The release store pairs with the acquire load below: once the main thread sees true, it
      // also sees the complete `result`. The flag must stay the last write of the job.
      job->done.store(true, std::memory_order_release);
    });
    std::function<bool()> parsedYet = [job] { return job->done.load(std::memory_order_acquire); };
    co_await platform::Until(parsedYet);
    parsed = std::move(job->result);
  } else {
    parsed = ReadSceneBundle(req->TakeBody());
  }
  if (!parsed.bundle) {
    Log::Warn(fmt::format("bundle sourceURL = {0}; error = {1}", location, "broken bundle: " + parsed.error));
    co_return;
  }
  *out = std::move(parsed.bundle);
}

// Each try reads the package first and the download folder only if that gave no bundle; both fill
// the same slot. Only a missing bundle is tried again: a wrong scene name, a failed picture or a
// rejected template ends the load at once.
Task BundleLoad(std::string url, std::string assetName, int attempts, SourceLoader::TemplateCallback cb,
                platform::WebOptions opt, SceneTemplateOptions tplOptions) {
  auto bundle = std::make_shared<std::shared_ptr<const SceneBundle>>();
  int left = attempts;
  platform::WebOptions capped = CappedFor(opt, DownloadKind::Bundle);
  while (true) {
    std::string local = FileUtils::GetLocalPathBundles() + url;
    co_await BundleRead(local, bundle, capped, tplOptions.pool);
    if (*bundle) {
      Log::Info("[Bundle loaded streamingAssets:]" + local);
    } else {
      Log::Info("[Bundle not loaded streamingAssets:]" + local);
      std::string dlc = FileUtils::GetDLCPathBundles() + url;
      std::string dlcRoot = FileUtils::GetDLCPath();
      // A run without a download folder (memory-only) has nothing there to read.
      if (!dlcRoot.empty() && InsideDlc(dlcRoot, "bundles/" + url))
        co_await BundleRead(dlc, bundle, capped, tplOptions.pool);
      Log::Info((*bundle ? "[Bundle loaded dlc:]" : "[Bundle not loaded dlc:]") + dlc);
    }
    bool ok = static_cast<bool>(*bundle);
    Log::Info("!!![LoadBundleResult]" + url + " : success:" + (ok ? "True" : "False") + "; tries left:" +
              std::to_string(left));
    if (ok) break;
    // The pause comes before the count, so the last failure is also followed by 0.2 s before the
    // callback. With left = 3 the count goes 2, 1, 0 and the third failure leaves the loop.
    co_await platform::Wait(0.2);
    if (--left <= 0) break;
  }

  if (!*bundle) {
    Log::Warn("Error loading asset bundle: " + url);
    if (cb) cb(nullptr);
    co_return;
  }
  Log::Info("[bundle loaded] " + url);
  // An empty assetName accepts whatever scene the bundle holds; otherwise the names are compared
  // without regard to case.
  if (!assetName.empty() && Lower(assetName) != Lower((*bundle)->name)) {
    Log::Warn("Error loading asset bundle: " + url + " holds the scene \"" + (*bundle)->name + "\", not \"" +
              assetName + "\"");
    if (cb) cb(nullptr);
    co_return;
  }
  // With neither a given renderer nor an App, the pointer stays null and the picture step below is
  // skipped.
  if (!tplOptions.renderer)
    if (auto* app = platform::App::Get()) tplOptions.renderer = &app->renderer();
  std::vector<platform::TextureId> textures;
  platform::Renderer* renderer = tplOptions.renderer;
  if (renderer) {
    // The pictures, over as many frames as their decoding and uploading take.
    ScenePicturesOptions po;
    po.pool = tplOptions.pool;
    po.frameBudgetSeconds = tplOptions.frameBudgetSeconds;
    // The prefix `url + "#"` has to match the texture keys of BuildSceneTemplate, which gets `url`
    // as its name below. Step() runs once per frame until it returns true; that means finished,
    // not succeeded, so Failed() is asked next.
    auto pictures = std::make_unique<ScenePictures>(*bundle, url + "#", *renderer,
                                                    ScenePictures::AlphaNeeds(**bundle, tplOptions.silhouetteLevel), po);
    while (!pictures->Step()) co_await platform::NextFrame();
    if (pictures->Failed()) {
      Log::Warn("Error loading asset bundle: " + url + "; " + pictures->Error());
      if (cb) cb(nullptr);
      co_return;
    }
    textures = pictures->TakeTextures();
    // Points to a local of this coroutine, so it is valid only until the task ends.
    // BuildSceneTemplate reads it below with no wait in between.
    tplOptions.textures = &textures;
  }
  std::string why;
  auto tpl = BuildSceneTemplate(*bundle, url, tplOptions, why);
  if (!tpl) {
    Log::Warn("Error loading asset bundle: " + url + "; " + why);
    // No template exists to list these textures, so they are released here. Without a renderer the
    // list is empty, and the null pointer is not used.
    for (auto id : textures)
      if (id) renderer->ReleaseTexture(id);
  }
  if (cb) cb(std::move(tpl));
}

}  // namespace

// The handle alone could not tell "no owner given" from "owner destroyed since". mHasOwner does:
// the first case runs on the App, the second starts nothing.
SourceLoader::SourceLoader(platform::Component* owner) : mOwner(platform::MakeHandle(owner)), mHasOwner(owner != nullptr) {}

// False means that nobody took the task, and the Load method then answers the callback itself. An
// inactive owner is not replaced by the App, which would let the task outlive it.
bool SourceLoader::Start(Task task, const char* what) {
  if (mHasOwner) {
    platform::Component* c = mOwner.Get();
    if (!c) {
      Log::Warn(std::string("[SourceLoader] owner is gone; ") + what + " not started");
      return false;
    }
    if (!c->IsActiveAndEnabled()) {
      Log::Warn(std::string("[SourceLoader] owner is inactive; ") + what + " not started");
      return false;
    }
    c->StartTask(std::move(task), what);
    return true;
  }
  platform::App* app = platform::App::Get();
  if (!app) {
    Log::Error(std::string("[SourceLoader] no running app; ") + what + " not started");
    return false;
  }
  app->StartTask(std::move(task), what);
  return true;
}

namespace {
// Has to run before the name is joined to a folder path, as it judges the relative name alone.
bool CheckName(const std::string& name, const char* what) {
  if (FileUtils::IsSafeRelativePath(name)) return true;
  Log::Warn(std::string("[SourceLoader] ") + what + ": refused content name \"" + name + "\" (must stay inside its folder)");
  return false;
}
}  // namespace

void SourceLoader::LoadTextFromLocalStreamingAssets(const std::string& filePath, TextCallback cb) {
  // A refused name stops at the && and no task is built. `cb` is copied into the task, not moved,
  // because the line below may still need it: it answers for a refused name or an inactive owner,
  // but not for a destroyed one.
  bool ok = CheckName(filePath, "text") &&
            Start(TextReadThenCall(FileUtils::GetLocalStreamingAssetsPath() + filePath, 1, cb, webOptions), "LoadText");
  if (!ok && cb && CallerAlive()) cb("");
}

void SourceLoader::LoadTextFromDLC(const std::string& filePath, TextCallback cb) {
  std::string dlc = FileUtils::GetDLCPath();
  // A link on the way to the file is treated like a refused name: no request is made and the
  // callback gets "".
  bool ok = CheckName(filePath, "text") && (dlc.empty() || InsideDlc(dlc, filePath)) &&
            Start(TextReadThenCall(dlc + filePath, 1, cb, CappedFor(webOptions, KindOfContent(filePath))), "LoadText");
  if (!ok && cb && CallerAlive()) cb("");
}

void SourceLoader::LoadTextFromWebStreamingAssets(const std::string& filePath, TextCallback cb) {
  bool ok = CheckName(filePath, "text") &&
            Start(TextReadThenCall(FileUtils::GetWebStreamingAssetsPath() + filePath, 3, cb,
                                   CappedFor(webOptions, KindOfContent(filePath))),
                  "LoadText");
  if (!ok && cb && CallerAlive()) cb("");
}

void SourceLoader::LoadTextFromWebStreamingAssetsAndSaveToDLC(const std::string& filePath, TextCallback cb) {
  // One check covers both uses of the name, which is appended to the server location and to the
  // download folder.
  bool ok = CheckName(filePath, "download") && Start(DownloadAndStore(filePath, cb, webOptions), "DownloadAndStore");
  if (!ok && cb && CallerAlive()) cb("");
}

void SourceLoader::LoadData(const std::string& url, DataCallback cb) {
  // The task gets its own copy of webOptions, so later changes to this SourceLoader do not touch a
  // load that is under way.
  bool ok = Start(DataReadThenCall(url, cb, webOptions), "LoadData");
  if (!ok && cb && CallerAlive()) cb(std::nullopt);
}

void SourceLoader::LoadAssetBundle(const std::string& url, const std::string& assetName, bool onErrorRepeatLoad,
                                   TemplateCallback cb) {
  // A repeatTryCnt of 0 or less still gives one attempt.
  int attempts = onErrorRepeatLoad ? std::max(1, repeatTryCnt) : 1;
  bool ok = CheckName(url, "bundle") &&
            Start(BundleLoad(url, assetName, attempts, cb, webOptions, templateOptions), "LoadAssetBundle");
  if (!ok) {
    Log::Warn("Error loading asset bundle: " + url);
    if (cb && CallerAlive()) cb(nullptr);
  }
}

}  // namespace korvix

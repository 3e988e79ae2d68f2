#include "platform/Http.h"
#include "platform/Text.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

namespace platform {

namespace {

constexpr const char* kJarPrefix = "jar:file://";
constexpr const char* kJarAssets = "!/assets/";
constexpr const char* kFilePrefix = "file://";

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

using platform::Lower;

// True when a path has a ".." segment (either separator), which could climb out of the folder
// it is meant to stay in.
bool HasParentSegment(const std::string& p) {
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find_first_of("/\\", start);
    if (end == std::string::npos) end = p.size();
    if (p.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

#ifdef __EMSCRIPTEN__
// Host of a URL: what lies between "scheme://" (and any "user@") and the port or path;
// nullopt when there is no "://".
std::optional<std::string> UrlHost(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  const size_t start = scheme + 3;
  std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    return authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}
#else
class AbandonedWorkers;
AbandonedWorkers& Abandoned();

void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Made after the TLS library registered its clean-up at exit, so that the workers left
    // running are joined before that clean-up runs.
    Abandoned();
  });
}

// Host of a URL as libcurl parses it; nullopt when the URL does not parse.
std::optional<std::string> UrlHost(const std::string& url) {
  CurlGlobalInit();
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::optional<std::string> out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* host = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
      out = host;
      curl_free(host);
    }
  }
  curl_url_cleanup(u);
  return out;
}

#endif

WebResult ReadLocalFile(const std::string& path, size_t maxBytes) {
  WebResult r;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    r.networkError = true;
    r.error = "Cannot read file: " + path + " (not found)";
    return r;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > maxBytes) {
    r.networkError = true;
    r.error = ec ? "Cannot read file: " + path + " (" + ec.message() + ")"
                 : "Cannot read file: " + path + " (larger than " + std::to_string(maxBytes) + " bytes)";
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.networkError = true;
    r.error = "Cannot read file: " + path + " (" + std::strerror(errno) + ")";
    return r;
  }
  r.body.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(r.body.data()), static_cast<std::streamsize>(size))) {
    r.body.clear();
    r.networkError = true;
    r.error = "Cannot read file: " + path + " (read failed)";
    return r;
  }
  r.status = 200;
  return r;
}

}  // namespace

bool IsLoopbackHost(const std::string& hostIn) {
  std::string host = Lower(hostIn);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost" || host == "::1") return true;
  // 127.x.y.z with four decimal parts.
  int parts = 0;
  size_t start = 0;
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string::npos) end = host.size();
    std::string part = host.substr(start, end - start);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
    int v = std::stoi(part);
    if (v > 255 || (parts == 0 && v != 127)) return false;
    ++parts;
    start = end + 1;
    if (end == host.size()) break;
  }
  return parts == 4;
}

ParsedLocation ParseLocation(const std::string& location) {
  ParsedLocation p;
  if (StartsWith(location, kJarPrefix)) {
    std::string rest = location.substr(std::strlen(kJarPrefix));
    size_t bang = rest.find(kJarAssets);
    if (bang == std::string::npos) {
      p.error = "package location without \"!/assets/\": " + location;
      return p;
    }
    std::string package = rest.substr(0, bang);
    std::string relative = rest.substr(bang + std::strlen(kJarAssets));
    if (package.empty() || relative.empty() || relative.front() == '/' || relative.front() == '\\' ||
        HasParentSegment(relative)) {
      p.error = "package location outside the package: " + location;
      return p;
    }
    p.kind = ParsedLocation::Kind::PackageFile;
    p.path = package + "/" + relative;
    return p;
  }
  if (StartsWith(location, kFilePrefix)) {
    std::string path = location.substr(std::strlen(kFilePrefix));
    if (path.empty() || path.front() != '/' || HasParentSegment(path)) {
      p.error = "file location that is not a plain absolute path: " + location;
      return p;
    }
    p.kind = ParsedLocation::Kind::LocalFile;
    p.path = path;
    return p;
  }
  std::string lower = Lower(location.substr(0, 8));
  if (StartsWith(lower, "https://") || StartsWith(lower, "http://")) {
    auto host = UrlHost(location);
    if (!host || host->empty()) {
      p.error = "malformed web address: " + location;
      return p;
    }
    if (StartsWith(lower, "http://") && !IsLoopbackHost(*host)) {
      p.error = "plain http is refused for " + *host + " (use https)";
      return p;
    }
    p.kind = ParsedLocation::Kind::Web;
    p.path = location;
    return p;
  }
  p.error = "not a package, file or web location (no content server or download folder set?): " + location;
  return p;
}

struct WebRequest::Shared {
  // Set once the result is final; from then on nothing writes it again.
  std::atomic<bool> done{false};
  std::atomic<bool> abort{false};
  // Set by the worker as the last thing it does: its thread can be joined without waiting.
  std::atomic<bool> workerEnded{false};
  WebResult result;  // written once under `mutex`, before `done`; read after `done`

  // The first outcome counts: an abort's, or the worker's. A later one is dropped.
  void Finish(WebResult r) {
    std::lock_guard<std::mutex> lock(mutex);
    if (finished) return;
    result = std::move(r);
    finished = true;
    done.store(true, std::memory_order_release);
  }
  // Tells the worker to stop and wakes it if it is waiting for the network.
#ifdef __EMSCRIPTEN__
  // The browser's download of a package file on demand (0 when none runs).
  int download = 0;
  void Stop() {
    abort.store(true);
    if (download) emscripten_async_wget2_abort(download);
    download = 0;
  }

 private:
  std::mutex mutex;
  bool finished = false;
};
#else
  void Stop() {
    abort.store(true);
    std::lock_guard<std::mutex> lock(mutex);
    if (multi) curl_multi_wakeup(multi);
  }
  // The worker's transfer while it runs (null before and after), so that Stop can wake it.
  void SetMulti(CURLM* m) {
    std::lock_guard<std::mutex> lock(mutex);
    multi = m;
  }

 private:
  std::mutex mutex;
  bool finished = false;
  CURLM* multi = nullptr;
};
#endif

namespace {

WebResult Aborted() {
  WebResult r;
  r.networkError = true;
  r.error = "aborted";
  return r;
}

#ifdef __EMSCRIPTEN__
// A package file that the page's server holds (see browser::FetchedOnDemand): fetched with the
// browser's own request once, kept in the page's memory file system for the next read. The
// page shows the download's progress (Module.seekwellDownload in web/pre.js).
struct OnDemand {
  std::shared_ptr<WebRequest::Shared> shared;
  std::string path;
  size_t maxBytes = 0;
  bool head = false;
};

void DownloadProgress(const std::string& path, double loaded, double total) {
  EM_ASM({ if (Module.seekwellDownload) Module.seekwellDownload(UTF8ToString($0), $1, $2); }, path.c_str(), loaded, total);
}

void OnDemandLoaded(unsigned, void* arg, void* data, unsigned size) {
  std::unique_ptr<OnDemand> od(static_cast<OnDemand*>(arg));
  od->shared->download = 0;
  DownloadProgress(od->path, size, size);
  WebResult r;
  if (size > od->maxBytes) {
    r.networkError = true;
    r.error = "body larger than " + std::to_string(od->maxBytes) + " bytes";
    od->shared->Finish(std::move(r));
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(od->path).parent_path(), ec);
  std::ofstream out(od->path, std::ios::binary);
  if (out) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Log::Warn("[Http] the download of " + od->path + " is not kept in memory: it is fetched again next time");
  r.status = 200;
  if (!od->head) r.body.assign(bytes, bytes + size);
  od->shared->Finish(std::move(r));
}

void OnDemandFailed(unsigned, void* arg, int status, const char* text) {
  std::unique_ptr<OnDemand> od(static_cast<OnDemand*>(arg));
  od->shared->download = 0;
  DownloadProgress(od->path, 1, 1);
  WebResult r;
  r.networkError = true;
  r.status = status;
  r.error = "Cannot read file: " + od->path + " (the page's server answered " + std::to_string(status) + " " +
            (text ? text : "") + ")";
  od->shared->Finish(std::move(r));
}

void OnDemandProgress(unsigned, void* arg, int loaded, int total) {
  DownloadProgress(static_cast<OnDemand*>(arg)->path, loaded, total);
}

// Whether this run said that web requests are off.
bool gWebOffTold = false;
const StaticState::Registration kReset{"HttpBrowser", [] { gWebOffTold = false; }};

// Starts the download of `path` (under the data folder) from the page's own address.
void FetchOnDemand(std::shared_ptr<WebRequest::Shared> sh, const std::string& path, const WebOptions& options) {
  auto od = std::make_unique<OnDemand>();
  od->shared = sh;
  od->path = path;
  od->maxBytes = options.maxBodyBytes;
  od->head = options.method == WebMethod::Head;
  const std::string url = path.substr(1);  // "/data/..." -> "data/..." beside the page
  Log::Info("[Http] fetching " + url + " from the page's server");
  DownloadProgress(path, 0, 0);
  OnDemand* arg = od.release();
  sh->download = emscripten_async_wget2_data(url.c_str(), "GET", "", arg, 1, OnDemandLoaded, OnDemandFailed,
                                             OnDemandProgress);
}
#else
// What the worker fills in during a transfer; the main thread never sees it.
struct Transfer {
  WebResult result;
  size_t maxBody = 0;
  bool tooLarge = false;
  const std::atomic<bool>* abort = nullptr;
};

size_t OnWrite(char* data, size_t size, size_t n, void* user) {
  auto* tr = static_cast<Transfer*>(user);
  size_t bytes = size * n;
  std::vector<uint8_t>& body = tr->result.body;
  if (bytes > tr->maxBody - body.size()) {
    tr->tooLarge = true;
    return 0;  // makes libcurl fail the transfer
  }
  // Grows by doubling, but never past the cap: what is held stays within maxBody.
  if (body.size() + bytes > body.capacity())
    body.reserve(std::min(tr->maxBody, std::max(body.size() + bytes, body.capacity() * 2)));
  body.insert(body.end(), data, data + bytes);
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* tr = static_cast<Transfer*>(user);
  return tr->abort->load(std::memory_order_relaxed) ? 1 : 0;
}


// Worker threads of requests that were destroyed before their transfer ended. They have been
// told to stop and end within milliseconds; each is joined once it has ended (when the next
// one comes), and any left at exit are joined then, so no thread outlives the process's
// libraries.
class AbandonedWorkers {
 public:
  void Adopt(std::thread t, std::shared_ptr<WebRequest::Shared> sh) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::erase_if(mList, [](Entry& e) {
      if (!e.shared->workerEnded.load()) return false;
      e.thread.join();
      return true;
    });
    mList.push_back({std::move(t), std::move(sh)});
  }
  ~AbandonedWorkers() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& e : mList) {
      e.shared->Stop();
      if (e.thread.joinable()) e.thread.join();
    }
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<WebRequest::Shared> shared;
  };
  std::mutex mMutex;
  std::vector<Entry> mList;
};

AbandonedWorkers& Abandoned() {
  static AbandonedWorkers workers;
  return workers;
}

// Runs the transfer on a multi handle so that an abort wakes the wait for the network at
// once (an easy transfer notices an abort only in its progress callback, up to a second
// later when the server is silent).
void RunTransfer(std::shared_ptr<WebRequest::Shared> sh, std::string url, WebOptions opt, bool loopback) {
  Transfer tr;
  tr.maxBody = opt.maxBodyBytes;
  tr.abort = &sh->abort;
  WebResult& r = tr.result;
  CURL* curl = curl_easy_init();
  CURLM* multi = curl ? curl_multi_init() : nullptr;
  if (!curl || !multi) {
    if (curl) curl_easy_cleanup(curl);
    r.networkError = true;
    r.error = "cannot start a web transfer";
    sh->Finish(std::move(r));
    sh->workerEnded.store(true);
    return;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(opt.timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opt.connectTimeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Seekwell/1");
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  // An announced length above the cap fails before the body is read (a HEAD request reads no
  // body: the length it is told is no reason to fail).
  if (opt.method != WebMethod::Head)
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opt.maxBodyBytes));
  // This machine is reached directly, never through a proxy from the environment.
  if (loopback) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (opt.method == WebMethod::Head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &tr);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &tr);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = CURLE_OK;
  std::string multiError;
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
    rc = CURLE_FAILED_INIT;
    multiError = "cannot start a web transfer";
  } else {
    sh->SetMulti(multi);
    bool ended = false;
    while (!ended) {
      if (sh->abort.load()) {
        rc = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      int running = 0;
      CURLMcode mc = curl_multi_perform(multi, &running);
      if (mc == CURLM_OK) {
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left))
          if (m->msg == CURLMSG_DONE) {
            rc = m->data.result;
            ended = true;
          }
        if (ended) break;
        if (running == 0) {
          rc = CURLE_FAILED_INIT;
          multiError = "the transfer ended without a result";
          break;
        }
        // Waits for the network, libcurl's next time-out or a wake-up from Stop.
        mc = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
      }
      if (mc != CURLM_OK) {
        rc = CURLE_FAILED_INIT;
        multiError = curl_multi_strerror(mc);
        break;
      }
    }
    sh->SetMulti(nullptr);
  }

  if (rc != CURLE_OK) {
    r.networkError = true;
    r.body.clear();
    if (tr.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
      r.error = "body larger than " + std::to_string(tr.maxBody) + " bytes";
    else if (rc == CURLE_ABORTED_BY_CALLBACK)
      r.error = "aborted";
    else if (!multiError.empty())
      r.error = multiError;
    else
      r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
  } else {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    r.status = code;
    if (code >= 400) {
      r.httpError = true;
      r.error = "HTTP/1.1 " + std::to_string(code);
    }
  }
  curl_multi_remove_handle(multi, curl);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  sh->Finish(std::move(r));
  sh->workerEnded.store(true);
}

#endif

}  // namespace

WebRequest::WebRequest(std::string url) : mUrl(std::move(url)), mShared(std::make_shared<Shared>()) {}

std::unique_ptr<WebRequest> WebRequest::Fetch(const std::string& location, WebOptions options) {
  std::unique_ptr<WebRequest> req(new WebRequest(location));
  Shared& sh = *req->mShared;
  ParsedLocation loc = ParseLocation(location);
  switch (loc.kind) {
    case ParsedLocation::Kind::Invalid: {
      WebResult r;
      r.networkError = true;
      r.error = loc.error;
      sh.Finish(std::move(r));
      break;
    }
    case ParsedLocation::Kind::PackageFile:
    case ParsedLocation::Kind::LocalFile: {
#ifdef __EMSCRIPTEN__
      std::error_code ec;
      if (browser::FetchedOnDemand(loc.path) && !std::filesystem::exists(loc.path, ec)) {
        FetchOnDemand(req->mShared, loc.path, options);
        break;
      }
#endif
      WebResult r = ReadLocalFile(loc.path, options.maxBodyBytes);
      if (options.method == WebMethod::Head) r.body.clear();
      sh.Finish(std::move(r));
      break;
    }
    case ParsedLocation::Kind::Web: {
#ifdef __EMSCRIPTEN__
      // The browser build has no libcurl: the content server is not asked (said once a run).
      if (!gWebOffTold) Log::Info("[Http] web requests are off in the browser build: " + location + " is not fetched");
      gWebOffTold = true;
      WebResult r;
      r.networkError = true;
      r.error = "web requests are off in the browser build";
      sh.Finish(std::move(r));
      break;
#else
      CurlGlobalInit();
      auto host = UrlHost(loc.path).value_or("");
      try {
        req->mWorker = std::thread(RunTransfer, req->mShared, loc.path, options, IsLoopbackHost(host));
      } catch (const std::exception& e) {
        WebResult r;
        r.networkError = true;
        r.error = std::string("cannot start a transfer thread: ") + e.what();
        sh.Finish(std::move(r));
      }
      break;
#endif
    }
  }
  return req;
}

WebRequest::~WebRequest() {
#ifdef __EMSCRIPTEN__
  Abort();  // a download on demand stops with its request
#else
  if (!mWorker.joinable()) return;
  Abort();
  Abandoned().Adopt(std::move(mWorker), mShared);
#endif
}

bool WebRequest::IsDone() const { return mShared->done.load(std::memory_order_acquire); }

const WebResult& WebRequest::Result() const {
  static const WebResult kPending = [] {
    WebResult r;
    r.networkError = true;
    r.error = "not finished yet";
    return r;
  }();
  return IsDone() ? mShared->result : kPending;
}

std::vector<uint8_t> WebRequest::TakeBody() {
  if (!IsDone()) return {};
  return std::move(mShared->result.body);
}

void WebRequest::Abort() {
  if (IsDone()) return;
  mShared->Stop();
  mShared->Finish(Aborted());
}

}  // namespace platform

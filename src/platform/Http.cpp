#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace platform {

namespace {

constexpr const char* kJarPrefix = "jar:file://";
constexpr const char* kJarAssets = "!/assets/";
constexpr const char* kFilePrefix = "file://";

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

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

void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
  std::atomic<bool> done{false};
  std::atomic<bool> abort{false};
  WebResult result;
  size_t maxBody = 0;
  bool tooLarge = false;
};

namespace {

size_t OnWrite(char* data, size_t size, size_t n, void* user) {
  auto* sh = static_cast<WebRequest::Shared*>(user);
  size_t bytes = size * n;
  if (sh->result.body.size() + bytes > sh->maxBody) {
    sh->tooLarge = true;
    return 0;  // makes libcurl fail the transfer
  }
  sh->result.body.insert(sh->result.body.end(), data, data + bytes);
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sh = static_cast<WebRequest::Shared*>(user);
  return sh->abort.load(std::memory_order_relaxed) ? 1 : 0;
}

void RunTransfer(std::shared_ptr<WebRequest::Shared> sh, std::string url, WebOptions opt, bool loopback) {
  WebResult& r = sh->result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.networkError = true;
    r.error = "cannot start a web transfer";
    sh->done.store(true, std::memory_order_release);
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
  // This machine is reached directly, never through a proxy from the environment.
  if (loopback) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (opt.method == WebMethod::Head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, sh.get());
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, sh.get());
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) {
    r.networkError = true;
    r.body.clear();
    if (sh->tooLarge)
      r.error = "body larger than " + std::to_string(sh->maxBody) + " bytes";
    else if (rc == CURLE_ABORTED_BY_CALLBACK)
      r.error = "aborted";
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
  curl_easy_cleanup(curl);
  sh->done.store(true, std::memory_order_release);
}

}  // namespace

WebRequest::WebRequest(std::string url) : mUrl(std::move(url)), mShared(std::make_shared<Shared>()) {}

std::unique_ptr<WebRequest> WebRequest::Fetch(const std::string& location, WebOptions options) {
  std::unique_ptr<WebRequest> req(new WebRequest(location));
  Shared& sh = *req->mShared;
  sh.maxBody = options.maxBodyBytes;
  ParsedLocation loc = ParseLocation(location);
  switch (loc.kind) {
    case ParsedLocation::Kind::Invalid:
      sh.result.networkError = true;
      sh.result.error = loc.error;
      sh.done.store(true);
      break;
    case ParsedLocation::Kind::PackageFile:
    case ParsedLocation::Kind::LocalFile:
      sh.result = ReadLocalFile(loc.path, options.maxBodyBytes);
      if (options.method == WebMethod::Head) sh.result.body.clear();
      sh.done.store(true);
      break;
    case ParsedLocation::Kind::Web: {
      CurlGlobalInit();
      auto host = UrlHost(loc.path).value_or("");
      try {
        req->mWorker = std::thread(RunTransfer, req->mShared, loc.path, options, IsLoopbackHost(host));
      } catch (const std::exception& e) {
        sh.result.networkError = true;
        sh.result.error = std::string("cannot start a transfer thread: ") + e.what();
        sh.done.store(true);
      }
      break;
    }
  }
  return req;
}

WebRequest::~WebRequest() {
  if (mWorker.joinable()) {
    mShared->abort.store(true);
    mWorker.join();
  }
}

bool WebRequest::IsDone() const { return mShared->done.load(std::memory_order_acquire); }

const WebResult& WebRequest::Result() const { return mShared->result; }

std::vector<uint8_t> WebRequest::TakeBody() {
  if (!IsDone()) return {};
  return std::move(mShared->result.body);
}

void WebRequest::Abort() { mShared->abort.store(true); }

}  // namespace platform

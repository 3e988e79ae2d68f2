#pragma once
// The request facility: fetches a location and reports completion to the main thread.
//
// Locations come in three schemes:
//   "jar:file://<package>!/assets/<relative>"  a file inside the shipped data folder
//                                               (<package> is the data folder itself)
//   "file://<path>"                             a file on this device
//   "https://host/..."                          the content server; certificate checks on.
//                                               Plain "http://" is accepted for loopback
//                                               hosts only (127.0.0.0/8, localhost, [::1]).
// Anything else fails at once as a network error.
//
// Local reads complete before Fetch returns. Web transfers run on a worker thread started by
// the request (libcurl, bounded by a time-out); the main thread polls IsDone() once a frame,
// for example with `co_await Until([&] { return req->IsDone(); })`. The result is handed over
// once, when the request is done: reading it earlier gives a "not finished yet" failure, never
// a half-written transfer.
//
// Aborting or destroying a request returns at once: the request reads as done with the network
// error "aborted", and its worker, woken from any wait for the network, finishes on its own
// within milliseconds; whatever it received is dropped. Workers still running at exit are
// joined then, so a task that is stopped never leaves a thread behind.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct WebResult {
  bool networkError = false;  // the location could not be reached or read
  bool httpError = false;     // the server answered with a status of 400 or more
  long status = 0;            // HTTP status; 200 for local files that were read
  std::string error;          // empty on success
  std::vector<uint8_t> body;

  bool Ok() const { return !networkError && !httpError; }
  std::string Text() const { return std::string(body.begin(), body.end()); }
};

enum class WebMethod { Get, Head };

struct WebOptions {
  WebMethod method = WebMethod::Get;
  double timeoutSeconds = 20;         // whole transfer
  double connectTimeoutSeconds = 8;   // connection phase only
  // Larger bodies fail as a network error: an announced length above it before anything is
  // read, a body that grows past it (after decompression) as soon as it does. What is held
  // never exceeds it. The largest file the game fetches is a scene bundle (a few megabytes).
  size_t maxBodyBytes = size_t{64} << 20;
};

// How a location maps onto storage; exposed for callers and tests.
struct ParsedLocation {
  enum class Kind { Invalid, PackageFile, LocalFile, Web } kind = Kind::Invalid;
  std::string path;   // file path for PackageFile and LocalFile; the URL for Web
  std::string error;  // why it is Invalid
};
ParsedLocation ParseLocation(const std::string& location);

// True for hosts that name this machine: 127.0.0.0/8, "localhost" and "::1".
bool IsLoopbackHost(const std::string& host);

class WebRequest {
 public:
  // Starts fetching `location`. Never throws and never returns null.
  static std::unique_ptr<WebRequest> Fetch(const std::string& location, WebOptions options = {});
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return mUrl; }
  bool IsDone() const;
  // The outcome once IsDone() is true; before that a network error "not finished yet".
  const WebResult& Result() const;
  // Moves the body out of a finished request (empty before it is done).
  std::vector<uint8_t> TakeBody();
  // Stops a web transfer and returns at once: the request is done, as a network error
  // "aborted". Does nothing to a request that is already done.
  void Abort();

  struct Shared;  // state shared with the worker thread (internal)

 private:
  explicit WebRequest(std::string url);
  std::string mUrl;
  std::shared_ptr<Shared> mShared;
  std::thread mWorker;
};

}  // namespace platform

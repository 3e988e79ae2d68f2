#pragma once
// A small HTTP server for tests, on 127.0.0.1 with an ephemeral port, answering from a script.
// It serves one connection at a time on its own thread and stops when destroyed.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace content_test {

struct HttpAnswer {
  int status = 200;
  std::string body;
  bool hang = false;  // accept, read the request, never answer (until the server stops)
  std::string headers;         // extra header lines, each ending in "\r\n"
  long long announced = -1;    // Content-Length sent instead of the body's own length
};

class TestHttpServer {
 public:
  using Script = std::function<HttpAnswer(const std::string& method, const std::string& path)>;
  explicit TestHttpServer(Script script);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int Port() const { return mPort; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(mPort); }
  int RequestCount() const { return mCount.load(); }
  std::vector<std::string> Paths() const;

  // A loopback port where nothing listens (connections are refused).
  static int UnusedPort();

 private:
  void Serve();
  void Handle(int fd);
  Script mScript;
  int mListen = -1;
  int mWake[2] = {-1, -1};
  int mPort = 0;
  std::atomic<int> mCount{0};
  std::atomic<bool> mStop{false};
  mutable std::mutex mMutex;
  std::vector<std::string> mPaths;
  std::vector<int> mHung;
  std::thread mThread;
};

}  // namespace content_test

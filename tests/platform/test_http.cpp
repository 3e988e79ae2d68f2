#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <zlib.h>

#include "content/BundleWriter.h"
#include "content/ContentTestSupport.h"
#include "content/TestHttpServer.h"
#include "platform/Http.h"
#include "platform/WebStorage.h"

using namespace platform;
using content_test::HttpAnswer;
using content_test::TempDir;
using content_test::TestHttpServer;

namespace {
// Waits (real time) for a web transfer to finish.
bool WaitDone(WebRequest& r, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r.IsDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// `text` as a gzip stream (a server's "Content-Encoding: gzip" body).
std::string Gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
}  // namespace

TEST(Http, LocationsMapOntoStorage) {
  using K = ParsedLocation::Kind;
  struct Case {
    std::string location;
    K kind;
    std::string path;
  } cases[] = {
      {"jar:file:///opt/game/data!/assets/GameConfig.config", K::PackageFile, "/opt/game/data/GameConfig.config"},
      {"jar:file:///opt/game/data!/assets/bundles/crimescenes/kitchen", K::PackageFile,
       "/opt/game/data/bundles/crimescenes/kitchen"},
      {"jar:file:///opt/game/data!/assets/../secret", K::Invalid, ""},
      {"jar:file:///opt/game/data!/assets//etc/passwd", K::Invalid, ""},
      {"jar:file:///opt/game/data/GameConfig.config", K::Invalid, ""},
      {"file:///home/p/.local/share/seekwell/korvix_seekwell_dlc/a.txt", K::LocalFile,
       "/home/p/.local/share/seekwell/korvix_seekwell_dlc/a.txt"},
      {"file:///save/korvix_seekwell_dlc/../../etc/passwd", K::Invalid, ""},
      {"file://relative/path", K::Invalid, ""},
      {"https://cdn.example.com/duskburg/seek_well/StreamingAssets/x", K::Web,
       "https://cdn.example.com/duskburg/seek_well/StreamingAssets/x"},
      {"http://127.0.0.1:8080/x", K::Web, "http://127.0.0.1:8080/x"},
      {"http://localhost/x", K::Web, "http://localhost/x"},
      {"http://[::1]:99/x", K::Web, "http://[::1]:99/x"},
      {"http://cdn.example.com/x", K::Invalid, ""},
      {"http://10.0.0.1/x", K::Invalid, ""},
      {"ftp://cdn.example.com/x", K::Invalid, ""},
      {"StreamingAssets/x", K::Invalid, ""},
      {"", K::Invalid, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    auto p = ParseLocation(c.location);
    EXPECT_EQ(p.kind, c.kind);
    if (c.kind != K::Invalid) EXPECT_EQ(p.path, c.path);
    else EXPECT_FALSE(p.error.empty());
  }
}

TEST(Http, LoopbackHosts) {
  for (const char* h : {"127.0.0.1", "127.1.2.3", "localhost", "LOCALHOST", "::1", "[::1]"}) EXPECT_TRUE(IsLoopbackHost(h)) << h;
  for (const char* h : {"128.0.0.1", "127.0.0", "127.0.0.1.2", "127.0.0.256", "localhost.example.com", "", "10.0.0.1"})
    EXPECT_FALSE(IsLoopbackHost(h)) << h;
}

TEST(Http, LocalFilesCompleteAtOnce) {
  TempDir dir;
  std::string file = dir / "a.txt";
  std::string text = "hello";
  ASSERT_TRUE(storage::WriteFileAtomic(file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  auto ok = WebRequest::Fetch("file://" + file);
  ASSERT_TRUE(ok->IsDone());
  EXPECT_TRUE(ok->Result().Ok());
  EXPECT_EQ(ok->Result().Text(), "hello");

  auto pkg = WebRequest::Fetch("jar:file://" + dir.str() + "!/assets/a.txt");
  ASSERT_TRUE(pkg->IsDone());
  EXPECT_EQ(pkg->Result().Text(), "hello");

  auto missing = WebRequest::Fetch("file://" + dir / "nope.txt");
  ASSERT_TRUE(missing->IsDone());
  EXPECT_TRUE(missing->Result().networkError);
  EXPECT_NE(missing->Result().error.find("nope.txt"), std::string::npos);

  auto folder = WebRequest::Fetch("file://" + dir.str());
  EXPECT_TRUE(folder->Result().networkError);

  WebOptions small;
  small.maxBodyBytes = 3;
  auto big = WebRequest::Fetch("file://" + file, small);
  EXPECT_TRUE(big->Result().networkError);
}

TEST(Http, WebAnswersAndErrors) {
  TestHttpServer server([](const std::string&, const std::string& path) {
    if (path == "/ok") return HttpAnswer{200, "body text"};
    if (path == "/empty") return HttpAnswer{200, ""};
    if (path == "/big") return HttpAnswer{200, std::string(5000, 'x')};
    return HttpAnswer{404, "no such thing"};
  });
  auto ok = WebRequest::Fetch(server.Origin() + "/ok");
  ASSERT_TRUE(WaitDone(*ok));
  EXPECT_TRUE(ok->Result().Ok());
  EXPECT_EQ(ok->Result().status, 200);
  EXPECT_EQ(ok->Result().Text(), "body text");

  auto empty = WebRequest::Fetch(server.Origin() + "/empty");
  ASSERT_TRUE(WaitDone(*empty));
  EXPECT_TRUE(empty->Result().Ok());
  EXPECT_TRUE(empty->Result().body.empty());

  auto missing = WebRequest::Fetch(server.Origin() + "/missing");
  ASSERT_TRUE(WaitDone(*missing));
  EXPECT_TRUE(missing->Result().httpError);
  EXPECT_FALSE(missing->Result().networkError);
  EXPECT_EQ(missing->Result().status, 404);
  EXPECT_NE(missing->Result().error.find("404"), std::string::npos);

  WebOptions small;
  small.maxBodyBytes = 1000;
  auto big = WebRequest::Fetch(server.Origin() + "/big", small);
  ASSERT_TRUE(WaitDone(*big));
  EXPECT_TRUE(big->Result().networkError);
  EXPECT_TRUE(big->Result().body.empty());

  WebOptions head;
  head.method = WebMethod::Head;
  auto probe = WebRequest::Fetch(server.Origin() + "/ok", head);
  ASSERT_TRUE(WaitDone(*probe));
  EXPECT_TRUE(probe->Result().Ok());
  EXPECT_EQ(server.RequestCount(), 5);
}

TEST(Http, RefusedConnectionIsANetworkError) {
  auto r = WebRequest::Fetch("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/x");
  ASSERT_TRUE(WaitDone(*r));
  EXPECT_TRUE(r->Result().networkError);
  EXPECT_FALSE(r->Result().error.empty());
}

TEST(Http, HttpsNeverFallsBackToPlainText) {
  // A plain-text server answering a TLS handshake: the transfer fails, nothing is read.
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "secret"}; });
  WebOptions quick;
  quick.timeoutSeconds = 3;
  auto r = WebRequest::Fetch("https://127.0.0.1:" + std::to_string(server.Port()) + "/x", quick);
  ASSERT_TRUE(WaitDone(*r));
  EXPECT_TRUE(r->Result().networkError);
  EXPECT_TRUE(r->Result().body.empty());
}

TEST(Http, TimeOutAndAbortEndAHangingTransfer) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "", true}; });
  WebOptions quick;
  quick.timeoutSeconds = 0.3;
  auto t0 = std::chrono::steady_clock::now();
  auto r = WebRequest::Fetch(server.Origin() + "/slow", quick);
  ASSERT_TRUE(WaitDone(*r, 5));
  EXPECT_TRUE(r->Result().networkError);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));

  // Destroying a request mid-transfer stops its worker promptly.
  auto t1 = std::chrono::steady_clock::now();
  {
    auto hanging = WebRequest::Fetch(server.Origin() + "/slow");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(hanging->IsDone());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(3));
}

namespace {
// Threads of this process right now.
int ThreadCount() {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory() ? 1 : 0;
  return n;
}
// Waits (real time) until the server has read `count` requests.
bool WaitRequests(const TestHttpServer& server, int count) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.RequestCount() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

TEST(Http, AResultReadBeforeTheEndIsAFailureNotAHalfTransfer) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "", true}; });
  auto r = WebRequest::Fetch(server.Origin() + "/slow");
  ASSERT_FALSE(r->IsDone());
  EXPECT_FALSE(r->Result().Ok());
  EXPECT_TRUE(r->Result().networkError);
  EXPECT_EQ(r->Result().error, "not finished yet");
  EXPECT_TRUE(r->Result().body.empty());
  EXPECT_TRUE(r->TakeBody().empty());
}

TEST(Http, AbortingAgainstASilentServerReturnsAtOnceAndTheWorkerEndsOnItsOwn) {
  // The server reads each request and never answers: the worker sits waiting for the network.
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "", true}; });
  const int threadsBefore = ThreadCount();
  const auto kAtOnce = std::chrono::milliseconds(50);  // waiting for the worker took 150-900 ms
  int served = 0;
  for (int round = 0; round < 3; ++round) {
    // Abort(): the request is done at once, as aborted.
    auto aborted = WebRequest::Fetch(server.Origin() + "/slow");
    ASSERT_TRUE(WaitRequests(server, ++served));
    auto t0 = std::chrono::steady_clock::now();
    aborted->Abort();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, kAtOnce);
    EXPECT_TRUE(aborted->IsDone());
    EXPECT_TRUE(aborted->Result().networkError);
    EXPECT_EQ(aborted->Result().error, "aborted");
    aborted->Abort();  // a second abort changes nothing

    // Destroying a request mid-transfer (a task that is stopped) does not wait for its worker.
    auto dropped = WebRequest::Fetch(server.Origin() + "/slow");
    ASSERT_TRUE(WaitRequests(server, ++served));
    t0 = std::chrono::steady_clock::now();
    dropped.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, kAtOnce);

    t0 = std::chrono::steady_clock::now();
    aborted.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, kAtOnce);
  }
  // Every worker has ended by itself, although the server still holds the connections open.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ThreadCount() > threadsBefore && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_LE(ThreadCount(), threadsBefore);
}

TEST(WebStorage, AtomicWriteReplacesOrKeepsTheOldFile) {
  TempDir dir;
  std::string file = dir / "deep/er/f.txt";
  std::vector<uint8_t> a = {'o', 'l', 'd'}, b = {'n', 'e', 'w', '!'};
  ASSERT_TRUE(storage::WriteFileAtomic(file, a));  // parent folders are created
  EXPECT_EQ(storage::ReadTextFile(file).value_or(""), "old");
  ASSERT_TRUE(storage::WriteFileAtomic(file, b));
  EXPECT_EQ(storage::ReadTextFile(file).value_or(""), "new!");

  // A folder in the way of the target: refused, nothing else touched.
  std::filesystem::create_directories(dir / "blocked");
  std::string why;
  EXPECT_FALSE(storage::WriteFileAtomic(dir / "blocked", a, &why));
  EXPECT_FALSE(why.empty());
  // No temporary files left behind.
  int files = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  EXPECT_EQ(storage::RemoveFilesIn(dir / "deep/er"), 1);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "deep/er"));
}

// The body cap holds for what a server announces and for what a compressed body inflates to,
// so neither a huge answer nor a small "gzip bomb" is ever held whole.
TEST(Http, BodyCapHoldsForAnnouncedAndInflatedLengths) {
  const std::string zeros(3 << 20, '0');  // 3 MiB that gzip packs into a few kilobytes
  const std::string packed = Gzip(zeros);
  ASSERT_LT(packed.size(), 64u << 10);
  TestHttpServer server([&](const std::string&, const std::string& path) {
    HttpAnswer a{200, "small"};
    if (path == "/announced") a.announced = 300ll << 20;  // says 300 MiB, then sends five bytes
    if (path == "/bomb" || path == "/packed") {
      a.body = packed;
      a.headers = "Content-Encoding: gzip\r\n";
    }
    return a;
  });
  struct Case {
    const char* path;
    size_t cap;
    bool ok;
  } cases[] = {
      {"/announced", 1 << 20, false},
      {"/bomb", 1 << 20, false},   // inflates past the cap
      {"/packed", 4 << 20, true},  // inflates within it: the text itself arrives
      {"/plain", 1 << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebOptions opt;
    opt.maxBodyBytes = c.cap;
    auto req = WebRequest::Fetch(server.Origin() + c.path, opt);
    ASSERT_TRUE(WaitDone(*req));
    EXPECT_EQ(req->Result().Ok(), c.ok) << req->Result().error;
    if (c.ok) continue;
    EXPECT_NE(req->Result().error.find("larger than"), std::string::npos) << req->Result().error;
    EXPECT_TRUE(req->Result().body.empty());
  }
  WebOptions opt;
  opt.maxBodyBytes = 4 << 20;
  auto packedReq = WebRequest::Fetch(server.Origin() + "/packed", opt);
  ASSERT_TRUE(WaitDone(*packedReq));
  EXPECT_EQ(packedReq->Result().body.size(), zeros.size());
  // A HEAD request holds no body: a large announced length is no failure.
  WebOptions head;
  head.method = WebMethod::Head;
  head.maxBodyBytes = 1 << 20;
  auto probe = WebRequest::Fetch(server.Origin() + "/announced", head);
  ASSERT_TRUE(WaitDone(*probe));
  EXPECT_TRUE(probe->Result().Ok()) << probe->Result().error;
  // The facility's own default stays far below what a stray answer could make it hold.
  EXPECT_LE(WebOptions{}.maxBodyBytes, size_t{64} << 20);
}

// Writes into a folder never follow a link inside it out of it.
TEST(Http, WritesInsideAFolderNeverFollowALinkOutOfIt) {
  TempDir root, outside;
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto read = [](const std::string& p) { return storage::ReadTextFile(p).value_or("<none>"); };
  std::filesystem::create_symlink(outside.path, root.path / "linked");
  std::filesystem::create_symlink(outside.path / "target.txt", root.path / "leaf.txt");
  content_test::WriteFile(outside / "target.txt", bytes("outside"));
  content_test::WriteFile(root / "plain", bytes("a file, not a folder"));

  std::string why;
  // A linked folder on the way: refused, nothing lands outside.
  EXPECT_FALSE(storage::WriteFileInside(root.str(), "linked/news.txt", bytes("evil"), &why));
  EXPECT_NE(why.find("link"), std::string::npos) << why;
  EXPECT_FALSE(std::filesystem::exists(outside / "news.txt"));
  EXPECT_FALSE(storage::StaysInside(root.str(), "linked/news.txt"));
  // A file where a folder should be: refused.
  EXPECT_FALSE(storage::WriteFileInside(root.str(), "plain/news.txt", bytes("x"), &why));
  // A link at the file's own name: the link is replaced, its target is untouched.
  EXPECT_FALSE(storage::StaysInside(root.str(), "leaf.txt"));
  EXPECT_TRUE(storage::WriteFileInside(root.str(), "leaf.txt", bytes("inside"), &why)) << why;
  EXPECT_EQ(read(outside / "target.txt"), "outside");
  EXPECT_FALSE(std::filesystem::is_symlink(root.path / "leaf.txt"));
  EXPECT_EQ(read(root / "leaf.txt"), "inside");
  EXPECT_TRUE(storage::StaysInside(root.str(), "leaf.txt"));
  // Ordinary names: folders made on the way, the file replaced whole, no temporary left.
  EXPECT_TRUE(storage::WriteFileInside(root.str(), "a/b/c.txt", bytes("one"), &why)) << why;
  EXPECT_TRUE(storage::WriteFileInside(root.str(), "a/b/c.txt", bytes("two"), &why)) << why;
  EXPECT_EQ(read(root / "a/b/c.txt"), "two");
  EXPECT_TRUE(storage::StaysInside(root.str(), "a/b/c.txt"));
  EXPECT_TRUE(storage::StaysInside(root.str(), "a/not-yet.txt"));
  for (const char* bad : {"", "/abs.txt", "../up.txt", "a/./b", "a//b", "a/"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(storage::WriteFileInside(root.str(), bad, bytes("x")));
  }
  for (auto& e : std::filesystem::recursive_directory_iterator(root.path))
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
  std::vector<std::string> outsideFiles;
  for (auto& e : std::filesystem::directory_iterator(outside.path)) outsideFiles.push_back(e.path().filename());
  EXPECT_EQ(outsideFiles, std::vector<std::string>{"target.txt"});
}

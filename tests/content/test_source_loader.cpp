/*
 * Exercises text, data and scene bundle loading end to end, with two temporary folders standing in
 * for the package and the persistent data folder and a local HTTP server as the content host. A
 * load goes from a relative name through the FileUtils roots to a callback, which in most tests
 * fires only once the test app is stepped by frames, seconds or PumpUntil. Results are judged by
 * the callback's value, by the files on disk and by counting captured log lines, so the wording of
 * log messages is part of what is tested. Roots and content server are static state: they have to
 * be set before a load starts, and the fixture resets them around each test. The closing test
 * checks the same server rules at the command line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/CommandLine.h"
#include "content/BundleWriter.h"
#include "content/ContentTestSupport.h"
#include "content/FileUtils.h"
#include "content/SourceLoader.h"
#include "content/TestHttpServer.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

using namespace korvix;
using content_test::HttpAnswer;
using content_test::PumpUntil;
using content_test::TempDir;
using testing_support::TestApp;
using content_test::TestHttpServer;

namespace {

// Counts captured lines that contain the needle, so a line counts once even if the needle occurs
// in it twice, and a needle may be just the start of a message. Tests with several phases call
// StartCapture again to count each phase from zero.
int CountLines(const std::string& needle) {
  const auto& lines = platform::Log::Captured();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

class SourceLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first because it clears the settings made below. With nothing set, the
    // server would be taken from the environment, so an empty one is set explicitly to keep the
    // developer's shell out of the results.
    platform::StaticState::ResetAll();
    FileUtils::SetContentServer("");
    FileUtils::SetRoots(pkg.str(), save.str());
    platform::Log::StartCapture();
  }
  void TearDown() override {
    platform::Log::StopCapture();
    platform::StaticState::ResetAll();
  }
  std::string Dlc(const std::string& rel) { return save / ("korvix_seekwell_dlc/" + rel); }
  // Tests call this for nested names before any folder exists, so they rely on WriteFile making
  // the parent folders.
  void Put(const std::string& path, const std::string& text) {
    content_test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Read(const std::string& path) {
    auto b = content_test::ReadFile(path);
    return {b.begin(), b.end()};
  }

  // Members are destroyed in reverse order, so the app goes away before the two folders its loads
  // may be reading.
  TempDir pkg, save;
  TestApp t{0.05};
};

}  // namespace

TEST_F(SourceLoaderTest, LocationsAreBuiltFromTheRootsAndTheServer) {
  // Three trailing slashes go in and a single one must come out, since the paths below are
  // appended directly to the stored origin.
  ASSERT_TRUE(FileUtils::SetContentServer("https://cdn.example.com///"));
  std::string p = pkg.str(), s = save.str();
  EXPECT_EQ(FileUtils::webpath(), "https://cdn.example.com/duskburg/seek_well/");
  EXPECT_EQ(FileUtils::mobileconfigpath(), "https://cdn.example.com/duskburg/seek_well/mobile.cfg");
  // The package root takes the place of the archive in an Android style jar URL. Here it is a
  // plain folder, and the loading tests put their files directly in it: "!/assets/x" is read from
  // pkg/x, with no assets folder on disk.
  EXPECT_EQ(FileUtils::GetLocalStreamingAssetsPath(), "jar:file://" + p + "!/assets/");
  EXPECT_EQ(FileUtils::mobileconfigStreamingAssetsPath(), "jar:file://" + p + "!/assets/mobile.cfg");
  EXPECT_EQ(FileUtils::GetLocalPathBundles(), "jar:file://" + p + "!/assets/bundles/");
  // Has to run before the GetDLCPath call below, which creates the folder as a side effect.
  EXPECT_FALSE(std::filesystem::exists(save / "korvix_seekwell_dlc"));
  EXPECT_EQ(FileUtils::GetDLCPath(), "file://" + s + "/korvix_seekwell_dlc/");
  EXPECT_TRUE(std::filesystem::is_directory(save / "korvix_seekwell_dlc"));  // made on first use
  EXPECT_EQ(FileUtils::GetDLCPathBundles(), "file://" + s + "/korvix_seekwell_dlc/bundles/");
  EXPECT_EQ(FileUtils::GetWebStreamingAssetsPath(), "https://cdn.example.com/duskburg/seek_well/StreamingAssets/");
  EXPECT_EQ(FileUtils::GetWebPathBundles(), "https://cdn.example.com/duskburg/seek_well/StreamingAssets/Android/bundles/");
  EXPECT_EQ(FileUtils::GetPathBundles(), "");
  EXPECT_STREQ(FileUtils::bundles_sources, "StandaloneWindows/bundles/");
  EXPECT_STREQ(FileUtils::resources_sources, "resources/");

  // A run without a persistent data folder writes nothing anywhere.
  FileUtils::SetRoots(p, "");
  EXPECT_EQ(FileUtils::GetDLCPath(), "");
  EXPECT_EQ(FileUtils::GetDLCPathBundles(), "");
}

TEST_F(SourceLoaderTest, ContentServerSetting) {
  // An empty optional in stored means the origin is refused; otherwise it holds the normalized
  // form, ending in one slash.
  struct Case {
    std::string origin;
    std::optional<std::string> stored;
  } cases[] = {
      {"https://cdn.example.com", "https://cdn.example.com/"},
      {"https://cdn.example.com:8443/base/", "https://cdn.example.com:8443/base/"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"http://cdn.example.com", std::nullopt},  // plain http only on this machine
      {"ftp://cdn.example.com", std::nullopt},
      {"cdn.example.com", std::nullopt},
      {"https://cdn.example.com/a b", std::nullopt},
      {"https://cdn.example.com/?q=1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(FileUtils::NormalizeContentServer(c.origin), c.stored);
    EXPECT_EQ(FileUtils::SetContentServer(c.origin), c.stored.has_value());
    EXPECT_EQ(FileUtils::ContentServer(), c.stored.value_or(""));
  }
  // The environment is read when nothing was set explicitly.
  platform::StaticState::ResetAll();
  setenv("SEEKWELL_CONTENT_SERVER", "https://env.example.com", 1);
  EXPECT_EQ(FileUtils::ContentServer(), "https://env.example.com/");
  // The variable goes before the reset, so the next lookup finds neither a setting nor an
  // environment value. The check above is an EXPECT, which lets the test run on to this cleanup
  // even when it fails.
  unsetenv("SEEKWELL_CONTENT_SERVER");
  platform::StaticState::ResetAll();
  EXPECT_EQ(FileUtils::ContentServer(), "");
}

// The check works on the segments as written, not on where the path ends up: "a/.." stays inside
// the folder but is refused all the same. Empty segments, "." segments, backslashes and drive
// prefixes such as "C:x" are refused too, while a name without an extension is fine.
TEST_F(SourceLoaderTest, SafeRelativeNames) {
  for (const char* ok : {"GameConfig.config", "crimescenes/kitchen", "a/b/c.txt", "loca/zh_s"})
    EXPECT_TRUE(FileUtils::IsSafeRelativePath(ok)) << ok;
  for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a/..", "C:/x", "C:x", "a\\b", "a//b", "a/", "./a"})
    EXPECT_FALSE(FileUtils::IsSafeRelativePath(bad)) << bad;
}

TEST_F(SourceLoaderTest, TextFromThePackageAndTheDownloadFolder) {
  Put(pkg / "GameConfig.config", "{\"a\":1}");
  Put(Dlc("news.txt"), "fresh");
  SourceLoader loader;
  std::vector<std::string> got;
  // Collects the answers of all four loads in one list, so the comparison below also checks that
  // they arrive in the order the loads were started.
  auto cb = [&](const std::string& s) { got.push_back(s); };
  loader.LoadTextFromLocalStreamingAssets("GameConfig.config", cb);
  loader.LoadTextFromLocalStreamingAssets("missing.config", cb);
  loader.LoadTextFromDLC("news.txt", cb);
  // A refused name still gets its callback, with the same empty text as a missing file, so a
  // caller waiting for an answer is not left hanging.
  loader.LoadTextFromLocalStreamingAssets("../escape.txt", cb);
  t.Frames(2);
  EXPECT_EQ(got, (std::vector<std::string>{"{\"a\":1}", "", "fresh", ""}));
  EXPECT_EQ(CountLines("text_file loaded:jar:file://" + pkg.str() + "!/assets/GameConfig.config"), 1);
  EXPECT_EQ(CountLines("TextFile not downloaded:jar:file://" + pkg.str() + "!/assets/missing.config; error:"), 1);
  EXPECT_EQ(CountLines("text_file loaded:file://" + save.str() + "/korvix_seekwell_dlc/news.txt"), 1);
}

TEST_F(SourceLoaderTest, WebTextTriesThreeTimesBackToBack) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{500, "oops"}; });
  ASSERT_TRUE(FileUtils::SetContentServer(server.Origin()));
  SourceLoader loader;
  // Stays empty until the callback runs, which tells "no answer yet" apart from the empty text
  // that reports a failure.
  std::optional<std::string> got;
  loader.LoadTextFromWebStreamingAssets("news.json", [&](const std::string& s) { got = s; });
  ASSERT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
  EXPECT_EQ(*got, "");
  // Three requests lead to one final answer; the two earlier failures show up only as log lines.
  EXPECT_EQ(server.RequestCount(), 3);
  for (const auto& p : server.Paths()) EXPECT_EQ(p, "/duskburg/seek_well/StreamingAssets/news.json");
  EXPECT_EQ(CountLines("TextFile not downloaded:" + server.Origin() +
                       "/duskburg/seek_well/StreamingAssets/news.json; error:HTTP/1.1 500"),
            3);
}

TEST_F(SourceLoaderTest, WebTextWithTheServerUnreachableOrUnset) {
  // Nothing listens on this port, so the connection itself fails and no HTTP status comes back.
  // The loader must treat that like an error status: three tries, then the empty text.
  ASSERT_TRUE(FileUtils::SetContentServer("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())));
  SourceLoader loader;
  std::optional<std::string> got;
  loader.LoadTextFromWebStreamingAssets("news.json", [&](const std::string& s) { got = s; });
  ASSERT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
  EXPECT_EQ(*got, "");
  EXPECT_EQ(CountLines("TextFile not downloaded:"), 3);

  // With no server at all the requests fail at once and the flow still completes.
  FileUtils::SetContentServer("");
  // Starts the count afresh; otherwise the three lines of the unreachable server would be added to
  // those expected below.
  platform::Log::StartCapture();
  got.reset();
  loader.LoadTextFromWebStreamingAssets("news.json", [&](const std::string& s) { got = s; });
  // Checked without stepping the app: with no server the callback has to run before the load call
  // returns.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "");
  // The web base path is empty without a server, so the logged address shrinks to the bare
  // relative name.
  EXPECT_EQ(CountLines("TextFile not downloaded:news.json; error:"), 3);
}

TEST_F(SourceLoaderTest, WebTextSucceeds) {
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "{\"v\":2}"}; });
  ASSERT_TRUE(FileUtils::SetContentServer(server.Origin()));
  SourceLoader loader;
  std::optional<std::string> got;
  loader.LoadTextFromWebStreamingAssets("news.json", [&](const std::string& s) { got = s; });
  ASSERT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
  EXPECT_EQ(*got, "{\"v\":2}");
  // A success ends the tries at once, so the server sees one request and not three.
  EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(SourceLoaderTest, DownloadAndStore) {
  // The handler holds these two by reference, so the steps below change what the server answers
  // without restarting it. They are changed between runs, after the previous load has answered.
  std::string answer = "version 2";
  int status = 200;
  TestHttpServer server([&](const std::string&, const std::string&) { return HttpAnswer{status, answer}; });
  ASSERT_TRUE(FileUtils::SetContentServer(server.Origin()));
  SourceLoader loader;
  auto run = [&](const std::string& path) {
    std::optional<std::string> got;
    loader.LoadTextFromWebStreamingAssetsAndSaveToDLC(path, [&](const std::string& s) { got = s; });
    EXPECT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
    return got.value_or("<none>");
  };

  // A fresh download is stored (parent folders made) and its stored copy answered.
  EXPECT_EQ(run("cfg/news.txt"), "version 2");
  EXPECT_EQ(Read(Dlc("cfg/news.txt")), "version 2");
  EXPECT_EQ(CountLines("SaveFile:" + Dlc("cfg/news.txt")), 1);

  // The server fails: the older stored copy is answered and kept.
  status = 500;
  EXPECT_EQ(run("cfg/news.txt"), "version 2");
  EXPECT_EQ(Read(Dlc("cfg/news.txt")), "version 2");

  // A body of zero bytes never replaces the stored copy.
  status = 200;
  // Status 200 with an empty body is the awkward case: the request succeeds, yet storing the
  // result would wipe a usable file.
  answer = "";
  EXPECT_EQ(run("cfg/news.txt"), "version 2");
  EXPECT_EQ(Read(Dlc("cfg/news.txt")), "version 2");

  // Nothing stored and nothing downloaded: the empty text.
  status = 404;
  EXPECT_EQ(run("other.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(Dlc("other.txt")));

  // Names that would leave the download folder are refused before any request.
  int before = server.RequestCount();
  status = 200;
  answer = "evil";
  for (const char* bad : {"../escaped.txt", "/tmp/abs.txt", "C:/x.txt", "a/../../b.txt"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(bad), "");
  }
  EXPECT_EQ(server.RequestCount(), before);
  EXPECT_FALSE(std::filesystem::exists(save / "escaped.txt"));

  // No temporary files stay behind.
  for (auto& e : std::filesystem::recursive_directory_iterator(save.path))
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
}

// A download replaces the stored copy only when it is what its name says and within the
// size such a file may have; anything else keeps the good copy, with a line naming why.
TEST_F(SourceLoaderTest, DownloadThatIsNotItsKindKeepsTheStoredCopy) {
  const std::vector<uint8_t> goodBundle = content_test::KitchenBundle().Write();
  std::vector<uint8_t> brokenBundle = goodBundle;
  // Half a bundle still has its proper opening bytes, so a check that looked only at the start of
  // the file would accept it.
  brokenBundle.resize(brokenBundle.size() / 2);
  const std::string goodTable = "{\"levels\":[1,2,3]}";
  std::string answer;
  // The status is 200 throughout, so a refusal can come only from looking at the body.
  TestHttpServer server([&](const std::string&, const std::string&) { return HttpAnswer{200, answer}; });
  ASSERT_TRUE(FileUtils::SetContentServer(server.Origin()));
  // The kind is taken from the name: tables ending in .json or .config must be UTF-8 JSON with an
  // object or array at the top, and names under bundles/ must be readable scene bundles. "42" is
  // valid JSON but a bare number, so it is refused. The lang_ids body is also valid JSON, an empty
  // array padded with 5 << 20 = 5,242,880 spaces, so size is the one thing wrong with it.
  struct Case {
    const char* name;
    std::string stored;  // the good copy already in the download folder
    std::string body;    // what the server answers
    const char* why;     // the refusal's reason, in the log line
  } cases[] = {
      {"diffs/LevelSettings_1_50.json", goodTable, "<html>502 Bad Gateway</html>", "not JSON"},
      {"GameConfig.config", goodTable, "{\"x\":1", "not JSON"},
      {"shop/purchase_items.json", goodTable, "42", "neither an object nor an array"},
      {"loca/zh_s.json", goodTable, std::string("{\"a\":\"\xff\xfe\"}"), "not UTF-8"},
      {"loca/lang_ids.json", goodTable, "[" + std::string(5 << 20, ' ') + "]", "larger than"},
      {"bundles/crimescenes/kitchen", std::string(goodBundle.begin(), goodBundle.end()),
       std::string(brokenBundle.begin(), brokenBundle.end()), "not a scene bundle"},
      {"bundles/crimescenes/kitchen", std::string(goodBundle.begin(), goodBundle.end()), "Not Found", "not a scene bundle"},
  };
  SourceLoader loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Dlc(c.name), c.stored);
    answer = c.body;
    // Restarted for each case because some cases share a reason; a line left from the case before
    // could otherwise satisfy the check for c.why.
    platform::Log::StartCapture();
    std::optional<std::string> got;
    loader.LoadTextFromWebStreamingAssetsAndSaveToDLC(c.name, [&](const std::string& s) { got = s; });
    ASSERT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
    // The caller gets the stored copy, not an error or the rejected body.
    EXPECT_EQ(*got, c.stored);
    EXPECT_EQ(Read(Dlc(c.name)), c.stored);
    EXPECT_GE(CountLines(c.why), 1) << "want a line with: " << c.why;
    // The SaveFile line goes with an actual write, so none may appear for a refused body.
    EXPECT_EQ(CountLines("SaveFile:"), 0);
  }
  // A body of its kind does replace it: a table, a bundle the reader accepts, a text.
  for (auto [name, body] : {std::pair<std::string, std::string>{"diffs/LevelSettings_1_50.json", "[\n{\"a\":2}\n]"},
                            {"bundles/crimescenes/kitchen", std::string(goodBundle.begin(), goodBundle.end())},
                            {"notes.txt", "plain text"}}) {
    SCOPED_TRACE(name);
    // "older" is neither JSON nor a bundle, so this also shows that the state of the stored copy
    // has no say in whether a good download replaces it.
    Put(Dlc(name), "older");
    answer = body;
    std::optional<std::string> got;
    loader.LoadTextFromWebStreamingAssetsAndSaveToDLC(name, [&](const std::string& s) { got = s; });
    ASSERT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
    EXPECT_EQ(Read(Dlc(name)), body);
  }
}

// A link inside the download folder never carries a download, or a read of a stored copy,
// out of the folder.
TEST_F(SourceLoaderTest, DownloadFolderLinksAreNeverFollowedOut) {
  // Lies beside the download folder, not in it. Anything that appears or changes here got there
  // through a link.
  TempDir outside;
  content_test::WriteFile(outside / "secret.txt", {'s', 'e', 'c', 'r', 'e', 't'});
  std::filesystem::create_directories(Dlc(""));
  // Two shapes of link are set up: a linked folder, which a write would pass through on its way to
  // news.txt, and a linked file, which a read would follow to its target.
  std::filesystem::create_symlink(outside.path, Dlc("cfg"));
  std::filesystem::create_symlink(outside.path / "secret.txt", Dlc("old.txt"));
  TestHttpServer server([](const std::string&, const std::string&) { return HttpAnswer{200, "fresh"}; });
  SourceLoader loader;
  // Takes the load as a function that receives the callback, so the same waiting code serves both
  // the plain read and the download.
  auto run = [&](auto start) {
    std::optional<std::string> got;
    start([&](const std::string& s) { got = s; });
    EXPECT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
    return got.value_or("<none>");
  };

  // Server up: the linked folder refuses the write; nothing lands outside.
  ASSERT_TRUE(FileUtils::SetContentServer(server.Origin()));
  EXPECT_EQ(run([&](auto cb) { loader.LoadTextFromWebStreamingAssetsAndSaveToDLC("cfg/news.txt", cb); }), "");
  EXPECT_FALSE(std::filesystem::exists(outside / "news.txt"));
  EXPECT_GE(CountLines("a link or a file is in the way"), 1);

  // Reads of a stored copy through a link are refused too.
  EXPECT_EQ(run([&](auto cb) { loader.LoadTextFromDLC("old.txt", cb); }), "");
  // With the server unreachable the download falls back to the stored copy, which takes the read
  // path through the link from the other entry point.
  ASSERT_TRUE(FileUtils::SetContentServer("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())));
  EXPECT_EQ(run([&](auto cb) { loader.LoadTextFromWebStreamingAssetsAndSaveToDLC("old.txt", cb); }), "");

  // A fresh download at a linked name replaces the link inside the folder.
  ASSERT_TRUE(FileUtils::SetContentServer(server.Origin()));
  // The write replaces the name itself and does not write through it: old.txt becomes a regular
  // file holding "fresh", while the link's former target keeps its text.
  EXPECT_EQ(run([&](auto cb) { loader.LoadTextFromWebStreamingAssetsAndSaveToDLC("old.txt", cb); }), "fresh");
  EXPECT_FALSE(std::filesystem::is_symlink(Dlc("old.txt")));
  EXPECT_EQ(Read(outside / "secret.txt"), "secret");

  // A bundle folder linked out is not read from.
  std::filesystem::create_symlink(outside.path, Dlc("bundles"));
  // A valid bundle is placed where the link leads, so a null result means the link was refused and
  // not that the bundle was missing or broken.
  content_test::WriteFile(outside / "crimescenes/kitchen", content_test::KitchenBundle().Write());
  // The outer optional tells whether the callback ran; the pointer inside is null when the load
  // failed.
  std::optional<std::shared_ptr<SceneTemplate>> tpl;
  loader.LoadAssetBundle("crimescenes/kitchen", "kitchen", false, [&](std::shared_ptr<SceneTemplate> p) { tpl = p; });
  ASSERT_TRUE(PumpUntil(t, [&] { return tpl.has_value(); }));
  EXPECT_EQ(*tpl, nullptr);
}

TEST_F(SourceLoaderTest, DownloadAndStoreWithTheServerUnreachable) {
  ASSERT_TRUE(FileUtils::SetContentServer("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())));
  Put(Dlc("news.txt"), "older copy");
  SourceLoader loader;
  std::optional<std::string> got;
  loader.LoadTextFromWebStreamingAssetsAndSaveToDLC("news.txt", [&](const std::string& s) { got = s; });
  ASSERT_TRUE(PumpUntil(t, [&] { return got.has_value(); }));
  EXPECT_EQ(*got, "older copy");
  // One line for each of the three tries, then a single closing line once the download is given
  // up.
  EXPECT_EQ(CountLines("sourceURL = "), 3);
  EXPECT_EQ(CountLines("[LoadSources::LoadDataEnumerator] "), 1);
}

TEST_F(SourceLoaderTest, DataDownload) {
  TestHttpServer server([](const std::string&, const std::string& path) {
    // The length is passed explicitly because the data begins with a zero byte; built from the
    // bare literal, the string would end there and be empty.
    return path == "/blob" ? HttpAnswer{200, std::string("\x00\x01\x02", 3)} : HttpAnswer{503, ""};
  });
  SourceLoader loader;
  // The outer optional records that the callback ran, the inner one whether there is data. A
  // failed download therefore ends as a set outer value holding nullopt.
  std::optional<std::optional<std::vector<uint8_t>>> ok, bad;
  loader.LoadData(server.Origin() + "/blob", [&](std::optional<std::vector<uint8_t>> d) { ok = std::move(d); });
  loader.LoadData(server.Origin() + "/down", [&](std::optional<std::vector<uint8_t>> d) { bad = std::move(d); });
  ASSERT_TRUE(PumpUntil(t, [&] { return ok.has_value() && bad.has_value(); }));
  ASSERT_TRUE(ok->has_value());
  EXPECT_EQ(**ok, (std::vector<uint8_t>{0, 1, 2}));
  EXPECT_FALSE(bad->has_value());
  EXPECT_EQ(CountLines("sourceURL = " + server.Origin() + "/down; error = HTTP/1.1 503"), 3);
  // One request for /blob, which succeeds at once, plus three tries for /down.
  EXPECT_EQ(server.RequestCount(), 4);
}

// ---- bundles ---------------------------------------------------------------------------

namespace {
// Collects what a bundle callback delivers. Calls are counted, not just flagged, so that a
// callback fired twice is noticed.
struct BundleRun {
  bool called = false;
  int calls = 0;
  std::shared_ptr<SceneTemplate> tpl;
  // App time of the callback; -1 stands for no callback yet, since 0 could be a real time.
  double at = -1;
};
}  // namespace

TEST_F(SourceLoaderTest, BundleInThePackageLoadsOnTheFirstAttempt) {
  content_test::WriteFile(pkg / "bundles/crimescenes/kitchen", content_test::KitchenBundle().Write());
  SourceLoader loader;
  BundleRun run;
  // The scene is asked for as "Kitchen" while the bundle is named in lower case, so the match has
  // to ignore case.
  loader.LoadAssetBundle("crimescenes/kitchen", "Kitchen", true, [&](std::shared_ptr<SceneTemplate> tpl) {
    run.calls++;
    run.tpl = tpl;
  });
  t.Frames(1);
  ASSERT_EQ(run.calls, 1);
  ASSERT_TRUE(run.tpl);
  EXPECT_EQ(run.tpl->root->Name(), "crimescenes/kitchen");
  std::string local = "jar:file://" + pkg.str() + "!/assets/bundles/crimescenes/kitchen";
  EXPECT_EQ(CountLines("[Bundle loaded streamingAssets:]" + local), 1);
  EXPECT_EQ(CountLines("[Bundle loaded dlc:]"), 0);
  // The number logged is the tries left before this attempt is deducted, so a success at the first
  // go reads 3.
  EXPECT_EQ(CountLines("!!![LoadBundleResult]crimescenes/kitchen : success:True; tries left:3"), 1);
  EXPECT_EQ(CountLines("[bundle loaded] crimescenes/kitchen"), 1);
  EXPECT_FALSE(std::filesystem::exists(save / "korvix_seekwell_dlc"));  // never touched
}

TEST_F(SourceLoaderTest, BundleOnlyInTheDownloadFolder) {
  content_test::WriteFile(Dlc("bundles/crimescenes/kitchen"), content_test::KitchenBundle().Write());
  SourceLoader loader;
  BundleRun run;
  loader.LoadAssetBundle("crimescenes/kitchen", "kitchen", true, [&](std::shared_ptr<SceneTemplate> tpl) {
    run.calls++;
    run.tpl = tpl;
  });
  t.Frames(1);
  ASSERT_EQ(run.calls, 1);
  EXPECT_TRUE(run.tpl);
  // One attempt looks in the package first and then in the download folder. The miss in the
  // package costs no try and no pause, so the success below still reports 3 tries left.
  EXPECT_EQ(CountLines("[Bundle not loaded streamingAssets:]jar:file://"), 1);
  EXPECT_EQ(CountLines("bundle sourceURL = jar:file://"), 1);
  EXPECT_EQ(CountLines("[Bundle loaded dlc:]file://" + Dlc("bundles/crimescenes/kitchen")), 1);
  EXPECT_EQ(CountLines("success:True; tries left:3"), 1);
}

TEST_F(SourceLoaderTest, BundleNowhereGivesNullAfterThreePauses) {
  SourceLoader loader;
  BundleRun run;
  loader.LoadAssetBundle("crimescenes/nowhere", "nowhere", true, [&](std::shared_ptr<SceneTemplate> tpl) {
    run.calls++;
    run.tpl = tpl;
    run.at = t.app->Time();
  });
  // Each failed attempt is followed by a 0.2 s pause before the attempts left are counted.
  t.Seconds(0.55);
  EXPECT_EQ(run.calls, 0);
  t.Seconds(0.2);
  ASSERT_EQ(run.calls, 1);
  EXPECT_FALSE(run.tpl);
  // The small tolerance absorbs rounding from adding up frame times.
  EXPECT_GE(run.at, 0.6 - 1e-9);
  EXPECT_EQ(CountLines("[Bundle not loaded streamingAssets:]"), 3);
  // Six requests in all, none of them reported as loaded.
  EXPECT_EQ(CountLines("[Bundle loaded dlc:]"), 0);
  EXPECT_EQ(CountLines("[Bundle not loaded dlc:]"), 3);
  // Three attempts with two places each, package and download folder, make six failed requests.
  EXPECT_EQ(CountLines("bundle sourceURL = "), 6);
  EXPECT_EQ(CountLines("success:False; tries left:3"), 1);
  EXPECT_EQ(CountLines("success:False; tries left:2"), 1);
  EXPECT_EQ(CountLines("success:False; tries left:1"), 1);
  EXPECT_EQ(CountLines("Error loading asset bundle: crimescenes/nowhere"), 1);

  // Without retries there is one attempt (and its pause).
  platform::Log::StartCapture();
  BundleRun once;
  loader.LoadAssetBundle("crimescenes/nowhere", "nowhere", false, [&](std::shared_ptr<SceneTemplate> tpl) {
    once.calls++;
  });
  // Longer than the single 0.2 s pause, but too short for a second attempt's pause to finish.
  t.Seconds(0.3);
  EXPECT_EQ(once.calls, 1);
  EXPECT_EQ(CountLines("[Bundle not loaded streamingAssets:]"), 1);
}

TEST_F(SourceLoaderTest, BrokenPackageBundleFallsBackToTheDownloadFolder) {
  auto good = content_test::KitchenBundle().Write();
  auto broken = good;
  broken.resize(broken.size() / 2);
  content_test::WriteFile(pkg / "bundles/crimescenes/kitchen", broken);
  content_test::WriteFile(Dlc("bundles/crimescenes/kitchen"), good);
  SourceLoader loader;
  BundleRun run;
  loader.LoadAssetBundle("crimescenes/kitchen", "kitchen", true, [&](std::shared_ptr<SceneTemplate> tpl) {
    run.calls++;
    run.tpl = tpl;
  });
  // A single frame is far shorter than the 0.2 s pause, so the good copy must be found within the
  // same attempt that met the broken one.
  t.Frames(1);
  ASSERT_EQ(run.calls, 1);
  EXPECT_TRUE(run.tpl);
  EXPECT_EQ(CountLines("error = broken bundle: "), 1);
}

TEST_F(SourceLoaderTest, BundleRefusals) {
  content_test::WriteFile(pkg / "bundles/crimescenes/kitchen", content_test::KitchenBundle().Write());
  SourceLoader loader;
  std::vector<bool> results;
  auto cb = [&](std::shared_ptr<SceneTemplate> tpl) { results.push_back(static_cast<bool>(tpl)); };
  loader.LoadAssetBundle("crimescenes/kitchen", "garden", false, cb);  // not the scene it holds
  // Retries are allowed for these two, yet the answer has to come within one frame: a refused name
  // is turned down outright and does not go through attempts and pauses.
  loader.LoadAssetBundle("../crimescenes/kitchen", "kitchen", true, cb);
  loader.LoadAssetBundle("", "kitchen", true, cb);
  t.Frames(1);
  EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
}

TEST_F(SourceLoaderTest, OwnerDestroyedMidLoadNeverGetsTheCallback) {
  auto* owner = t.world().CreateObject("owner");
  struct Dummy : platform::ComponentT<Dummy> {};
  auto* comp = owner->AddComponent<Dummy>();
  t.Frames(1);
  SourceLoader loader(comp);
  int calls = 0;
  // A missing bundle with retries keeps the load busy for about 0.6 s, which leaves time to
  // destroy the owner while it is still waiting.
  loader.LoadAssetBundle("crimescenes/nowhere", "nowhere", true, [&](std::shared_ptr<SceneTemplate>) { calls++; });
  t.Frames(2);
  t.world().Destroy(owner);
  // Runs well past the 0.6 s the load would have needed, so a load that outlived its owner would
  // have called back by now.
  t.Seconds(1.0);
  EXPECT_EQ(calls, 0);

  // A loader whose owner is gone refuses quietly.
  loader.LoadTextFromLocalStreamingAssets("x.txt", [&](const std::string&) { calls++; });
  EXPECT_EQ(calls, 0);
}

// Every bundle the game ships reads and builds through the same loader the levels use.
TEST_F(SourceLoaderTest, ShippedBundlesLoad) {
  std::string dir = std::string(SEEKWELL_DATA_DIR) + "/bundles/crimescenes";
  // Must stop the test here, because the directory_iterator below throws when the folder does not
  // exist.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "no bundles built in " << dir;
  // Points the package root at the real data folder, replacing the temporary one from SetUp;
  // downloads would still go to the temporary save folder.
  FileUtils::SetRoots(SEEKWELL_DATA_DIR, save.str());
  SourceLoader loader;
  int scenes = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    std::shared_ptr<SceneTemplate> tpl;
    bool called = false;
    // The callback's parameter t hides the fixture's app of the same name inside the lambda; the
    // t.Frames call after it means the app again.
    loader.LoadAssetBundle("crimescenes/" + name, name, false, [&](std::shared_ptr<SceneTemplate> t) {
      called = true;
      tpl = std::move(t);
    });
    t.Frames(1);
    ASSERT_TRUE(called);
    ASSERT_TRUE(tpl) << "see the log for the reason";
    EXPECT_GT(tpl->root->ChildCount(), 0u);
    EXPECT_FALSE(tpl->sprites.empty());
    ++scenes;
  }
  // Without this an empty folder would pass, as the loop would have checked nothing.
  EXPECT_GT(scenes, 0);
}

TEST(ContentServerFlag, CommandLineTakesAnOriginAndRefusesUnsafeOnes) {
  auto ok = seekwell::ParseCommandLine({"--content-server", "https://cdn.example.com/base/"}, "");
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.options.contentServer, "https://cdn.example.com/base/");
  // The value may follow as a separate argument or after "=". Either way the option holds the
  // normalized origin, here with the final slash added.
  auto local = seekwell::ParseCommandLine({"--content-server=http://127.0.0.1:8080"}, "");
  ASSERT_TRUE(local.ok) << local.error;
  EXPECT_EQ(local.options.contentServer, "http://127.0.0.1:8080/");
  // An absent flag stays an empty optional, so it can be told apart from a flag that was given.
  EXPECT_FALSE(seekwell::ParseCommandLine({}, "").options.contentServer.has_value());
  // The empty string is refused here, although FileUtils::SetContentServer("") is how the tests
  // above clear the server.
  for (const char* bad : {"http://cdn.example.com", "ftp://x", "", "cdn.example.com"}) {
    auto r = seekwell::ParseCommandLine({"--content-server", bad}, "");
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_NE(r.error.find("--content-server"), std::string::npos);
  }
  EXPECT_FALSE(seekwell::ParseCommandLine({"--content-server"}, "").ok);
}

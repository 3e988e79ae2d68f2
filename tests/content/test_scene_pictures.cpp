#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "content/BundleWriter.h"
#include "content/ContentTestSupport.h"
#include "content/FileUtils.h"
#include "content/ScenePictures.h"
#include "content/ScenePreloader.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

using namespace korvix;
using platform::DecodedImage;
using platform::PixelLayout;
using platform::TextureId;

namespace {

// Sizes like the headless renderer, but asks for pixels in BGRA and remembers every upload.
class PixelRenderer : public platform::HeadlessRenderer {
 public:
  PixelRenderer() : HeadlessRenderer(640, 480) {}
  struct Upload {
    std::string key;
    int w = 0, h = 0;
    PixelLayout layout = PixelLayout::RGBA;
    std::vector<uint8_t> firstPixel;
    bool alpha = false, opaque = false;
  };
  bool NeedsPixels() const override { return true; }
  PixelLayout TextureLayout() const override { return PixelLayout::BGRA; }
  TextureId CreateTextureFromImage(const std::string& key, DecodedImage& img) override {
    Upload u{key, img.width, img.height, img.layout, {}, !img.alpha.empty(), img.opaque};
    if (img.pixels.size() >= 4) u.firstPixel.assign(img.pixels.begin(), img.pixels.begin() + 4);
    uploads.push_back(u);
    return HeadlessRenderer::CreateTextureFromImage(key, img);
  }
  const Upload* Find(const std::string& key) const {
    for (const auto& u : uploads)
      if (u.key == key) return &u;
    return nullptr;
  }
  std::vector<Upload> uploads;
};

class PixelBackend : public platform::HeadlessBackend {
 public:
  platform::Renderer& GetRenderer() override { return pixels; }
  PixelRenderer pixels;
};

// The test kitchen with a half-transparent knife; the cup is drawn as a silhouette by one node.
content_test::BundleWriter Kitchen() {
  auto w = content_test::KitchenBundle();
  w.blobs[1] = content_test::MakePng(12, 4, 200, 80, 40, 100);
  w.blobs[2] = content_test::MakePng(8, 8, 30, 160, 60, 0);
  return w;
}

// Steps until `done()` holds, yielding to the workers; false after ten seconds.
template <class Step, class Done>
bool StepUntil(Step step, Done done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    step();
    std::this_thread::yield();
  }
  return true;
}

std::shared_ptr<const SceneBundle> Read(const content_test::BundleWriter& w) {
  auto r = ReadSceneBundle(w.Write());
  EXPECT_TRUE(r.bundle) << r.error;
  return r.bundle;
}

}  // namespace

// Threads or none, the same textures arrive: decoded in the renderer's byte order, with alpha
// planes only where silhouettes may be drawn. Without threads, a zero budget uploads one
// picture per frame: the work is spread, never done in one go.
TEST(ScenePictures, WithAndWithoutThreadsTheSameTexturesArrive) {
  const auto bundle = Read(Kitchen());
  ASSERT_TRUE(bundle);
  for (int threads : {0, 1, 3}) {
    for (bool silhouetteLevel : {false, true}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + (silhouetteLevel ? ", silhouette level" : ""));
      PixelRenderer r;
      std::unique_ptr<platform::WorkerPool> pool;
      if (threads > 0) pool = std::make_unique<platform::WorkerPool>(threads);
      ScenePicturesOptions o;
      o.pool = pool.get();
      o.frameBudgetSeconds = 0;
      std::vector<TextureId> ids;
      int steps = 0;
      {
        ScenePictures pics(bundle, "k#", r, ScenePictures::AlphaNeeds(*bundle, silhouetteLevel), o);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pics.Step()) {
          ++steps;
          ASSERT_LT(std::chrono::steady_clock::now(), give_up);
          if (threads > 0) std::this_thread::yield();
        }
        ASSERT_FALSE(pics.Failed()) << pics.Error();
        ids = pics.TakeTextures();
      }
      if (threads == 0) {
        EXPECT_EQ(steps, 2);  // three pictures, one per Step: the last one reports done
      }
      ASSERT_EQ(ids.size(), 3u);
      for (auto id : ids) EXPECT_NE(id, 0u);
      EXPECT_EQ(r.TextureCount(), 3u);  // taken: they outlive the loader
      // Largest first without threads; every picture once in any case.
      ASSERT_EQ(r.uploads.size(), 3u);
      if (threads == 0) {
        EXPECT_EQ(r.uploads[0].key, "k#background");
      }
      const auto* bg = r.Find("k#background");
      const auto* knife = r.Find("k#knife");
      const auto* cup = r.Find("k#cup");
      ASSERT_TRUE(bg && knife && cup);
      EXPECT_EQ(bg->w, 64);
      EXPECT_EQ(bg->h, 48);
      EXPECT_EQ(knife->layout, PixelLayout::BGRA);
      EXPECT_EQ(knife->firstPixel, (std::vector<uint8_t>{40, 80, 200, 100}));
      EXPECT_TRUE(bg->opaque);
      EXPECT_FALSE(knife->opaque);
      EXPECT_FALSE(bg->alpha);  // opaque: nothing to keep
      EXPECT_EQ(knife->alpha, silhouetteLevel);
      EXPECT_TRUE(cup->alpha);  // a node draws it as a silhouette
    }
  }
}

// A picture that does not decode fails the whole bundle by name, and whatever was uploaded
// before it is released; nothing crashes, on the workers or on the main thread.
TEST(ScenePictures, ABrokenPictureFailsTheBundleAndReleasesTheRest) {
  auto w = Kitchen();
  auto cut = w.blobs[1];
  cut.resize(cut.size() / 2);
  w.blobs[1] = cut;
  const auto bundle = Read(w);
  ASSERT_TRUE(bundle);
  for (int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    PixelRenderer r;
    std::unique_ptr<platform::WorkerPool> pool;
    if (threads > 0) pool = std::make_unique<platform::WorkerPool>(threads);
    ScenePicturesOptions o;
    o.pool = pool.get();
    {
      ScenePictures pics(bundle, "k#", r, {}, o);
      ASSERT_TRUE(StepUntil([] {}, [&] { return pics.Step(); }));
      EXPECT_TRUE(pics.Failed());
      EXPECT_NE(pics.Error().find("sprite \"knife\": picture does not decode"), std::string::npos) << pics.Error();
    }
    EXPECT_EQ(r.TextureCount(), 0u);
  }
}

// The workers hold back once the decoded pictures waiting for upload reach the bound, so the
// buffers are recycled instead of one fresh allocation per picture; a loader dropped while the
// workers wait neither hangs nor leaves a texture behind.
TEST(ScenePictures, BoundedBuffersAreRecycledAndADroppedLoadEndsCleanly) {
  content_test::BundleWriter w;
  nlohmann::json sprites = nlohmann::json::array(), nodes = nlohmann::json::array();
  nodes.push_back({{"name", "root"}, {"parent", -1}});
  for (int i = 0; i < 24; ++i) {
    w.blobs.push_back(content_test::MakePng(32, 32, static_cast<uint8_t>(i), 0, 0));
    sprites.push_back({{"name", "p" + std::to_string(i)}, {"blob", i}, {"width", 32}, {"height", 32}});
    nodes.push_back({{"name", "n" + std::to_string(i)}, {"parent", 0}, {"sprite", i}});
  }
  w.header = {{"name", "many"}, {"sceneWidth", 64}, {"sceneHeight", 64}, {"sprites", sprites}, {"nodes", nodes}};
  const auto bundle = Read(w);
  ASSERT_TRUE(bundle);
  platform::WorkerPool pool(3);
  ScenePicturesOptions o;
  o.pool = &pool;
  o.maxPendingBytes = 2 * 32 * 32 * 4;
  {
    PixelRenderer r;
    ScenePictures pics(bundle, "m#", r, {}, o);
    ASSERT_TRUE(StepUntil([] {}, [&] { return pics.Step(); }));
    ASSERT_FALSE(pics.Failed()) << pics.Error();
    EXPECT_EQ(pics.Uploaded(), 24u);
    EXPECT_LE(pics.BuffersMade(), 3u);  // the bound plus the one a worker may start beside it
    pics.TakeTextures();
  }
  PixelRenderer r;
  {
    ScenePictures pics(bundle, "m#", r, {}, o);
    pics.Step();
  }  // dropped with workers waiting for room
  EXPECT_EQ(r.TextureCount(), 0u);
}

// The level's loader: a preload is taken by the load of the same bundle, decoded on the
// worker threads or, with none, on the main thread over several frames; a bundle that does not
// load answers null; forgetting a preload releases its textures.
class ScenePreloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StaticState::ResetAll();
    FileUtils::SetContentServer("");
    FileUtils::SetRoots(pkg.str(), save.str());
    auto b = std::make_unique<PixelBackend>();
    backend = b.get();
    app = std::make_unique<platform::App>(std::move(b));
    content_test::WriteFile(pkg / "bundles/crimescenes/kitchen", Kitchen().Write());
    auto broken = Kitchen();
    broken.blobs[0].resize(broken.blobs[0].size() / 2);
    content_test::WriteFile(pkg / "bundles/crimescenes/broken", broken.Write());
    loader = app->world().CreateObject("level")->AddComponent<ScenePreloader>();
    app->Step();
  }
  void TearDown() override {
    app.reset();
    platform::StaticState::ResetAll();
  }
  content_test::TempDir pkg, save;
  PixelBackend* backend = nullptr;
  std::unique_ptr<platform::App> app;
  ScenePreloader* loader = nullptr;
};

TEST_F(ScenePreloaderTest, APreloadIsTakenByTheLoadOfTheSameBundle) {
  for (int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    loader->SetThreads(threads);
    loader->frameBudgetSeconds = 0;
    backend->pixels.uploads.clear();
    loader->Preload("crimescenes/kitchen", "kitchen", false);
    EXPECT_EQ(loader->PreloadedPath(), "crimescenes/kitchen");
    int frames = 0;
    StepUntil([&] { app->Step(), ++frames; }, [&] { return loader->PreloadReady(); });
    ASSERT_TRUE(loader->PreloadReady());
    if (threads == 0) {
      EXPECT_GE(frames, 2);  // one picture per frame
    }
    const size_t uploads = backend->pixels.uploads.size();
    EXPECT_EQ(uploads, 3u);
    std::shared_ptr<SceneTemplate> tpl;
    int calls = 0;
    loader->Load("crimescenes/kitchen", "kitchen", false, [&](std::shared_ptr<SceneTemplate> t) {
      ++calls;
      tpl = std::move(t);
    });
    EXPECT_EQ(calls, 1);  // ready: answered at once, nothing decoded again
    ASSERT_TRUE(tpl);
    EXPECT_EQ(backend->pixels.uploads.size(), uploads);
    EXPECT_EQ(loader->PreloadedPath(), "");
    for (auto id : tpl->textures) EXPECT_NE(id, 0u);
    tpl->ReleaseTextures(app->renderer());
  }
}

TEST_F(ScenePreloaderTest, ALoadWaitsForThePreloadInFlight) {
  loader->SetThreads(2);
  loader->Preload("crimescenes/kitchen", "kitchen", true);
  std::shared_ptr<SceneTemplate> tpl;
  int calls = 0;
  loader->Load("crimescenes/kitchen", "kitchen", true, [&](std::shared_ptr<SceneTemplate> t) {
    ++calls;
    tpl = std::move(t);
  });
  StepUntil([&] { app->Step(); }, [&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(tpl);
  // The silhouette level kept the knife's alpha plane.
  const auto* knife = backend->pixels.Find("crimescenes/kitchen#knife");
  ASSERT_TRUE(knife);
  EXPECT_TRUE(knife->alpha);
  tpl->ReleaseTextures(app->renderer());
}

TEST_F(ScenePreloaderTest, ABrokenOrMissingBundleAnswersNullAndForgettingReleases) {
  loader->SetThreads(2);
  platform::Log::StartCapture();
  for (const char* path : {"crimescenes/broken", "crimescenes/nowhere"}) {
    SCOPED_TRACE(path);
    int calls = 0;
    std::shared_ptr<SceneTemplate> tpl;
    loader->Load(path, "kitchen", false, [&](std::shared_ptr<SceneTemplate> t) {
      ++calls;
      tpl = std::move(t);
    });
    StepUntil([&] { app->Step(); }, [&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tpl);
  }
  EXPECT_TRUE(platform::Log::CapturedContains("picture does not decode"));
  platform::Log::StopCapture();
  EXPECT_EQ(backend->pixels.TextureCount(), 0u);

  // A preload that nobody takes is released when another level's bundle is asked for, and
  // when the level's object goes away mid-load nothing hangs.
  loader->Preload("crimescenes/kitchen", "kitchen", false);
  StepUntil([&] { app->Step(); }, [&] { return loader->PreloadReady(); });
  EXPECT_EQ(backend->pixels.TextureCount(), 3u);
  loader->Forget();
  EXPECT_EQ(backend->pixels.TextureCount(), 0u);
  loader->Preload("crimescenes/kitchen", "kitchen", false);
  app->world().Destroy(loader->gameObject());
  app->Step();
  EXPECT_EQ(backend->pixels.TextureCount(), 0u);
}

namespace {

// A picture whose every pixel differs from its neighbours (and, with `holes`, whose alpha
// varies), so that a row put in the wrong place or a strip lost shows.
std::vector<uint8_t> VariedPng(int w, int h, bool holes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  uint32_t noise = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 5);
      noise = noise * 1664525u + 1013904223u;  // so that the picture does not compress away
      p[2] = static_cast<uint8_t>(noise >> 24);
      p[3] = holes ? static_cast<uint8_t>(255 - (x + y) % 200) : 255;
    }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// Fills textures in strips and remembers each strip with the Step that sent it.
class StripRenderer : public PixelRenderer {
 public:
  struct Strip {
    int step = 0, y = 0, rows = 0;
  };
  struct Filled {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    bool finished = false, opaque = false, alpha = false;
  };
  TextureId BeginTexture(const std::string& key, int w, int h) override {
    std::vector<uint8_t> blank(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const TextureId id = HeadlessRenderer::CreateTexture(key, w, h, blank);
    filled[id] = Filled{w, h, std::move(blank)};
    return id;
  }
  bool UpdateTextureRows(TextureId id, int y, int rows, const uint8_t* pixels) override {
    auto it = filled.find(id);
    if (it == filled.end() || y < 0 || y + rows > it->second.h || refuseAt == static_cast<int>(strips.size()))
      return false;
    strips.push_back({step, y, rows});
    const size_t row = static_cast<size_t>(it->second.w) * 4;
    std::copy(pixels, pixels + row * static_cast<size_t>(rows), it->second.pixels.begin() + static_cast<long>(row * static_cast<size_t>(y)));
    return true;
  }
  void FinishTexture(TextureId id, DecodedImage& img) override {
    auto& f = filled[id];
    f.finished = true;
    f.opaque = img.opaque;
    f.alpha = !img.alpha.empty();
  }
  int step = 0;
  int refuseAt = -1;  // the strip the renderer refuses (-1: none)
  std::map<TextureId, Filled> filled;
  std::vector<Strip> strips;
};

}  // namespace

// A picture larger than a band goes to the renderer a strip at a time: with a zero budget each
// Step sends at most one strip, with threads and without (where the rows are decoded a band
// at a time too), and the strips put together are the picture the whole decode gives.
TEST(ScenePictures, ALargePictureIsSpreadOverFramesInStrips) {
  auto w = Kitchen();
  w.blobs[0] = VariedPng(64, 48, true);
  const auto bundle = Read(w);
  ASSERT_TRUE(bundle);
  DecodedImage whole;
  std::string error;
  ASSERT_TRUE(platform::DecodePng(w.blobs[0], PixelLayout::BGRA, true, whole, error)) << error;
  for (int threads : {0, 2}) {
    for (bool silhouetteLevel : {false, true}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + (silhouetteLevel ? ", silhouette level" : ""));
      StripRenderer r;
      std::unique_ptr<platform::WorkerPool> pool;
      if (threads > 0) pool = std::make_unique<platform::WorkerPool>(threads);
      ScenePicturesOptions o;
      o.pool = pool.get();
      o.frameBudgetSeconds = 0;
      o.bandBytes = 64 * 4 * 5;  // five rows of the background; the items fit in one band
      std::vector<TextureId> ids;
      {
        ScenePictures pics(bundle, "k#", r, ScenePictures::AlphaNeeds(*bundle, silhouetteLevel), o);
        ASSERT_TRUE(StepUntil([&] { ++r.step; }, [&] { return pics.Step(); }));
        ASSERT_FALSE(pics.Failed()) << pics.Error();
        ids = pics.TakeTextures();
      }
      ASSERT_EQ(r.filled.size(), 1u);  // only the background is larger than a band
      const auto& bg = r.filled.begin()->second;
      EXPECT_EQ(ids[0], r.filled.begin()->first);
      ASSERT_EQ(r.strips.size(), 10u);  // 48 rows in strips of five
      int nextRow = 0;
      for (size_t i = 0; i < r.strips.size(); ++i) {
        SCOPED_TRACE("strip " + std::to_string(i));
        EXPECT_EQ(r.strips[i].y, nextRow);
        EXPECT_LE(r.strips[i].rows, 5);
        if (i > 0) {
          EXPECT_GT(r.strips[i].step, r.strips[i - 1].step);  // one strip per Step at most
        }
        nextRow += r.strips[i].rows;
      }
      EXPECT_EQ(nextRow, 48);
      EXPECT_TRUE(bg.finished);
      EXPECT_TRUE(bg.pixels == whole.pixels);
      EXPECT_FALSE(bg.opaque);
      EXPECT_EQ(bg.alpha, silhouetteLevel);
      EXPECT_EQ(r.uploads.size(), 2u);  // the knife and the cup, whole
    }
  }
}

// A large picture that breaks off halfway, or a strip the renderer refuses, fails the bundle
// by name and leaves no texture behind: nothing half-filled is kept.
TEST(ScenePictures, ALargePictureThatFailsHalfwayLeavesNoTexture) {
  auto w = Kitchen();
  // Large enough that its compressed rows span more than one of libpng's reads.
  auto big = VariedPng(256, 192, false);
  w.header["sprites"][0]["width"] = 256;
  w.header["sprites"][0]["height"] = 192;
  for (bool truncated : {true, false}) {
    auto pic = big;
    if (truncated) pic.resize(pic.size() * 2 / 3);
    w.blobs[0] = pic;
    const auto bundle = Read(w);
    ASSERT_TRUE(bundle);
    for (int threads : {0, 2}) {
      if (truncated && threads > 0) continue;  // the workers decode it whole: the broken-picture case above
      SCOPED_TRACE(std::string(truncated ? "truncated" : "refused strip") + ", threads " + std::to_string(threads));
      StripRenderer r;
      r.refuseAt = truncated ? -1 : 3;
      std::unique_ptr<platform::WorkerPool> pool;
      if (threads > 0) pool = std::make_unique<platform::WorkerPool>(threads);
      ScenePicturesOptions o;
      o.pool = pool.get();
      o.frameBudgetSeconds = 0;
      o.bandBytes = 256 * 4 * 5;
      {
        ScenePictures pics(bundle, "k#", r, {}, o);
        ASSERT_TRUE(StepUntil([] {}, [&] { return pics.Step(); }));
        EXPECT_TRUE(pics.Failed());
        EXPECT_NE(pics.Error().find("sprite \"background\": picture does not decode"), std::string::npos) << pics.Error();
        if (truncated) {
          EXPECT_GE(r.strips.size(), 1u) << pics.Error();  // it failed on the way, not at once
        }
      }
      EXPECT_EQ(r.TextureCount(), 0u);
    }
  }
}

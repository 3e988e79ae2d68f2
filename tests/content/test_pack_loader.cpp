/*
 * Writes good, mixed and broken pack lists into a temporary data directory and checks what
 * PackLoader makes of each. LoadPack gets only a number: the directory comes from the Services
 * object built in SetUp, and the textures go into the TestApp's renderer, so both must exist
 * before a pack is loaded. Packs loaded from the same list share their textures, which stay in the
 * renderer until no pack holds them and UnloadUnusedPacks is called.
 */
#include <gtest/gtest.h>

#include "content/BundleWriter.h"
#include "content/ContentTestSupport.h"
#include "content/PackLoader.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

using namespace korvix;

namespace {
struct PackTest : ::testing::Test {
  // Members are destroyed in reverse order, so the services and the app are gone before the
  // directory is.
  content_test::TempDir data;
  testing_support::TestApp t;
  std::unique_ptr<platform::Services> services;
  void SetUp() override {
    platform::StaticState::ResetAll();
    content_test::WriteFile(data / "packs/3/a.png", content_test::MakePng(10, 20));
    content_test::WriteFile(data / "packs/3/b.png", content_test::MakePng(30, 40));
    std::string pack3 = R"({"PackSprites": ["packs/3/a.png", "packs/3/missing.png", "packs/3/b.png"], "pixelsPerUnit": 10})";
    content_test::WriteFile(data / "packCollection3.json", std::vector<uint8_t>(pack3.begin(), pack3.end()));
    std::string broken = R"({"PackSprites": 7})";
    content_test::WriteFile(data / "packCollection4.json", std::vector<uint8_t>(broken.begin(), broken.end()));
    // Bad entries among good ones, and a scale that is no number.
    std::string mixed = R"({"PackSprites": [5, "packs/3/a.png", "../packs/3/b.png", null], "pixelsPerUnit": "10"})";
    content_test::WriteFile(data / "packCollection5.json", std::vector<uint8_t>(mixed.begin(), mixed.end()));
    // Pack 6 ends before its brackets close, 7 has no PackSprites and 8 is an array where an
    // object is expected.
    for (auto [id, text] : {std::pair{6, std::string("{\"PackSprites\": [\"packs/3/a.png\"")}, {7, std::string("{}")},
                            {8, std::string("[\"packs/3/a.png\"]")}})
      content_test::WriteFile(data / ("packCollection" + std::to_string(id) + ".json"),
                              std::vector<uint8_t>(text.begin(), text.end()));
    platform::ServicesConfig cfg;
    cfg.dataDir = data.str();
    services = std::make_unique<platform::Services>(cfg, std::make_unique<platform::ManualClock>());
  }
  void TearDown() override { platform::StaticState::ResetAll(); }
};
}  // namespace

TEST_F(PackTest, LoadsANumberedPack) {
  auto pack = PackLoader::LoadPack(3);
  ASSERT_TRUE(pack);
  ASSERT_EQ(pack->SpritesCount(), 2);  // the missing picture is left out
  // 10 by 20 pixels at 10 pixels per unit make 1 by 2 units.
  EXPECT_EQ(pack->GetSpriteByNum(0)->Size(), (platform::Vec2{1, 2}));
  // Sprites are numbered as loaded, with no gap for the missing picture, so b.png has number 1.
  EXPECT_EQ(pack->GetSpriteByNum(1)->textureWidth, 30);
  // A number outside the pack, on either side, gives an empty sprite.
  EXPECT_FALSE(pack->GetSpriteByNum(2));
  EXPECT_FALSE(pack->GetSpriteByNum(-1));
  EXPECT_FALSE(PackLoader::LoadPack(4));   // does not read
  EXPECT_FALSE(PackLoader::LoadPack(99));  // does not exist
}

TEST_F(PackTest, BadEntriesAreSkippedByPlaceAndABrokenListGivesNoPack) {
  platform::Log::StartCapture();
  auto pack = PackLoader::LoadPack(5);
  ASSERT_TRUE(pack);
  ASSERT_EQ(pack->SpritesCount(), 1);
  EXPECT_EQ(pack->GetSpriteByNum(0)->Size(), (platform::Vec2{0.1f, 0.2f})) << "the default 100 pixels per unit";
  // The numbers are places in the JSON list, not sprite numbers: the only sprite that loads stands
  // at place 1 but becomes sprite 0.
  for (const char* line : {"packCollection5: PackSprites[0]: expected string, got integer",
                           "packCollection5: PackSprites[2]: picture ../packs/3/b.png does not load",
                           "packCollection5: PackSprites[3]: no picture path",
                           "packCollection5: pixelsPerUnit: expected number, got string"})
    EXPECT_TRUE(platform::Log::CapturedContains(line)) << line;
  for (int broken : {4, 6, 7, 8}) {
    // Starting the capture again drops earlier lines, so each pack is judged by its own.
    platform::Log::StartCapture();
    EXPECT_FALSE(PackLoader::LoadPack(broken)) << broken;
    EXPECT_TRUE(platform::Log::CapturedContains("packCollection" + std::to_string(broken) + ": ")) << broken;
  }
  platform::Log::StopCapture();
}

TEST_F(PackTest, PacksNoLongerHeldAreReleased) {
  auto& renderer = t.backend->renderer();
  // The renderer may hold textures of its own, so counts are compared with this one.
  size_t before = renderer.TextureCount();
  auto pack = PackLoader::LoadPack(3);
  ASSERT_TRUE(pack);
  EXPECT_EQ(renderer.TextureCount(), before + 2);
  auto again = PackLoader::LoadPack(3);  // still held: nothing released
  // Loading a held pack again adds no textures: two pack objects, still two pictures.
  EXPECT_EQ(renderer.TextureCount(), before + 2);
  pack.reset();
  EXPECT_EQ(PackLoader::UnloadUnusedPacks(renderer), 0);  // `again` shares the textures
  again.reset();
  // The result counts textures, not packs: the two pictures of pack 3.
  EXPECT_EQ(PackLoader::UnloadUnusedPacks(renderer), 2);
  EXPECT_EQ(renderer.TextureCount(), before);
}

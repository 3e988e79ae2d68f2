/*
 * Checks how ReadSceneBundle turns the bytes of a scene bundle into a SceneBundle, or into an
 * error text. The tests start from the same small kitchen bundle: one reads it back field by
 * field, one damages it in known ways and looks for the matching error, one leaves out or adds
 * keys, and one damages bytes at random. Damage is done either in the writer's JSON header, which
 * is then written out again, or directly in the finished bytes. In the random test, bundles that
 * still read go on through BuildSceneTemplate and are instantiated in a test world.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "TestApp.h"
#include "content/BundleWriter.h"
#include "content/SceneBundle.h"
#include "content/SceneTemplate.h"
#include "platform/Log.h"

using namespace korvix;
using nlohmann::json;
using content_test::BundleWriter;
using content_test::KitchenBundle;

namespace {
// Overwrites four bytes in place, lowest byte first: 4000 (0xFA0) becomes A0 0F 00 00. The vector
// is not grown and operator[] does not check, so bytes at to at + 3 must already exist.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

TEST(SceneBundle, ReadsAGoodBundle) {
  auto r = ReadSceneBundle(KitchenBundle().Write());
  // Asserted rather than expected, because the next line dereferences the bundle.
  ASSERT_TRUE(r.bundle) << r.error;
  const SceneBundle& b = *r.bundle;
  EXPECT_EQ(b.name, "kitchen");
  EXPECT_EQ(b.sceneWidth, 1024);
  EXPECT_EQ(b.pixelsPerUnit, 2);
  ASSERT_EQ(b.sprites.size(), 3u);
  EXPECT_EQ(b.sprites[1].name, "knife");
  EXPECT_EQ(b.sprites[1].width, 12);
  // Comparing with a freshly made 12x4 picture shows that the sprite's blob index leads to the
  // right slice of the file.
  EXPECT_EQ(b.Blob(b.sprites[1].blob).size(), content_test::MakePng(12, 4).size());
  ASSERT_EQ(b.nodes.size(), 6u);
  const BundleNode& knife = b.nodes[2];
  EXPECT_EQ(knife.name, "knife_item01_diff1_layout_1");
  // Parents are indices into the node list, so this names nodes[1].
  EXPECT_EQ(knife.parent, 1);
  EXPECT_EQ(knife.pos, (platform::Vec3{300, 200, 0}));
  EXPECT_EQ(knife.rot, 15);
  EXPECT_EQ(knife.sprite, 1);
  EXPECT_EQ(knife.sortOrder, 40);
  EXPECT_EQ(knife.polygon.size(), 4u);
  ASSERT_EQ(knife.components.size(), 1u);
  EXPECT_EQ(knife.components[0].type, "HOGameHiddenItem");
  EXPECT_EQ(knife.components[0].fields["itemName"], "knife");
  EXPECT_EQ(b.nodes[3].pos, (platform::Vec3{600, 500, 0}));  // two-value positions have z 0
  EXPECT_FALSE(b.nodes[4].active);
  EXPECT_EQ(b.nodes[4].material, "silhouette");
  // -1 stands for no sprite, since 0 is a valid index.
  EXPECT_EQ(b.nodes[0].sprite, -1);
  EXPECT_EQ(b.pairs, (std::vector<std::pair<int, int>>{{1, 1}}));
}

// Every way a bundle can lie is a clear refusal naming the problem.
TEST(SceneBundle, RejectsBundlesThatLie) {
  using Mutate = std::function<void(BundleWriter&, std::vector<uint8_t>&)>;
  // Wraps an edit of the JSON header as a Mutate. Writing the bundle again afterwards lets the
  // refusal come from the edited value and not from lengths that no longer fit. The inner lambda
  // copies f because it outlives this call.
  auto header = [](std::function<void(json&)> f) -> Mutate {
    return [f](BundleWriter& w, std::vector<uint8_t>& bytes) {
      f(w.header);
      bytes = w.Write();
    };
  };
  // A 20-byte fixed part, then 16 bytes for each of the three blobs, so the JSON begins at byte
  // 68. The fixed part holds the version at 8, the header length at 12 and the blob count at 16;
  // the first blob's offset is at 20 and its length at 28. It must stay a compile-time constant,
  // as the lambdas below read it without capturing it.
  const size_t headerStart = 20 + 16 * 3;
  // A mutation gets both the writer and its finished bytes; only what it leaves in the bytes is
  // read. The error is a fragment that must occur somewhere in the message.
  struct Case {
    const char* name;
    Mutate mutate;
    const char* error;
  } cases[] = {
      {"empty file", [](BundleWriter&, std::vector<uint8_t>& b) { b.clear(); }, "too short"},
      {"truncated fixed header", [](BundleWriter&, std::vector<uint8_t>& b) { b.resize(19); }, "too short"},
      {"truncated in the blob table", [](BundleWriter&, std::vector<uint8_t>& b) { b.resize(40); }, "blob table"},
      {"truncated in the header", [](BundleWriter&, std::vector<uint8_t>& b) { b.resize(headerStart + 10); }, "header length"},
      {"truncated in the blobs", [](BundleWriter&, std::vector<uint8_t>& b) { b.resize(b.size() - 5); }, "past the end"},
      {"wrong magic", [](BundleWriter&, std::vector<uint8_t>& b) { b[0] = 'X'; }, "wrong magic"},
      {"future version", [](BundleWriter&, std::vector<uint8_t>& b) { Put32(b, 8, 2); }, "version 2"},
      {"header length beyond the file", [](BundleWriter&, std::vector<uint8_t>& b) { Put32(b, 12, 0x7fffffff); }, "header length"},
      {"zero header", [](BundleWriter&, std::vector<uint8_t>& b) { Put32(b, 12, 0); }, "empty header"},
      {"huge blob count", [](BundleWriter&, std::vector<uint8_t>& b) { Put32(b, 16, 0xffffffff); }, "blob count"},
      {"blob count beyond the file", [](BundleWriter&, std::vector<uint8_t>& b) { Put32(b, 16, 4000); }, "blob table"},
      {"blob overlapping the header", [](BundleWriter&, std::vector<uint8_t>& b) { Put64(b, 20, headerStart + 2); }, "overlaps the header"},
      {"blob inside the table", [](BundleWriter&, std::vector<uint8_t>& b) { Put64(b, 20, 0); }, "overlaps the header"},
      {"blob past the end", [](BundleWriter&, std::vector<uint8_t>& b) { Put64(b, 28, b.size()); }, "past the end"},
      {"blob length wrapping around", [](BundleWriter&, std::vector<uint8_t>& b) { Put64(b, 28, ~0ull - 10); }, "past the end"},
      {"blob that is no picture", [](BundleWriter& w, std::vector<uint8_t>& b) {
         // Replaced through the writer, so the bundle's layout stays sound and only the content of
         // the blob is wrong.
         w.blobs[2] = std::vector<uint8_t>(64, 7);
         b = w.Write();
       }, "not a PNG"},
      {"header not JSON", [](BundleWriter&, std::vector<uint8_t>& b) { b[headerStart] = '#'; }, "not valid JSON"},
      {"header nested to exhaust the parser", [](BundleWriter& w, std::vector<uint8_t>& b) {
         // Written as text: building such a document in memory would exhaust the test's stack.
         std::string text = w.header.dump();
         // Position 1 is just after the opening brace, so the text remains well-formed JSON and
         // its depth is the only thing wrong with it.
         text.insert(1, "\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + ",");
         w.rawHeader = text;
         b = w.Write();
       }, "nested too deeply"},
      {"no nodes", header([](json& h) { h["nodes"] = json::array(); }), "nodes"},
      {"no name", header([](json& h) { h.erase("name"); }), "header.name: missing"},
      {"negative scene size", header([](json& h) { h["sceneWidth"] = -5; }), "scene size"},
      {"parent forward", header([](json& h) { h["nodes"][2]["parent"] = 4; }), "nodes[2].parent"},
      {"parent of itself", header([](json& h) { h["nodes"][2]["parent"] = 2; }), "nodes[2].parent"},
      {"parent out of range", header([](json& h) { h["nodes"][2]["parent"] = -7; }), "nodes[2].parent"},
      {"second root", header([](json& h) { h["nodes"][3]["parent"] = -1; }), "nodes[3].parent"},
      {"root with a parent", header([](json& h) { h["nodes"][0]["parent"] = 0; }), "nodes[0].parent"},
      {"parent not a number", header([](json& h) { h["nodes"][2]["parent"] = "1"; }), "nodes[2].parent: expected an integer"},
      {"sprite index out of range", header([](json& h) { h["nodes"][2]["sprite"] = 3; }), "nodes[2].sprite"},
      {"sprite index below -1", header([](json& h) { h["nodes"][2]["sprite"] = -2; }), "nodes[2].sprite"},
      {"sprite blob out of range", header([](json& h) { h["sprites"][1]["blob"] = 9; }), "sprites[1].blob"},
      {"sprite size that lies", header([](json& h) { h["sprites"][1]["width"] = 13; }), "picture is 12x4"},
      {"sprite twice", header([](json& h) { h["sprites"][2]["name"] = "knife"; }), "used twice"},
      {"polygon with two points", header([](json& h) { h["nodes"][2]["polygon"] = {{0, 0}, {1, 1}}; }), "2 points"},
      {"polygon with 65 points", header([](json& h) {
         json pts = json::array();
         // The points differ from one another, which leaves their number as the reason for
         // refusal.
         for (int i = 0; i < 65; ++i) pts.push_back({i, i % 3});
         h["nodes"][2]["polygon"] = pts;
       }), "65 points"},
      {"polygon point with one value", header([](json& h) { h["nodes"][2]["polygon"][1] = {1}; }), "polygon[1]"},
      {"infinite position", [](BundleWriter& w, std::vector<uint8_t>& b) {
         std::string text = w.header.dump();
         auto at = text.find("[300,200,0]");
         // A failed assertion leaves only this lambda. The bytes are then still the good bundle,
         // so the loop's own checks fail as well.
         ASSERT_NE(at, std::string::npos);
         // 1e999 is beyond the range of a double, and the JSON library reports that as a parse
         // error. It has to be put in as text because a json value holding infinity is dumped as
         // null.
         text.replace(at, 11, "[1e999,200,0]");
         w.rawHeader = text;
         b = w.Write();
       }, "not valid JSON"},
      {"NaN written as null", header([](json& h) { h["nodes"][2]["rot"] = std::nan(""); }), "nodes[2].rot: expected a number"},
      {"position far out", header([](json& h) { h["nodes"][2]["pos"][1] = 1e12; }), "nodes[2].pos[1]"},
      {"colour above 1", header([](json& h) { h["nodes"][2]["color"][3] = 2; }), "nodes[2].color"},
      {"colour below 0", header([](json& h) { h["nodes"][2]["color"][0] = -0.5; }), "nodes[2].color"},
      {"fractional sort order", header([](json& h) { h["nodes"][2]["sortOrder"] = 1.5; }), "sortOrder: expected an integer"},
      {"unknown material", header([](json& h) { h["nodes"][2]["material"] = "glow"; }), "unknown material"},
      {"component without type", header([](json& h) { h["nodes"][2]["components"][0].erase("type"); }), "type: missing"},
      {"huge node count", header([](json& h) {
         json nodes = json::array();
         nodes.push_back({{"name", "r"}, {"parent", -1}});
         // With the root this makes 20002 nodes, each with a valid parent, so nothing but the
         // count is at fault.
         for (int i = 0; i < 20001; ++i) nodes.push_back({{"name", "n"}, {"parent", 0}});
         h["nodes"] = nodes;
       }), "too many"},
      {"contents pair that is not a pair", header([](json& h) { h["contents"]["pairs"] = {{1, 2, 3}}; }), "contents.pairs[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new writer for each case keeps one mutation from leaking into the next.
    BundleWriter w = KitchenBundle();
    auto bytes = w.Write();
    c.mutate(w, bytes);
    auto r = ReadSceneBundle(bytes);
    EXPECT_FALSE(r.bundle);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << "error was: " << r.error;
  }
}

TEST(SceneBundle, UnknownKeysAndOptionalFieldsAreFine) {
  BundleWriter w = KitchenBundle();
  w.header["futureField"] = {{"x", 1}};
  w.header["nodes"][1]["futureNodeField"] = true;
  w.header.erase("contents");
  w.header.erase("pixelsPerUnit");
  auto r = ReadSceneBundle(w.Write());
  ASSERT_TRUE(r.bundle) << r.error;
  // The kitchen bundle says 2, so a 1 here can only be the default for a missing key.
  EXPECT_EQ(r.bundle->pixelsPerUnit, 1);
  EXPECT_TRUE(r.bundle->pairs.empty());
}

// Mutated bytes of a good bundle: the reader and the builder refuse or accept, never crash.
TEST(SceneBundle, FuzzedBundlesNeverCrash) {
  const auto good = KitchenBundle().Write();
  testing_support::TestApp t;
  SceneComponentRegistry registry;
  // Resolves node references out of the component's fields, so damaged references are followed too
  // and not just parsed. A failed lookup makes the handler return false.
  registry.Register("HOGameSceneManager", [](SceneComponentContext& ctx) {
    std::vector<platform::GameObject*> items;
    platform::GameObject* bg = nullptr;
    return ctx.NodeRefs("hiddenItems", &items) && ctx.NodeRef("backgroundItem", &bg);
  });
  // The fixed seed gives the same mutations on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  int accepted = 0;
  platform::Log::StartCapture();
  for (int iter = 0; iter < 3000; ++iter) {
    auto bytes = good;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // The modulo needs a non-empty vector. That holds after earlier edits, because truncating
      // keeps at + 1 bytes, at least one.
      size_t at = rng() % bytes.size();
      switch (rng() % 5) {
        case 0: bytes[at] = static_cast<uint8_t>(rng()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: bytes.resize(at + 1); break;
        case 3: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
        case 4: if (at < 24) Put32(bytes, at & ~3u, static_cast<uint32_t>(rng())); break;
      }
    }
    auto r = ReadSceneBundle(bytes);
    if (!r.bundle) {
      // A refusal must always come with a reason.
      EXPECT_FALSE(r.error.empty());
      continue;
    }
    ++accepted;
    SceneTemplateOptions opt;
    opt.renderer = &t.app->renderer();
    opt.registry = &registry;
    std::string why;
    auto tpl = BuildSceneTemplate(r.bundle, "fuzz", opt, why);
    // A null template is an accepted outcome: a bundle may read well and still not build. The
    // template is dropped at the end of the iteration, while its instance stays in the world.
    if (tpl) t.world().Instantiate(*tpl->root);
  }
  platform::Log::StopCapture();
  // Runs a frame with the instances from all iterations in the world, so damage that shows only
  // when they are updated is met as well.
  t.Frames(1);
  // Were every mutation refused, the builder would never have been reached and the test would pass
  // without trying it.
  EXPECT_GT(accepted, 0);  // some mutations only touch pixels or texts
}

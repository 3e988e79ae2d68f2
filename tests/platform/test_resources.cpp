// Shipped resources: lookup by path without extension, nothing outside the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TempDir.h"

namespace {

using platform::Resources;
using testing_support::TempDir;
using testing_support::WriteFile;

// Two separate temporary folders: data is the root given to each Resources, and outside holds a
// file that no lookup may reach.
class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(data / "plain", "bare");
    WriteFile(data / "loca/lang_ids.json", "{\"ids\":[]}");
    WriteFile(data / "GameConfig.config", "cfg");
    WriteFile(data / "notes.txt", "txt");
    WriteFile(data / "notes.bytes", "bytes");
    // The explicit length is needed because the first byte is zero: built from a plain C string,
    // the content would be empty. LoadBytes must give back all three bytes, 0, 1 and 255.
    WriteFile(data / "pack.bytes", std::string("\x00\x01\xff", 3));
    WriteFile(outside / "secret.txt", "secret");
    std::filesystem::create_directories(data / "folder.json");  // a folder is no resource
  }
  TempDir data;
  TempDir outside;
};

TEST_F(ResourcesTest, FindsTheBarePathThenEachKnownExtension) {
  Resources r(data.path());
  EXPECT_EQ(r.LoadText("plain"), "bare");
  EXPECT_EQ(r.LoadText("loca/lang_ids"), "{\"ids\":[]}");
  EXPECT_EQ(r.LoadText("GameConfig.config"), "cfg");
  EXPECT_EQ(r.LoadText("GameConfig"), "cfg");
  EXPECT_EQ(r.LoadText("notes"), "txt");  // .txt comes before .bytes
  EXPECT_EQ(r.LoadBytes("pack"), (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_EQ(r.Locate("loca/lang_ids"), data / "loca/lang_ids.json");
  // folder.json does exist, so a lookup that only checked for existence would accept it.
  EXPECT_FALSE(r.LoadText("folder").has_value());
  EXPECT_EQ(r.LoadStreamingText("notes.bytes"), "bytes");
  EXPECT_FALSE(r.LoadStreamingText("notes").has_value());  // streaming assets need the exact name
}

TEST_F(ResourcesTest, AMissingResourceIsLoggedOnceAndReadsAsNothing) {
  Resources r(data.path());
  platform::Log::StartCapture();
  EXPECT_FALSE(r.LoadText("nope").has_value());
  EXPECT_FALSE(r.LoadBytes("nope").has_value());
  EXPECT_FALSE(r.LoadText("other").has_value());
  const auto lines = platform::Log::StopCapture();
  // Three failed lookups leave two lines: the text and byte misses of "nope" share one, and
  // "other" adds the second.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("'nope'"), std::string::npos) << lines[0];
}

TEST_F(ResourcesTest, PathsThatLeaveTheDataFolderAreRefused) {
  // The link's own path lies inside data, so only following it to its target shows that it leaves
  // the folder.
  std::filesystem::create_symlink(outside / "secret.txt", data / "link.txt");
  Resources r(data.path());
  // The extension is left off so that the search itself would have to complete the name to
  // secret.txt.
  const std::string up = "../" + std::filesystem::path(outside.path()).filename().string() + "/secret";
  // The length 3 keeps the embedded null in the string; without it the path would be just "a".
  for (const std::string& bad : {up, outside / "secret.txt", std::string("loca/../../x"), std::string(".."),
                                 std::string(""), std::string("loca\\lang_ids"), std::string("a\0b", 3),
                                 std::string("link")}) {
    EXPECT_FALSE(r.LoadText(bad).has_value()) << bad;
    EXPECT_FALSE(r.Locate(bad).has_value()) << bad;
  }
  EXPECT_TRUE(r.LoadText("./loca/lang_ids").has_value());  // harmless steps are fine
}

}  // namespace

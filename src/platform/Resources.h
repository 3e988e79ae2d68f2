#pragma once
// Files shipped with the game, read from the data folder by path without extension
// ("loca/lang_ids" finds data/loca/lang_ids, data/loca/lang_ids.json or .txt ...).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Resources {
 public:
  explicit Resources(std::string dataDir);
  const std::string& DataDir() const { return mDir; }
  // The full path of a resource, trying the bare path and then known extensions.
  std::optional<std::string> Locate(const std::string& path) const;
  // Text resource; nullopt when missing or unreadable (logged).
  std::optional<std::string> LoadText(const std::string& path) const;
  std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path) const;
  // Streaming assets: files under dataDir addressed by their exact relative path.
  std::string StreamingAssetsPath() const { return mDir; }

 private:
  std::string mDir;
};

}  // namespace platform

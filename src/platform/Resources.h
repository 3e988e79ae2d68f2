#pragma once
// Files shipped with the game, read from the data folder by path without extension
// ("loca/lang_ids" finds data/loca/lang_ids, then .json, .txt, .config, .bytes), and streaming
// assets addressed by their exact relative path. Paths are relative to the data folder and
// may never leave it: absolute paths, ".." steps, backslashes and NUL bytes are refused (and
// so is a symbolic link that points outside). A missing or refused resource is logged once
// per path and reads as nullopt.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class Resources {
 public:
  explicit Resources(std::string dataDir);
  const std::string& DataDir() const { return mDir; }
  // The full path of a resource, trying the bare path and then known extensions.
  std::optional<std::string> Locate(const std::string& path) const;
  // Text resource; nullopt when missing or unreadable (logged once per path).
  std::optional<std::string> LoadText(const std::string& path) const;
  std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path) const;
  // Streaming assets: files under dataDir addressed by their exact relative path.
  std::string StreamingAssetsPath() const { return mDir; }
  std::optional<std::string> LoadStreamingText(const std::string& relativePath) const;
  std::optional<std::vector<uint8_t>> LoadStreamingBytes(const std::string& relativePath) const;
  // True when `relativePath` is a path this reader would accept (relative, inside the folder).
  static bool IsSafeRelativePath(const std::string& relativePath);

 private:
  std::optional<std::string> Resolve(const std::string& path, bool tryExtensions) const;
  std::optional<std::string> ReadFile(const std::string& path, bool tryExtensions) const;
  void LogOnce(const std::string& path, const std::string& line) const;

  std::string mDir;
  mutable std::mutex mLoggedMutex;  // loaders may run on a worker thread
  mutable std::set<std::string> mLogged;
};

}  // namespace platform

/*
 * Turns a resource name into a file inside the data folder and reads it whole. Every load goes
 * through ReadFile, which asks Resolve for the full path; Resolve first checks the text of the
 * path, then where the file really lies. The only state that changes is the set of paths already
 * logged, which has its own mutex.
 */
#include "platform/Resources.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Log.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
// Tried in this order, so a file with the exact name wins over one with an extension.
constexpr const char* kExtensions[] = {"", ".json", ".txt", ".config", ".bytes"};

// True when `inner` is `outer` or lies below it (both canonical).
bool IsWithin(const fs::path& outer, const fs::path& inner) {
  // Compared step by step, not as text: "/data2/x" starts with "/data" but is not inside it.
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}
}  // namespace

Resources::Resources(std::string dataDir) : mDir(std::move(dataDir)) {}

bool Resources::IsSafeRelativePath(const std::string& p) {
  if (p.empty() || p.find('\0') != std::string::npos || p.find('\\') != std::string::npos) return false;
  const fs::path path(p);
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  // Only a whole ".." step is refused: "a..b" passes, while "a/../b" fails even though it would
  // stay inside.
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

std::optional<std::string> Resources::Resolve(const std::string& path, bool tryExtensions) const {
  if (!IsSafeRelativePath(path)) {
    LogOnce(path, fmt::format("[Resources] refused the path '{}': it must stay inside the data folder", path));
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(mDir), ec);
  for (const char* ext : kExtensions) {
    // The empty extension comes first, so an exact lookup stops after the bare path.
    if (!tryExtensions && *ext) break;
    const fs::path candidate = fs::path(mDir) / (path + ext);
    if (!fs::is_regular_file(candidate, ec)) continue;
    // A symbolic link inside the folder may still point outside it.
    const fs::path real = fs::canonical(candidate, ec);
    if (ec || !IsWithin(root, real)) {
      LogOnce(path, fmt::format("[Resources] refused '{}': it leads outside the data folder", path));
      // Ends the search: later extensions are not tried once a match leads outside.
      return std::nullopt;
    }
    return candidate.string();
  }
  return std::nullopt;
}

std::optional<std::string> Resources::Locate(const std::string& path) const { return Resolve(path, true); }

std::optional<std::string> Resources::ReadFile(const std::string& path, bool tryExtensions) const {
  auto full = Resolve(path, tryExtensions);
  if (!full) {
    // A path refused for its form was already logged by Resolve.
    if (IsSafeRelativePath(path)) LogOnce(path, fmt::format("[Resources] not found: '{}' in {}", path, mDir));
    return std::nullopt;
  }
  std::ifstream in(*full, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading through the buffer iterators leaves the stream's flags alone, so this catches a file
  // that did not open. An empty file gives an empty string, not nullopt.
  if (!in && !in.eof()) {
    LogOnce(path, fmt::format("[Resources] cannot read '{}'", *full));
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const { return ReadFile(path, true); }

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& path) const {
  auto text = ReadFile(path, true);
  if (!text) return std::nullopt;
  return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<std::string> Resources::LoadStreamingText(const std::string& relativePath) const {
  return ReadFile(relativePath, false);
}

std::optional<std::vector<uint8_t>> Resources::LoadStreamingBytes(const std::string& relativePath) const {
  auto text = ReadFile(relativePath, false);
  if (!text) return std::nullopt;
  return std::vector<uint8_t>(text->begin(), text->end());
}

void Resources::LogOnce(const std::string& path, const std::string& line) const {
  {
    // Held only for the set, so that logging does not block other loaders.
    std::lock_guard<std::mutex> lock(mLoggedMutex);
    if (!mLogged.insert(path).second) return;
  }
  Log::Warn(line);
}

}  // namespace platform

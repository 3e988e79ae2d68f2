/*
 * Builds the text of every content location from three bases: the package folder, the persistent
 * folder and the content server. All three sit in one shared State; the folders come from
 * platform::Services until SetRoots is called, and the server comes from the environment on first
 * use unless one was set. Longer locations are layered on shorter ones, so an empty server or
 * persistent folder passes up as "" through the locations built on it. Checks on an origin or a
 * relative name work on the text alone.
 */
#include "content/FileUtils.h"

#include <cstdlib>
#include <vector>

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/WebStorage.h"

namespace korvix {

namespace {

struct State {
  bool serverChosen = false;  // set explicitly or read from the environment
  std::string server;         // "" = none
  bool rootsOverridden = false;
  std::string packageDir, persistentDir;
};

// Built on the first call, so code that runs during static initialisation still finds it
// constructed.
State& S() {
  static State s;
  return s;
}

constexpr const char* kFileScheme = "file://";

}  // namespace

std::optional<std::string> FileUtils::NormalizeContentServer(const std::string& originIn) {
  std::string origin = originIn;
  // The cast keeps bytes above 127 from counting as negative, and so as control characters, where
  // char is signed. A '?' or '#' would turn the paths appended later into a query or fragment.
  for (char c : origin)
    if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#' || c == '\\') return std::nullopt;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  if (origin.empty()) return std::nullopt;
  std::string probe = origin + "/";
  auto loc = platform::ParseLocation(probe);
  if (loc.kind != platform::ParsedLocation::Kind::Web) return std::nullopt;
  return probe;
}

bool FileUtils::SetContentServer(const std::string& origin) {
  State& s = S();
  // Set before the origin is checked: an empty or refused origin also counts as a choice, and
  // ContentServer() then does not turn to the environment.
  s.serverChosen = true;
  if (origin.empty()) {
    s.server.clear();
    return true;
  }
  auto norm = NormalizeContentServer(origin);
  if (!norm) {
    s.server.clear();
    platform::Log::Warn("[FileUtils] content server refused (use https://host, or http:// on this machine): " +
                        origin);
    return false;
  }
  s.server = *norm;
  platform::Log::Info("[FileUtils] content server: " + s.server);
  return true;
}

std::string FileUtils::ContentServer() {
  State& s = S();
  if (!s.serverChosen) {
    s.serverChosen = true;
    if (const char* env = std::getenv("SEEKWELL_CONTENT_SERVER"); env && *env) SetContentServer(env);
  }
  return s.server;
}

void FileUtils::SetRoots(std::string packageDir, std::string persistentDir) {
  State& s = S();
  // From here on both folders come from this call, even an empty one: an empty persistentDir means
  // no download folder, not a return to the services' path.
  s.rootsOverridden = true;
  s.packageDir = std::move(packageDir);
  s.persistentDir = std::move(persistentDir);
}

std::string FileUtils::PackageDir() {
  State& s = S();
  if (s.rootsOverridden) return s.packageDir;
  auto* sv = platform::Services::Get();
  return sv ? sv->config().dataDir : std::string();
}

std::string FileUtils::PersistentDir() {
  State& s = S();
  if (s.rootsOverridden) return s.persistentDir;
  auto* sv = platform::Services::Get();
  return sv ? sv->PersistentDataPath() : std::string();
}

void FileUtils::Reset() { S() = State{}; }

std::string FileUtils::webpath() {
  std::string base = ContentServer();
  return base.empty() ? std::string() : base + "duskburg/seek_well/";
}

std::string FileUtils::mobileconfigpath() {
  std::string base = ContentServer();
  return base.empty() ? std::string() : base + "duskburg/seek_well/mobile.cfg";
}

std::string FileUtils::GetLocalStreamingAssetsPath() {
  std::string pkg = PackageDir();
  while (pkg.size() > 1 && pkg.back() == '/') pkg.pop_back();
  return "jar:file://" + pkg + "!/assets/";
}

std::string FileUtils::mobileconfigStreamingAssetsPath() { return GetLocalStreamingAssetsPath() + "mobile.cfg"; }

std::string FileUtils::GetLocalPathBundles() { return GetLocalStreamingAssetsPath() + "bundles/"; }

std::string FileUtils::GetDLCPath() {
  std::string root = PersistentDir();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty()) return "";
  std::string dir = root + "/" + kDlcFolderName + "/";
  std::string why;
  // A failure to create the folder is only logged; the location is returned all the same, so a
  // non-empty result does not prove that the folder exists.
  if (!platform::storage::EnsureDirectory(dir, &why)) platform::Log::Warn("[FileUtils] " + why);
  return kFileScheme + dir;
}

std::string FileUtils::GetDLCPathBundles() {
  std::string dlc = GetDLCPath();
  return dlc.empty() ? std::string() : dlc + "bundles/";
}

std::string FileUtils::GetWebStreamingAssetsPath() {
  std::string web = webpath();
  return web.empty() ? std::string() : web + "StreamingAssets/";
}

std::string FileUtils::GetWebPathBundles() {
  std::string web = GetWebStreamingAssetsPath();
  return web.empty() ? std::string() : web + "Android/bundles/";
}

// An empty file and a failed read both give "", and only the log tells them apart.
std::string FileUtils::ReadAllText(const std::string& path) {
  std::string why;
  auto text = platform::storage::ReadTextFile(path, &why);
  if (!text) {
    platform::Log::Warn("[FileUtils::ReadAllText] " + why);
    return "";
  }
  return *text;
}

void FileUtils::RemoveFiles(const std::string& directory) { platform::storage::RemoveFilesIn(directory); }

bool FileUtils::IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // "C:..." drive paths
  size_t start = 0;
  // Takes one segment per turn. For "bundles/" the first is "bundles" and the second, from index
  // 8, is empty, so a trailing slash is refused just like "a//b".
  while (true) {
    size_t end = path.find('/', start);
    std::string seg = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char c : seg)
      if (c == '\\' || c == '\0' || c == ':') return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

std::string FileUtils::StripFileScheme(const std::string& location) {
  return location.rfind(kFileScheme, 0) == 0 ? location.substr(std::string(kFileScheme).size()) : location;
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"FileUtils", &korvix::FileUtils::Reset};
}  // namespace

/*
 * Sets up the game's shared services and finds the folders they work in. Constructing a Services
 * makes it the current one and remembers the one before, which the destructor puts back, so
 * instances must be destroyed in the reverse order of their creation. The free functions choose
 * save, state and data folders from the environment or the executable's place, and move old log
 * files to a new folder.
 */
#include "platform/Services.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Browser.h"
#include "platform/Log.h"

namespace platform {
namespace {
Services* gCurrent = nullptr;

// Spreads a clock reading over all 64 bits (splitmix64 finaliser).
uint64_t Mix(uint64_t x) {
  // Each step can be undone, so different readings give different seeds, and close readings end up
  // far apart.
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
}  // namespace

Services::Services(ServicesConfig cfg, std::unique_ptr<UtcClock> clock)
    : mCfg(std::move(cfg)), mClock(clock ? std::move(clock) : std::make_unique<SystemClock>()) {
  // cfg has been moved from by now, so everything below reads mCfg.
  mPrefs = std::make_unique<Prefs>(mCfg.saveDir);
  mResources = std::make_unique<Resources>(mCfg.dataDir);
  // A seed of 0 means "choose one" unless fixedSeed is set. The choice reads a SystemClock, not
  // mClock, so a clock passed in does not make the draws repeatable.
  mSeed = (mCfg.seed != 0 || mCfg.fixedSeed) ? mCfg.seed : Mix(static_cast<uint64_t>(SystemClock().Now()));
  mRandom.Seed(mSeed);
  mPrevious = gCurrent;
  gCurrent = this;
}

Services::~Services() {
  if (gCurrent == this) gCurrent = mPrevious;
}

Services* Services::Get() { return gCurrent; }

namespace {
// $VAR/seekwell when VAR holds an absolute path, else $HOME/<homeRelative>/seekwell, else
// ./seekwell-data.
std::string XdgFolder(const char* var, const char* homeRelative) {
  namespace fs = std::filesystem;
  // An empty or relative value counts as unset.
  if (const char* xdg = std::getenv(var); xdg && *xdg && fs::path(xdg).is_absolute())
    return (fs::path(xdg) / "seekwell").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / homeRelative / "seekwell").string();
  std::error_code ec;
  const auto here = fs::current_path(ec);
  return ((ec ? fs::path(".") : here) / "seekwell-data").string();
}

bool IsFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// rename, or copy and remove where the folders are on different file systems.
bool MoveFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Call this only when `to` is free: on POSIX systems rename replaces an existing file, while the
  // copy below refuses to.
  fs::rename(from, to, ec);
  if (!ec) return true;
  std::error_code copyEc;
  if (!fs::copy_file(from, to, fs::copy_options::none, copyEc)) {
    why = copyEc ? copyEc.message() : ec.message();
    return false;
  }
  fs::remove(from, copyEc);
  return true;
}
}  // namespace

// In the browser the page lays the folders out (see platform/Browser.h).
std::string DefaultPersistentDataPath() {
  return browser::kInBrowser ? browser::kSaveDir : XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string DefaultStateDirectory() {
  return browser::kInBrowser ? browser::kStateDir : XdgFolder("XDG_STATE_HOME", ".local/state");
}

std::string DefaultDataDirectory(const std::string& exeDir) {
  namespace fs = std::filesystem;
  if (browser::kInBrowser) return browser::kDataDir;
  const fs::path exe = exeDir.empty() ? fs::path(".") : fs::path(exeDir);
  const fs::path beside = exe / "data";
  // A folder beside the executable wins over an installed one; for "/usr/bin" the latter is
  // "/usr/share/seekwell". With neither, the path beside is returned although nothing is there.
  if (IsFolder(beside)) return beside.string();
  const fs::path installed = (exe / ".." / "share" / "seekwell").lexically_normal();
  if (IsFolder(installed)) return installed.string();
  return beside.string();
}

int MoveOldLogFiles(const std::string& fromDir, const std::string& toDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // equivalent gives false on an error, such as a target folder that does not exist yet, and the
  // move goes on.
  if (fromDir.empty() || toDir.empty() || fs::equivalent(fromDir, toDir, ec)) return 0;
  int moved = 0;
  for (const char* name : {"output.log", "output.1.log"}) {
    const fs::path from = fs::path(fromDir) / name;
    if (!fs::is_regular_file(from, ec)) continue;
    // Made only once there is a file to move, so a run with no old logs creates no folder.
    if (!EnsureDirectory(toDir)) return moved;
    fs::path to = fs::path(toDir) / name;
    // stem drops just the last extension: "output.1.log" becomes "output.1.old.log". If that is
    // taken too, the file stays.
    if (fs::exists(to, ec)) to = fs::path(toDir) / (from.stem().string() + ".old.log");
    std::string why;
    if (fs::exists(to, ec)) {
      Log::Warn(fmt::format("[Log] {} stays where it is: {} is taken", from.string(), to.string()));
    } else if (MoveFile(from, to, why)) {
      ++moved;
      Log::Info(fmt::format("[Log] moved {} to {}", from.string(), to.string()));
    } else {
      Log::Warn(fmt::format("[Log] cannot move {} to {}: {}", from.string(), to.string(), why));
    }
  }
  return moved;
}

std::string ExecutableDirectory() {
  std::error_code ec;
  // This link exists on Linux; where it cannot be read, the working folder stands in.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path().string();
}

bool EnsureDirectory(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Judged by what is there now, since create_directories also returns false for a folder that
  // already existed.
  if (std::filesystem::is_directory(dir)) return true;
  if (error) *error = ec ? ec.message() : "not a folder";
  return false;
}

}  // namespace platform

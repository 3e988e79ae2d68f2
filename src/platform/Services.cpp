#include "platform/Services.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"

namespace platform {
namespace {
Services* gCurrent = nullptr;

// Spreads a clock reading over all 64 bits (splitmix64 finaliser).
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
}  // namespace

Services::Services(ServicesConfig cfg, std::unique_ptr<UtcClock> clock)
    : mCfg(std::move(cfg)), mClock(clock ? std::move(clock) : std::make_unique<SystemClock>()) {
  mPrefs = std::make_unique<Prefs>(mCfg.saveDir);
  mResources = std::make_unique<Resources>(mCfg.dataDir);
  mSeed = (mCfg.seed != 0 || mCfg.fixedSeed) ? mCfg.seed : Mix(static_cast<uint64_t>(SystemClock().Now()));
  mRandom.Seed(mSeed);
  mPrevious = gCurrent;
  gCurrent = this;
}

Services::~Services() {
  if (gCurrent == this) gCurrent = mPrevious;
}

Services* Services::Get() { return gCurrent; }

std::string DefaultPersistentDataPath() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return (fs::path(xdg) / "seekwell").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "seekwell").string();
  std::error_code ec;
  const auto here = fs::current_path(ec);
  return ((ec ? fs::path(".") : here) / "seekwell-data").string();
}

std::string ExecutableDirectory() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path().string();
}

bool EnsureDirectory(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (std::filesystem::is_directory(dir)) return true;
  if (error) *error = ec ? ec.message() : "not a folder";
  return false;
}

}  // namespace platform

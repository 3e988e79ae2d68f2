#include "platform/WebStorage.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::storage {

namespace fs = std::filesystem;

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

bool DirectoryExists(const std::string& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

bool EnsureDirectory(const std::string& dir, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  if (fs::is_directory(dir)) return true;
  SetError(error, "cannot create folder " + dir + (ec ? ": " + ec.message() : std::string()));
  return false;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  fs::path target(path);
  if (target.filename().empty()) {
    SetError(error, "not a file path: " + path);
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    SetError(error, "a folder is in the way: " + path);
    return false;
  }
  if (target.has_parent_path() && !EnsureDirectory(target.parent_path().string(), error)) return false;

  static std::atomic<unsigned> serial{0};
  std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  std::string why;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      why = std::strerror(errno);
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    SetError(error, "cannot write " + path + ": " + why);
    return false;
  }
  return true;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    SetError(error, "no file " + path);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot read " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    SetError(error, "cannot read " + path);
    return std::nullopt;
  }
  return ss.str();
}

int RemoveFilesIn(const std::string& dir) {
  std::error_code ec;
  int count = 0;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    auto st = it->symlink_status(e2);
    if (e2 || fs::is_directory(st)) continue;
    if (fs::remove(it->path(), e2)) ++count;
  }
  return count;
}

}  // namespace platform::storage

/*
 * Reads, writes and clears files for the game, reporting failures through return values and an
 * optional reason. Both writers share one pattern: fill a uniquely named temporary file beside the
 * target, sync and close it through WriteSyncClose, then rename it over the target, removing it if
 * any of that fails. WriteFileAtomic works on whole paths and creates missing parents.
 * WriteFileInside instead splits the name with PlainParts and walks down one open folder
 * descriptor at a time, so links below the root are not followed. StaysInside applies the same
 * name rules for readers, but checks by path.
 */
#include "platform/WebStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform::storage {

namespace fs = std::filesystem;

namespace {
// Writes all of `bytes` to `fd`, flushes them to the disk and closes it; false with the reason in
// `why` when any of that fails (the descriptor is closed either way).
bool WriteSyncClose(int fd, std::span<const uint8_t> bytes, std::string& why) {
  // write may accept only part of the buffer, so `done` tracks the progress: if 100 bytes are
  // asked for and 60 taken, the next round sends the remaining 40 from offset 60.
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal that arrives before anything was written is no failure; the same range is tried
      // again.
      if (errno == EINTR) continue;
      ok = false;
      why = std::strerror(errno);
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the caller renames, or a crash could leave the new name
  // pointing at incomplete contents.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  // close runs even after an error, so the descriptor never leaks, but its own failure is reported
  // only when nothing failed earlier: the first reason is the useful one.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  return ok;
}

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
  // The result is judged by whether the folder exists afterwards, not by this call's return value,
  // which is also false when there was nothing left to create.
  fs::create_directories(dir, ec);
  if (fs::is_directory(dir)) return true;
  SetError(error, "cannot create folder " + dir + (ec ? ": " + ec.message() : std::string()));
  return false;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  fs::path target(path);
  // A path ending in a slash, such as "saves/", has no file name to write to.
  if (target.filename().empty()) {
    SetError(error, "not a file path: " + path);
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    SetError(error, "a folder is in the way: " + path);
    return false;
  }
  // A bare name like "a.txt" has no parent to create and lands in the current folder.
  if (target.has_parent_path() && !EnsureDirectory(target.parent_path().string(), error)) return false;

  static std::atomic<unsigned> serial{0};
  // The process id keeps two running copies apart and the counter keeps calls within one process
  // apart, threads included. Staying beside the target keeps the rename on one file system, where
  // it replaces the old file in one step.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  std::string why;
  bool ok = WriteSyncClose(fd, bytes, why);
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

namespace {

// The parts of a relative name; empty when it is not a plain relative name.
std::vector<std::string> PlainParts(const std::string& relative) {
  std::vector<std::string> parts;
  if (relative.empty() || relative.front() == '/') return {};
  size_t start = 0;
  // `<=` lets a trailing slash produce one last empty segment, so "a/" is refused just like
  // "a//b", while "a/b.txt" gives {"a", "b.txt"}.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string seg = relative.substr(start, end - start);
    // One bad segment rejects the whole name. An embedded zero byte would cut the name short once
    // it is passed to the system as a C string.
    if (seg.empty() || seg == "." || seg == ".." || seg.find('\0') != std::string::npos) return {};
    parts.push_back(std::move(seg));
    start = end + 1;
  }
  return parts;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Copying is forbidden because two owners would close the same descriptor twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

}  // namespace

bool WriteFileInside(const std::string& root, const std::string& relative, std::span<const uint8_t> bytes,
                     std::string* error) {
  std::vector<std::string> parts = PlainParts(relative);
  if (parts.empty()) {
    SetError(error, "not a plain name inside " + root + ": " + relative);
    return false;
  }
  // The root is opened without O_NOFOLLOW, so it may itself be a link; the rule against links
  // starts below it.
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) {
    SetError(error, "cannot open folder " + root + ": " + std::strerror(errno));
    return false;
  }
  std::string walked = root;
  // Only the folders are walked: "a/b.txt" enters "a" and leaves "b.txt" for the write, and a
  // single name skips the loop.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& seg = parts[i];
    walked += "/" + seg;
    // EEXIST is accepted whatever holds the name; the open below decides whether it is a real
    // folder.
    if (::mkdirat(dir.fd, seg.c_str(), 0755) != 0 && errno != EEXIST) {
      SetError(error, "cannot create folder " + walked + ": " + std::strerror(errno));
      return false;
    }
    int next = ::openat(dir.fd, seg.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      bool inTheWay = errno == ELOOP || errno == ENOTDIR;
      SetError(error, inTheWay ? "a link or a file is in the way at " + walked + " (never followed out of " + root + ")"
                               : "cannot open folder " + walked + ": " + std::strerror(errno));
      return false;
    }
    // From here names resolve against the opened folder itself, so swapping an earlier part of the
    // path for a link no longer redirects the write. `walked` serves only the messages.
    dir.Reset(next);
  }
  const std::string& leaf = parts.back();
  std::string target = walked + "/" + leaf;
  struct stat st {};
  // The entry itself is examined, so a link to a folder does not count as a folder and is replaced
  // by the rename.
  if (::fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    SetError(error, "a folder is in the way: " + target);
    return false;
  }

  static std::atomic<unsigned> serial{0};
  std::string tmp = "." + leaf + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  // O_EXCL fails if the name is already taken, even by a link, so an existing file is never
  // truncated here.
  int fd = ::openat(dir.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write " + walked + "/" + tmp + ": " + std::strerror(errno));
    return false;
  }
  std::string why;
  bool ok = WriteSyncClose(fd, bytes, why);
  // renameat replaces a link at the leaf's name itself; it never writes through it.
  if (ok && ::renameat(dir.fd, tmp.c_str(), dir.fd, leaf.c_str()) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) {
    ::unlinkat(dir.fd, tmp.c_str(), 0);
    SetError(error, "cannot write " + target + ": " + why);
    return false;
  }
  ::fsync(dir.fd);  // the rename itself reaches the disk
  return true;
}

bool StaysInside(const std::string& root, const std::string& relative, std::string* error) {
  std::vector<std::string> parts = PlainParts(relative);
  if (parts.empty()) {
    SetError(error, "not a plain name inside " + root + ": " + relative);
    return false;
  }
  std::string walked = root;
  while (walked.size() > 1 && walked.back() == '/') walked.pop_back();
  for (const std::string& seg : parts) {
    walked += "/" + seg;
    struct stat st {};
    if (::lstat(walked.c_str(), &st) != 0) return true;  // nothing there yet: nothing to follow
    if (S_ISLNK(st.st_mode)) {
      SetError(error, "a link at " + walked + " is never followed out of " + root);
      return false;
    }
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
  // Copying nothing sets a fail flag on `ss`, which isn't tested, so an empty file comes back as
  // an empty string, not as nullopt.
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
    // The entry's own status is used, not its target's: a link to a folder counts as a file here,
    // and removing it deletes the link alone.
    auto st = it->symlink_status(e2);
    if (e2 || fs::is_directory(st)) continue;
    // An entry that cannot be deleted is left out of the count and does not stop the rest.
    if (fs::remove(it->path(), e2)) ++count;
  }
  return count;
}

}  // namespace platform::storage

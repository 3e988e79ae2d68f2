#pragma once
// The local storage side of the request facility: the download folder on this device is
// written and cleared through these helpers, so game code never touches file APIs directly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::storage {

bool DirectoryExists(const std::string& dir);
// Creates the folder and its parents. False (with a reason in *error) when it cannot.
bool EnsureDirectory(const std::string& dir, std::string* error = nullptr);

// Writes bytes through a temporary file beside `path`, flushed to disk and renamed over the
// target, so a crash or a full disk leaves either the old file or the new one, never a torn
// mix. Parent folders are created. On failure the old file is untouched and the temporary
// file removed.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

// Writes `relative` (a plain name, "a/b.txt", no "." or ".." segments) inside the folder `root`
// the same way, but never leaves `root`: every folder on the way is opened without following
// links, so a link inside `root` (to a folder or a file elsewhere) can never carry the write
// out of it. A link at the file's own name is replaced by the new file; a link or a file in
// place of a folder on the way fails the write. `root` itself may be a link (a player may keep
// the folder on another disk). Missing folders inside `root` are created; `root` must exist.
bool WriteFileInside(const std::string& root, const std::string& relative, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);

// True when `relative` names a path inside `root` whose every part below `root` is a real
// folder or file, no link (the last part need not exist). Reads check this before following
// a name that the download folder could hold as a link.
bool StaysInside(const std::string& root, const std::string& relative, std::string* error = nullptr);

// The whole file as text; nullopt (with a reason) when it is missing or unreadable.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr);

// Deletes every file directly in `dir` (not sub-folders). Returns how many were deleted.
int RemoveFilesIn(const std::string& dir);

}  // namespace platform::storage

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

// The whole file as text; nullopt (with a reason) when it is missing or unreadable.
std::optional<std::string> ReadTextFile(const std::string& path, std::string* error = nullptr);

// Deletes every file directly in `dir` (not sub-folders). Returns how many were deleted.
int RemoveFilesIn(const std::string& dir);

}  // namespace platform::storage

#pragma once
// Where content comes from: the shipped package (the data folder, read as "streaming
// assets"), the download folder under the persistent data folder, and the content server.
// Every location is built here as text with its scheme ("jar:file://", "file://", "https://")
// and handed to the request facility (platform/Http.h), which maps it onto storage.
#include <optional>
#include <string>

namespace korvix {

class FileUtils {
 public:
  static constexpr const char* bundles_sources = "StandaloneWindows/bundles/";
  static constexpr const char* resources_sources = "resources/";
  static constexpr const char* kDlcFolderName = "korvix_seekwell_dlc";

  // The content server's base followed by "duskburg/seek_well/mobile.cfg" / "duskburg/seek_well/".
  // Both are "" while no content server is set.
  static std::string mobileconfigpath();
  static std::string webpath();

  // "jar:file://" + package + "!/assets/" (the package is the shipped data folder).
  static std::string GetLocalStreamingAssetsPath();
  static std::string mobileconfigStreamingAssetsPath();
  static std::string GetLocalPathBundles();
  // "file://" + persistent data folder + "/korvix_seekwell_dlc/"; creates the folder. "" when
  // the run has no persistent data folder (memory-only runs): nothing is then written anywhere.
  static std::string GetDLCPath();
  static std::string GetDLCPathBundles();
  // webpath() + "StreamingAssets/" (one slash between them).
  static std::string GetWebStreamingAssetsPath();
  static std::string GetWebPathBundles();
  static std::string GetPathBundles() { return ""; }

  // Whole file at a plain path as text; "" (logged) when it cannot be read.
  static std::string ReadAllText(const std::string& path);
  // Deletes every file directly in `directory`.
  static void RemoveFiles(const std::string& directory);

  // --- settings -----------------------------------------------------------------------
  // The content server origin, from --content-server or SEEKWELL_CONTENT_SERVER. Accepts
  // "https://host[:port][/path]" and, for tests, "http://" on a loopback host; stored with one
  // trailing "/". An unusable origin is refused (logged) and leaves the server unset; "" unsets.
  static bool SetContentServer(const std::string& origin);
  static std::string ContentServer();
  static std::optional<std::string> NormalizeContentServer(const std::string& origin);

  // Folders used for the locations; by default those of the current platform::Services.
  static void SetRoots(std::string packageDir, std::string persistentDir);
  static std::string PackageDir();
  static std::string PersistentDir();
  // Back to the initial state (no overrides; the environment is read again on next use).
  static void Reset();

  // A relative content name that stays inside its folder: not empty, not absolute, no drive
  // letter, no "..", no backslash, no NUL, no empty segment.
  static bool IsSafeRelativePath(const std::string& path);
  // A "file://" location as a plain path (the text after the prefix); other text unchanged.
  static std::string StripFileScheme(const std::string& location);
};

}  // namespace korvix

#pragma once
// Logging to the console and to "output.log" in the folder the game gives it (bounded in size).
// Lines are plain text; game code often puts a bracketed tag first. Logging never changes
// behaviour. Tests may capture the lines to check what was reported.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
 public:
  static void Debug(std::string_view line);
  static void Info(std::string_view line);
  static void Warn(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Also writes to dir/output.log, rotated when it passes maxBytes (one old copy kept).
  static void OpenFile(const std::string& dir, size_t maxBytes = 2 * 1024 * 1024);
  static void CloseFile();
  static void SetConsole(bool enabled);
  static void SetMinLevel(LogLevel level);

  // Test support: every line also goes to the capture while one is installed.
  static void StartCapture();
  static std::vector<std::string> StopCapture();
  static const std::vector<std::string>& Captured();
  static bool CapturedContains(std::string_view needle);
  // Back to the initial state (console on, no file, no capture).
  static void Reset();
};

}  // namespace platform

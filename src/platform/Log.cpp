/*
 * Sends each log line to as many as three places: a capture list, a coloured stderr logger and a
 * rotating file. The four level methods funnel into Write, which reads one shared state object
 * built on first use. The console logger is made by the first line that needs it, while the file
 * logger lasts from a successful OpenFile until CloseFile.
 */
#include "platform/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  bool consoleOn = true;
  LogLevel minLevel = LogLevel::Info;
  bool capturing = false;
  std::vector<std::string> captured;
};

LogState& S() {
  static LogState s;
  return s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> Console() {
  auto& s = S();
  if (!s.console) {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    s.console = std::make_shared<spdlog::logger>("seekwell", sink);
    s.console->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    // A new spdlog logger drops debug lines by default; letting them through leaves Write's
    // minLevel as the one filter.
    s.console->set_level(spdlog::level::debug);
  }
  return s.console;
}

}  // namespace

void Log::Debug(std::string_view line) { Write(LogLevel::Debug, line); }
void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warn(std::string_view line) { Write(LogLevel::Warn, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
  auto& s = S();
  // Capture comes before the level test, so a Debug line is captured even while minLevel is Info
  // and neither logger prints it.
  if (s.capturing) s.captured.emplace_back(line);
  if (level < s.minLevel) return;
  // The line goes in as an argument, not as the format string, so braces in it are printed as they
  // are.
  if (s.consoleOn) Console()->log(ToSpd(level), "{}", line);
  if (s.file) s.file->log(ToSpd(level), "{}", line);
}

void Log::OpenFile(const std::string& dir, size_t maxBytes) {
  auto& s = S();
  CloseFile();
  try {
    std::filesystem::create_directories(dir);
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(dir + "/output.log", maxBytes, 1);
    s.file = std::make_shared<spdlog::logger>("seekwell_file", sink);
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    s.file->set_level(spdlog::level::debug);
    // Info and above reach the disk at once; a Debug line may stay buffered until the next such
    // line or CloseFile.
    s.file->flush_on(spdlog::level::info);
  } catch (const std::exception& e) {
    s.file.reset();
    Write(LogLevel::Warn, fmt::format("[Log] cannot write output.log in {}: {}", dir, e.what()));
  }
}

void Log::CloseFile() {
  auto& s = S();
  if (s.file) s.file->flush();
  s.file.reset();
}

void Log::SetConsole(bool enabled) { S().consoleOn = enabled; }
void Log::SetMinLevel(LogLevel level) { S().minLevel = level; }

void Log::StartCapture() {
  S().capturing = true;
  S().captured.clear();
}

std::vector<std::string> Log::StopCapture() {
  auto& s = S();
  s.capturing = false;
  // Hands the lines to the caller and leaves the shared list empty.
  return std::exchange(s.captured, {});
}

// This is the live list, so its contents change with later lines and StopCapture empties it.
const std::vector<std::string>& Log::Captured() { return S().captured; }

bool Log::CapturedContains(std::string_view needle) {
  auto& c = S().captured;
  return std::any_of(c.begin(), c.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

void Log::Reset() {
  CloseFile();
  auto& s = S();
  s.consoleOn = true;
  s.minLevel = LogLevel::Info;
  s.capturing = false;
  s.captured.clear();
}

}  // namespace platform

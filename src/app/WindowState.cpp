/*
 * Turns the window's state into one line of text and back, and keeps that line in a file in a
 * given folder. Loading hands the file's text to the parser, which yields either five values in
 * range or nothing, so a caller gets no half-filled state. Saving writes the line to a temporary
 * file and then renames it over the real one. An empty folder name makes both loading and saving
 * give up without a log line.
 */
#include "app/WindowState.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace seekwell {
namespace {

constexpr const char* kFileName = "window.txt";

// Succeeds only when the whole word is a number from lo to hi, both included: "12x" fails because
// p stops before the x. On failure out keeps its old value.
bool ParseInt(const std::string& word, int lo, int hi, int& out) {
  int v = 0;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc() || p != word.data() + word.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

std::optional<WindowState> ParseWindowState(const std::string& text, std::string* why) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  auto fail = [why](const char* reason) -> std::optional<WindowState> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (words.size() != 5) return fail("not five numbers");
  WindowState s;
  int full = 0;
  if (!ParseInt(words[0], -65536, 65536, s.x) || !ParseInt(words[1], -65536, 65536, s.y)) return fail("bad place");
  if (!ParseInt(words[2], 320, 16384, s.width) || !ParseInt(words[3], 240, 16384, s.height)) return fail("bad size");
  if (!ParseInt(words[4], 0, 1, full)) return fail("bad full-screen flag");
  s.fullscreen = full == 1;
  return s;
}

std::string FormatWindowState(const WindowState& s) {
  return fmt::format("{} {} {} {} {}\n", s.x, s.y, s.width, s.height, s.fullscreen ? 1 : 0);
}

std::optional<WindowState> LoadWindowState(const std::string& dir) {
  if (dir.empty()) return std::nullopt;
  const std::string path = (std::filesystem::path(dir) / kFileName).string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > 256) text.resize(256);  // no state is that long; parse fails on the rest
  std::string why;
  auto s = ParseWindowState(text, &why);
  if (!s) platform::Log::Warn(fmt::format("[Window] {} ignored ({}): the default window is used", path, why));
  return s;
}

bool SaveWindowState(const std::string& dir, const WindowState& state) {
  namespace fs = std::filesystem;
  if (dir.empty()) return false;
  const fs::path path = fs::path(dir) / kFileName;
  const fs::path temp = fs::path(dir) / (std::string(kFileName) + ".tmp");
  {
    // The inner block closes the stream before the rename, which Windows can refuse while the file
    // is open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << FormatWindowState(state);
    // The flush brings out a failed open or write here, before the rename can replace the last
    // saved state.
    if (!out.flush()) {
      platform::Log::Warn(fmt::format("[Window] cannot write {}", temp.string()));
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    platform::Log::Warn(fmt::format("[Window] cannot write {}: {}", path.string(), ec.message()));
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace seekwell

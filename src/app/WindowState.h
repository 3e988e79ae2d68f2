#pragma once
// The desktop window's size, place and full-screen state, remembered between runs in a small
// text file in the state folder: one line "x y width height fullscreen", e.g. "80 60 1280 720 0".
// The size and place are those of the window when it last was an ordinary window, so leaving
// full screen in a later run gives back the window the player had.
#include <optional>
#include <string>

namespace seekwell {

struct WindowState {
  int x = 0, y = 0;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

// The text of a saved state, or none (with the reason) when it is not one: five whole numbers,
// a size from 320x240 to 16384x16384, a place within +-65536, and 0 or 1.
std::optional<WindowState> ParseWindowState(const std::string& text, std::string* why = nullptr);
std::string FormatWindowState(const WindowState& state);

// dir/window.txt; a missing file is none, a damaged one is none with one log line.
std::optional<WindowState> LoadWindowState(const std::string& dir);
// Writes dir/window.txt through a temporary file; false (logged) when it cannot.
bool SaveWindowState(const std::string& dir, const WindowState& state);

}  // namespace seekwell

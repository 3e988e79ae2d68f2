#pragma once
// What the game does differently in a browser tab (the WebAssembly build), in one place. Each
// call does nothing on the desktop, so callers need no #ifdef of their own.
//
// The browser keeps the save folder in IndexedDB: the page mounts it before the game starts
// and loads what the last visit wrote; PersistSaves() writes the folder back (after every save
// of the preferences and when the page is hidden). The page's frame callback drives the frames
// (App::RunThen); there are no threads and no libcurl.
#include <functional>
#include <string>

namespace platform::browser {

// True in the WebAssembly build.
constexpr bool kInBrowser =
#ifdef __EMSCRIPTEN__
    true;
#else
    false;
#endif

// Where the page puts the game's files: the shipped data (downloaded with the page), the save
// folder kept in IndexedDB, and a folder in memory for the log.
constexpr const char* kDataDir = "/data";
constexpr const char* kSaveDir = "/save";
constexpr const char* kStateDir = "/state";

// Writes the save folder to the browser's persistent storage. Writes coalesce: one that is
// asked for while another runs follows it.
void PersistSaves();

// `save` runs when the page is hidden or left (tab switched, closed, reloaded): whatever holds
// unsaved progress writes it, and the folder is persisted right after. One hook; a later call
// replaces it, an empty one removes it.
void OnPageHidden(std::function<void()> save);

// The work of one frame in milliseconds, for the page's figures: the first frame's moment after
// the page began loading, then every 600 frames the mean and 95th percentile of the frames' work
// and of the time from one frame to the next (logged, and kept in Module.seekwellFigures).
void FrameWorked(double ms);

// Whether the save folder is kept between visits. False when the browser gives the page no
// IndexedDB (private browsing in some browsers): the game then plays on a folder in memory that
// is gone when the tab closes, and the player is told so once. Always true on the desktop.
bool SavesKept();

// Whether a file of the shipped data folder is fetched from the page's server when first read
// (the scene bundles are: they are most of the data, and a level needs one).
bool FetchedOnDemand(const std::string& path);

}  // namespace platform::browser

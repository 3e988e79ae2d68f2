#pragma once
// The game's version, set once in the build (the project's version) and shown by --version,
// stored with the player's save to tell an update from a plain restart.

namespace platform {

const char* GameVersion();

}  // namespace platform

/*
 * Hands out the version string the build defines; compiling stops when it is undefined.
 */
#include "platform/Version.h"

#ifndef SEEKWELL_VERSION
#error "SEEKWELL_VERSION is set by the build from the project's version"
#endif

namespace platform {

const char* GameVersion() { return SEEKWELL_VERSION; }

}  // namespace platform

#include "platform/StaticState.h"

#include <utility>

namespace platform {

namespace {

struct Entry {
  std::string name;
  StaticState::ResetFn reset;
};

// Built on first use: registrations run during static initialisation, in any order of files.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

StaticState::Registration::Registration(const char* name, ResetFn reset) {
  for (auto& e : Entries())
    if (e.name == name) {
      e.reset = reset;
      return;
    }
  Entries().push_back({name, reset});
}

void StaticState::ResetAll() {
  for (const auto& e : Entries())
    if (e.reset) e.reset();
}

std::vector<std::string> StaticState::Names() {
  std::vector<std::string> names;
  for (const auto& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace platform

#pragma once
// JSON text onto records (nlohmann-json). A missing key keeps the record's default, unknown
// keys are ignored; a wrong type or broken text is a reported failure, never a crash and
// never a half-filled record reported as success.
//
//   struct Item { std::string name; int count = 1; };
//   SEEKWELL_JSON_FIELDS(Item, name, count)
//   auto r = FromJson<Item>(text);   // r.ok, r.value, r.error ("count: expected number")
#include <nlohmann/json.hpp>

#include <string>

namespace platform {

template <class T>
struct JsonResult {
  bool ok = false;
  T value{};
  std::string error;
};

}  // namespace platform

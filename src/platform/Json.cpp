/*
 * Turns text into a JSON tree and back, and words the failures met on the way. Parse turns the
 * library's exceptions into a false return with an error text. Mapping failures get their location
 * from PathText, which follows parent links up from the failing node.
 */
#include "platform/Json.h"

#include <fmt/format.h>

#include <vector>

namespace platform {

// Drops raw breaks even inside quoted strings; an escaped \n, being a backslash and a letter,
// stays.
std::string RemoveNewlineRuns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r') out.push_back(c);
  return out;
}

namespace json_detail {

const char* TypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer";
    case json::value_t::number_float: return "float";
    case json::value_t::string: return "string";
    case json::value_t::array: return "array";
    case json::value_t::object: return "object";
    default: return "something else";
  }
}

std::string PathText(const PathNode& node) {
  std::vector<const PathNode*> chain;
  // Collects leaf first, hence the reverse loop below.
  for (const PathNode* n = &node; n && !n->isRoot; n = n->parent) chain.push_back(n);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // LevelsDiff, index 3, time gives "LevelsDiff[3].time": only keys after the first part take a
    // dot.
    if ((*it)->key) {
      if (!out.empty()) out += '.';
      out += (*it)->key;
    } else {
      out += fmt::format("[{}]", (*it)->index);
    }
  }
  return out;
}

std::string FailureText(const Failure& f) { return f.path.empty() ? f.message : f.path + ": " + f.message; }

bool Parse(const std::string& text, json& out, std::string& error) {
  try {
    // A throw here skips the assignment, so out keeps its old value.
    out = json::parse(text);
    return true;
  } catch (const json::parse_error& e) {
    error = fmt::format("broken JSON at byte {}: {}", e.byte, e.what());
  } catch (const std::exception& e) {
    error = fmt::format("broken JSON: {}", e.what());
  }
  return false;
}

// With the default strict handler, invalid UTF-8 would throw.
std::string Dump(const json& j, int indent) { return j.dump(indent, ' ', false, json::error_handler_t::replace); }

}  // namespace json_detail
}  // namespace platform
